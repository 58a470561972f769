#pragma once
// The type registry: every component type, nested record and enumeration
// registers once, beside its class, with its name, a factory, its serialized
// fields and its editor-bindable operations. Scene files, templates and
// Duplicate work through it.
//
//   ZELTO_COMPONENT(SceneFader, "SceneFader") {
//       t.Field("fadeSpeed", &SceneFader::fadeSpeed);
//       t.Field("fadeOutUIImage", &SceneFader::fadeOutUIImage);   // Ref<Image>
//       t.Operation("FadeAndLoadScene", &SceneFader::FadeAndLoadScene);
//   }
//   ZELTO_RECORD(SafeAreaRect, "SafeAreaRect") { t.Field("rect", &SafeAreaRect::rect); ... }
//   ZELTO_ENUM(FadeDirection, "FadeDirection", {{"In", FadeDirection::In}, {"Out", FadeDirection::Out}});
//
// This header only declares: a field's C++ type becomes a ValueType (what
// kind of value it holds and how a clone copies it). Reading values from a
// file is the loaders' business (zelto/FieldReader.h), so declaring a
// component needs no JSON. A type that needs a reading of its own is
// declared here with ZELTO_DECLARE_VALUE and read by a reader registered
// beside it with ZELTO_VALUE_READER.
//
// A registered base (t.Base<B>()) is the base's own TypeInfo, known when the
// type is declared; whether a component is a transform is known from its C++
// type.

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "zelto/Component.h"
#include "zelto/Event.h"
#include "zelto/Math.h"
#include "zelto/Object.h"
#include "zelto/SceneObject.h"
#include "zelto/Transform.h"

namespace zelto {

// A bad file or value; the loaders turn it into a message naming the file,
// the object and the field.
struct LoadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// What a loader offers to field readers: references by id, assets by name.
class LoadContext {
public:
    virtual ~LoadContext() = default;
    // The object or component a file id names, or null when unknown.
    virtual Object* Resolve(const std::string& id) = 0;
    // An asset of the given kind by name, or null when the store lacks it.
    virtual std::shared_ptr<void> LoadAsset(std::type_index kind, const std::string& name) = 0;
};

// What Duplicate offers to field copiers: a map from originals to clones.
class CloneContext {
public:
    virtual ~CloneContext() = default;
    // The clone of an object inside the cloned tree, or the original itself.
    virtual Handle Remap(Handle original) const = 0;
};

// --- values of editor-bound operations ---
using OpArg = std::variant<std::monostate, bool, int, float, std::string, Ref<Object>>;
enum class OpArgKind { None, Bool, Int, Float, String, Object };

struct OperationInfo {
    std::string name;
    OpArgKind arg = OpArgKind::None;
    std::function<void(Component&, const OpArg&)> invoke;
};

// An editor-bound call as a loader found it: the component it goes to, the
// operation, and the fixed argument when the file gives one.
struct BoundCall {
    Ref<Object> target;
    const OperationInfo* op = nullptr;
    OpArg fixed;
    bool hasFixed = false;
};

// ---------------------------------------------------------------------------
// Value types: what a field holds, for the loaders and for clones.
// ---------------------------------------------------------------------------

enum class ValueKind : uint8_t {
    Bool, Int, Float, Double, String,
    Vector2, Vector3, Vector4, Quaternion, Color, ColorBytes, Rect,
    Enum,       // by registered name, or by number
    List,       // std::vector of an element type
    Reference,  // Ref<T>: an object or component of the file
    Asset,      // std::shared_ptr<T>: an asset by name
    Record,     // a nested struct registered with ZELTO_RECORD
    Event,      // an editor-bound event's persistent calls
    Custom,     // a type with a reader of its own (ZELTO_DECLARE_VALUE)
};

struct ValueType {
    ValueKind kind = ValueKind::Bool;
    const std::type_info* type = nullptr;  // the C++ type of the value
    // Enum: stores a value by number.
    void (*setEnum)(void* slot, int value) = nullptr;
    // List: the element type; `reset` makes the list `count` fresh elements.
    const ValueType* element = nullptr;
    void (*reset)(void* list, size_t count) = nullptr;
    void* (*at)(void* list, size_t index) = nullptr;
    // Reference: points the slot at `target` (null clears it); false when the
    // target is not of the field's type.
    bool (*bind)(void* slot, Object* target) = nullptr;
    // Asset: the asset kind, and storing a loaded asset (or none).
    const std::type_info* assetKind = nullptr;
    void (*setAsset)(void* slot, std::shared_ptr<void> asset) = nullptr;
    // Event: the kind of the argument it passes, and replacing its persistent calls.
    OpArgKind eventArg = OpArgKind::None;
    void (*setCalls)(void* event, const std::vector<BoundCall>& calls) = nullptr;
    // Every kind: the copy a clone gets.
    void (*copy)(const void* from, void* to, const CloneContext& ctx) = nullptr;
};

template <class T, class Enable = void>
struct ValueTraits;  // a field of an unsupported type fails to compile here

// The value type of T, made once.
template <class T>
const ValueType& ValueTypeOf() {
    static const ValueType type = ValueTraits<T>::Describe();
    return type;
}

template <class T>
void CopyPlain(const void* from, void* to, const CloneContext&) {
    *static_cast<T*>(to) = *static_cast<const T*>(from);
}

template <class T>
ValueType PlainValue(ValueKind kind) {
    ValueType t;
    t.kind = kind;
    t.type = &typeid(T);
    t.copy = &CopyPlain<T>;
    return t;
}

#define ZELTO_PLAIN_VALUE(Type, Kind)                                                  \
    template <>                                                                         \
    struct ValueTraits<Type> {                                                          \
        static ValueType Describe() { return PlainValue<Type>(ValueKind::Kind); }     \
    }
ZELTO_PLAIN_VALUE(bool, Bool);
ZELTO_PLAIN_VALUE(int, Int);
ZELTO_PLAIN_VALUE(float, Float);
ZELTO_PLAIN_VALUE(double, Double);
ZELTO_PLAIN_VALUE(std::string, String);
ZELTO_PLAIN_VALUE(Vector2, Vector2);  // [x, y] or {"x": .., "y": ..}
ZELTO_PLAIN_VALUE(Vector3, Vector3);
ZELTO_PLAIN_VALUE(Vector4, Vector4);
ZELTO_PLAIN_VALUE(Quaternion, Quaternion);  // Euler degrees [x, y, z], or x, y, z, w
ZELTO_PLAIN_VALUE(Color, Color);            // [r, g, b(, a)] in 0..1, an object, or "#RRGGBB(AA)"
ZELTO_PLAIN_VALUE(ColorBytes, ColorBytes);  // [r, g, b, a] in 0..255, or "#RRGGBBAA"
ZELTO_PLAIN_VALUE(Rect, Rect);              // [x, y, width, height] or by name
#undef ZELTO_PLAIN_VALUE

// Enumerations: by registered name or by number.
template <class E>
struct ValueTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
    static ValueType Describe() {
        ValueType t = PlainValue<E>(ValueKind::Enum);
        t.setEnum = [](void* slot, int value) { *static_cast<E*>(slot) = static_cast<E>(value); };
        return t;
    }
};

// Arrays.
template <class T>
struct ValueTraits<std::vector<T>> {
    static ValueType Describe() {
        ValueType t;
        t.kind = ValueKind::List;
        t.type = &typeid(std::vector<T>);
        t.element = &ValueTypeOf<T>();
        t.reset = [](void* list, size_t count) {
            auto& v = *static_cast<std::vector<T>*>(list);
            v.clear();
            v.resize(count);
        };
        t.at = [](void* list, size_t i) -> void* { return &(*static_cast<std::vector<T>*>(list))[i]; };
        t.copy = [](const void* from, void* to, const CloneContext& ctx) {
            const auto& f = *static_cast<const std::vector<T>*>(from);
            auto& d = *static_cast<std::vector<T>*>(to);
            d.resize(f.size());
            const ValueType& element = ValueTypeOf<T>();
            for (size_t i = 0; i < f.size(); ++i) element.copy(&f[i], &d[i], ctx);
        };
        return t;
    }
};

// References to objects and components, by file id. A component field
// takes the component of its type on a named object; an object field takes
// a named component's object.
template <class T>
struct ValueTraits<Ref<T>> {
    static ValueType Describe() {
        ValueType t;
        t.kind = ValueKind::Reference;
        t.type = &typeid(Ref<T>);
        t.bind = [](void* slot, Object* o) {
            Ref<T>& out = *static_cast<Ref<T>*>(slot);
            if (!o) {
                out = nullptr;
                return true;
            }
            T* typed = dynamic_cast<T*>(o);
            if constexpr (std::is_base_of_v<Component, T>) {
                if (!typed)
                    if (auto* go = dynamic_cast<SceneObject*>(o)) typed = go->FindComponent<T>();
            } else if constexpr (std::is_same_v<T, SceneObject>) {
                if (!typed)
                    if (auto* c = dynamic_cast<Component*>(o)) typed = &c->sceneObject();
            }
            if (!typed) return false;
            out = Ref<T>(typed);
            return true;
        };
        t.copy = [](const void* from, void* to, const CloneContext& ctx) {
            const Ref<T>& original = *static_cast<const Ref<T>*>(from);
            *static_cast<Ref<T>*>(to) = Ref<T>::FromHandle(original.table(), ctx.Remap(original.handle()));
        };
        return t;
    }
};

// Assets by name: templates, materials, textures, sprites, controllers, clips.
template <class T>
struct ValueTraits<std::shared_ptr<T>> {
    static ValueType Describe() {
        ValueType t = PlainValue<std::shared_ptr<T>>(ValueKind::Asset);
        t.assetKind = &typeid(T);
        t.setAsset = [](void* slot, std::shared_ptr<void> asset) {
            *static_cast<std::shared_ptr<T>*>(slot) = std::static_pointer_cast<T>(std::move(asset));
        };
        return t;
    }
};

// Nested records registered with ZELTO_RECORD (declared with ZELTO_DECLARE_RECORD).
template <class T>
struct IsRecord : std::false_type {};

struct TypeInfo;
void CopyRecord(const TypeInfo& info, const void* from, void* to, const CloneContext& ctx);
// The registered record of a type; throws LoadError when it was not registered.
const TypeInfo& RecordInfo(const std::type_info& type);

template <class T>
struct ValueTraits<T, std::enable_if_t<IsRecord<T>::value>> {
    static ValueType Describe() {
        ValueType t;
        t.kind = ValueKind::Record;
        t.type = &typeid(T);
        t.copy = [](const void* from, void* to, const CloneContext& ctx) {
            CopyRecord(RecordInfo(typeid(T)), from, to, ctx);
        };
        return t;
    }
};

// Types with a reader of their own (declared with ZELTO_DECLARE_VALUE).
template <class T>
struct IsCustomValue : std::false_type {};

template <class T>
struct ValueTraits<T, std::enable_if_t<IsCustomValue<T>::value>> {
    static ValueType Describe() { return PlainValue<T>(ValueKind::Custom); }
};

// Editor-bound events: a list of persistent calls. With a fixed argument the
// call passes it; without, an event with one argument passes its own value,
// and other events call without an argument.
template <class A>
OpArg ToOpArg(const A& a) {
    using D = std::decay_t<A>;
    if constexpr (std::is_same_v<D, bool>) return a;
    else if constexpr (std::is_integral_v<D>) return int(a);
    else if constexpr (std::is_floating_point_v<D>) return float(a);
    else if constexpr (std::is_convertible_v<D, std::string>) return std::string(a);
    else if constexpr (std::is_pointer_v<D>) return Ref<Object>(const_cast<Object*>(static_cast<const Object*>(a)));
    else return std::monostate{};
}
template <class... Args>
constexpr OpArgKind DynamicKind() {
    if constexpr (sizeof...(Args) != 1) return OpArgKind::None;
    else {
        using D = std::decay_t<std::tuple_element_t<0, std::tuple<Args...>>>;
        if constexpr (std::is_same_v<D, bool>) return OpArgKind::Bool;
        else if constexpr (std::is_integral_v<D>) return OpArgKind::Int;
        else if constexpr (std::is_floating_point_v<D>) return OpArgKind::Float;
        else if constexpr (std::is_convertible_v<D, std::string>) return OpArgKind::String;
        else return OpArgKind::Object;
    }
}

template <class... Args>
struct ValueTraits<Event<Args...>> {
    static PersistentCall<Args...> Bind(const BoundCall& b) {
        const OperationInfo* op = b.op;
        OpArg arg = b.fixed;
        if (b.hasFixed && std::holds_alternative<Ref<Object>>(arg)) {
            PersistentCall<Args...> call{b.target, nullptr, std::get<Ref<Object>>(arg), nullptr};
            call.callWithObject = [op](Object& o, Object* a, Args...) {
                op->invoke(static_cast<Component&>(o), OpArg(Ref<Object>(a)));
            };
            return call;
        }
        auto fixed = [op, arg](Object& o, Args...) { op->invoke(static_cast<Component&>(o), arg); };
        // Only an event with one argument can pass its own value.
        if constexpr (sizeof...(Args) != 1) {
            return {b.target, fixed};
        } else {
            if (b.hasFixed || op->arg == OpArgKind::None) return {b.target, fixed};
            return {b.target, [op](Object& o, Args... a) { op->invoke(static_cast<Component&>(o), ToOpArg(a...)); }};
        }
    }
    static ValueType Describe() {
        ValueType t;
        t.kind = ValueKind::Event;
        t.type = &typeid(Event<Args...>);
        t.eventArg = DynamicKind<Args...>();
        t.setCalls = [](void* slot, const std::vector<BoundCall>& calls) {
            auto& event = *static_cast<Event<Args...>*>(slot);
            event.ClearPersistentCalls();
            for (const BoundCall& b : calls) event.AddPersistentCall(Bind(b));
        };
        t.copy = [](const void* from, void* to, const CloneContext& ctx) {
            const auto& f = *static_cast<const Event<Args...>*>(from);
            auto& d = *static_cast<Event<Args...>*>(to);
            d.ClearPersistentCalls();
            for (const auto& call : f.persistentCalls()) {
                PersistentCall<Args...> copy = call;
                copy.target = Ref<Object>::FromHandle(call.target.table(), ctx.Remap(call.target.handle()));
                copy.argObject =
                    Ref<Object>::FromHandle(call.argObject.table(), ctx.Remap(call.argObject.handle()));
                d.AddPersistentCall(std::move(copy));
            }
        };
        return t;
    }
};

// ---------------------------------------------------------------------------
// Types, fields and enumerations
// ---------------------------------------------------------------------------

// What fills a field's value: a reference to the caller's code, made per
// read without allocating.
class FieldWriter {
public:
    template <class F>
        requires(!std::is_same_v<std::remove_cvref_t<F>, FieldWriter>)
    FieldWriter(F& fill) : mFill(&fill), mCall([](void* f, void* value) { (*static_cast<F*>(f))(value); }) {}
    void operator()(void* value) const { mCall(mFill, value); }

private:
    void* mFill;
    void (*mCall)(void* fill, void* value);
};

struct FieldInfo {
    std::string name;
    const ValueType* type = nullptr;
    // Hands `write` the field's storage in `object` (for a property, a
    // temporary that is stored afterwards).
    std::function<void(void* object, FieldWriter write)> store;
    std::function<void(const void* from, void* to, const CloneContext& ctx)> copy;
};

struct TypeInfo {
    std::string name;
    std::type_index type = typeid(void);
    bool registered = false;
    bool isComponent = false;
    bool isTransform = false;  // derives from Transform (RectTransform)
    std::function<std::unique_ptr<Component>()> create;  // components only
    uint8_t steps = 0;
    const TypeInfo* baseInfo = nullptr;  // the base given with Base<B>()
    std::vector<FieldInfo> fields;
    std::vector<OperationInfo> operations;

    // The registered base whose fields and operations this type shares, or null.
    const TypeInfo* base() const { return baseInfo && baseInfo->registered ? baseInfo : nullptr; }
    const FieldInfo* FindField(std::string_view n) const;          // own, then the bases'
    const OperationInfo* FindOperation(std::string_view n) const;  // own, then the bases'
    // Fields of this type and its registered bases, bases first.
    void ForEachField(const std::function<void(const FieldInfo&)>& fn) const;
    // Whether this type is `other` or derives from it through registered bases.
    bool Is(const TypeInfo& other) const;
};

// The entry of a C++ type: the same one wherever it is asked for, filled
// when the type registers. So a base is known before its own registration runs.
template <class T>
TypeInfo& TypeInfoOf() {
    static TypeInfo info;
    return info;
}

// An enumeration's value names, written once beside the enumeration and
// shared by its registration and its own name functions:
//   constexpr EnumName<Status> STATUS_NAMES[] = {{"NO_POSE", Status::NO_POSE}, ...};
//   ZELTO_ENUM(Status, "Status", STATUS_NAMES);
//   std::string_view ToString(Status s) { return NameIn(STATUS_NAMES, s, "UNKNOWN_VALUE"); }
template <class E>
struct EnumName {
    std::string_view name;
    E value;
};

template <class E, size_t N>
constexpr std::string_view NameIn(const EnumName<E> (&names)[N], E value, std::string_view fallback) {
    for (const EnumName<E>& n : names)
        if (n.value == value) return n.name;
    return fallback;
}

template <class E, size_t N>
constexpr bool ValueIn(const EnumName<E> (&names)[N], std::string_view name, E& out) {
    for (const EnumName<E>& n : names)
        if (n.name == name) {
            out = n.value;
            return true;
        }
    return false;
}

struct EnumInfo {
    std::string name;
    std::vector<std::pair<std::string, int>> values;
    // The value of a name; false when the enumeration has no such name.
    bool Find(std::string_view valueName, int& out) const;
    std::string NameOf(int value) const;
};

class TypeRegistry {
public:
    static TypeRegistry& Instance();

    const TypeInfo* Find(std::string_view name) const;
    const TypeInfo* Find(std::type_index type) const;
    const EnumInfo* FindEnum(std::type_index type) const;
    const EnumInfo* FindEnum(std::string_view name) const;
    std::vector<const TypeInfo*> All() const;

    // Registered name of a live object's dynamic type, or empty.
    static std::string_view NameOf(const Component& c);

    // Adds a component with the steps of its registered type.
    static Component* Attach(SceneObject& go, const TypeInfo& info);

    // Enters a filled entry (its name and type set) under both keys.
    void Add(TypeInfo& info);
    void AddEnum(std::type_index type, EnumInfo info);

private:
    std::unordered_map<std::string, TypeInfo*> mByName;
    std::unordered_map<std::type_index, TypeInfo*> mByType;
    std::unordered_map<std::type_index, EnumInfo> mEnums;
    std::unordered_map<std::string, std::type_index> mEnumNames;
};

// ---------------------------------------------------------------------------
// Builders used by the registration macros.
// ---------------------------------------------------------------------------

template <class A>
constexpr OpArgKind OpKindOf() {
    using D = std::decay_t<A>;
    if constexpr (std::is_same_v<D, bool>) return OpArgKind::Bool;
    else if constexpr (std::is_same_v<D, int>) return OpArgKind::Int;
    else if constexpr (std::is_same_v<D, float>) return OpArgKind::Float;
    else if constexpr (std::is_same_v<D, std::string>) return OpArgKind::String;
    else if constexpr (std::is_pointer_v<D>) return OpArgKind::Object;
    else static_assert(sizeof(A) == 0, "operations take no argument or one bool, int, float, string or object");
}

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : mInfo(info) {}

    template <class Owner, class F>
    TypeBuilder& Field(const char* name, F Owner::*member) {
        static_assert(std::is_base_of_v<Owner, T>);
        FieldInfo f;
        f.name = name;
        f.type = &ValueTypeOf<F>();
        f.store = [member](void* obj, FieldWriter write) { write(&(static_cast<T*>(obj)->*member)); };
        f.copy = [member](const void* from, void* to, const CloneContext& ctx) {
            ValueTypeOf<F>().copy(&(static_cast<const T*>(from)->*member), &(static_cast<T*>(to)->*member), ctx);
        };
        mInfo.fields.push_back(std::move(f));
        return *this;
    }

    // A field read and copied through accessors (for values kept private).
    template <class V>
    TypeBuilder& Property(const char* name, std::function<V(const T&)> get, std::function<void(T&, const V&)> set) {
        FieldInfo f;
        f.name = name;
        f.type = &ValueTypeOf<V>();
        f.store = [set](void* obj, FieldWriter write) {
            V value{};
            write(&value);
            set(*static_cast<T*>(obj), value);
        };
        f.copy = [get, set](const void* from, void* to, const CloneContext& ctx) {
            const V original = get(*static_cast<const T*>(from));
            V value{};
            ValueTypeOf<V>().copy(&original, &value, ctx);
            set(*static_cast<T*>(to), value);
        };
        mInfo.fields.push_back(std::move(f));
        return *this;
    }

    template <class Owner>
    TypeBuilder& Operation(const char* name, void (Owner::*method)()) {
        mInfo.operations.push_back(
            {name, OpArgKind::None, [method](Component& c, const OpArg&) { (static_cast<T&>(c).*method)(); }});
        return *this;
    }
    template <class Owner, class A>
    TypeBuilder& Operation(const char* name, void (Owner::*method)(A)) {
        constexpr OpArgKind kind = OpKindOf<A>();
        mInfo.operations.push_back({name, kind, [method](Component& c, const OpArg& arg) {
                                        using D = std::decay_t<A>;
                                        T& self = static_cast<T&>(c);
                                        if constexpr (kind == OpArgKind::Object) {
                                            Object* o = std::holds_alternative<Ref<Object>>(arg)
                                                            ? std::get<Ref<Object>>(arg).get()
                                                            : nullptr;
                                            D typed = dynamic_cast<D>(o);
                                            // An object given for a component takes its component of
                                            // that type, as a component field does.
                                            using C = std::remove_cv_t<std::remove_pointer_t<D>>;
                                            if constexpr (std::is_base_of_v<Component, C>)
                                                if (!typed)
                                                    if (auto* go = dynamic_cast<SceneObject*>(o))
                                                        typed = go->FindComponent<C>();
                                            (self.*method)(typed);
                                        } else {
                                            D value{};
                                            if (std::holds_alternative<D>(arg)) value = std::get<D>(arg);
                                            (self.*method)(value);
                                        }
                                    }});
        return *this;
    }

    // Shares the fields and operations of a registered base type.
    template <class B>
    TypeBuilder& Base() {
        static_assert(std::is_base_of_v<B, T> && !std::is_same_v<B, T>);
        mInfo.baseInfo = &TypeInfoOf<B>();
        return *this;
    }

private:
    TypeInfo& mInfo;
};

template <class T>
TypeInfo& BeginType(const char* name) {
    TypeInfo& info = TypeInfoOf<T>();
    info.name = name;
    info.type = typeid(T);
    info.registered = true;
    return info;
}

template <class T>
bool RegisterComponent(const char* name, void (*describe)(TypeBuilder<T>&)) {
    static_assert(std::is_base_of_v<Component, T>);
    TypeInfo& info = BeginType<T>(name);
    info.isComponent = true;
    info.isTransform = std::is_base_of_v<Transform, T>;
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
        info.create = [] { return std::unique_ptr<Component>(new T()); };
    info.steps = Component::StepsOf<T>();
    TypeBuilder<T> builder(info);
    describe(builder);
    TypeRegistry::Instance().Add(info);
    return true;
}

template <class T>
bool RegisterRecord(const char* name, void (*describe)(TypeBuilder<T>&)) {
    TypeInfo& info = BeginType<T>(name);
    TypeBuilder<T> builder(info);
    describe(builder);
    TypeRegistry::Instance().Add(info);
    return true;
}

template <class E, size_t N>
bool RegisterEnum(const char* name, const EnumName<E> (&names)[N]) {
    EnumInfo info;
    info.name = name;
    for (const EnumName<E>& n : names) info.values.emplace_back(std::string(n.name), static_cast<int>(n.value));
    TypeRegistry::Instance().AddEnum(typeid(E), std::move(info));
    return true;
}

}  // namespace zelto

#define ZELTO_CONCAT_INNER(a, b) a##b
#define ZELTO_CONCAT(a, b) ZELTO_CONCAT_INNER(a, b)

// Registers a component type; the block that follows describes its fields and operations.
#define ZELTO_COMPONENT(Type, Name)                                                                       \
    static void ZELTO_CONCAT(zeltoDescribe_, __LINE__)(::zelto::TypeBuilder<Type> & t);                 \
    [[maybe_unused]] static const bool ZELTO_CONCAT(zeltoRegistered_, __LINE__) =                       \
        ::zelto::RegisterComponent<Type>(Name, &ZELTO_CONCAT(zeltoDescribe_, __LINE__));                 \
    static void ZELTO_CONCAT(zeltoDescribe_, __LINE__)([[maybe_unused]] ::zelto::TypeBuilder<Type> & t)

// Declares, in a header, that a struct is a nested record (so fields of it can be read).
#define ZELTO_DECLARE_RECORD(Type)          \
    namespace zelto {                       \
    template <>                             \
    struct IsRecord<Type> : std::true_type {}; \
    }

// Declares, in a header, that a type has a reader of its own; the reader is
// registered in a source file with ZELTO_VALUE_READER (zelto/FieldReader.h).
#define ZELTO_DECLARE_VALUE(Type)                 \
    namespace zelto {                             \
    template <>                                   \
    struct IsCustomValue<Type> : std::true_type {}; \
    }

// Registers a nested record type, in a source file.
#define ZELTO_RECORD(Type, Name)                                                                          \
    static void ZELTO_CONCAT(zeltoDescribe_, __LINE__)(::zelto::TypeBuilder<Type> & t);                 \
    [[maybe_unused]] static const bool ZELTO_CONCAT(zeltoRegistered_, __LINE__) =                       \
        ::zelto::RegisterRecord<Type>(Name, &ZELTO_CONCAT(zeltoDescribe_, __LINE__));                    \
    static void ZELTO_CONCAT(zeltoDescribe_, __LINE__)([[maybe_unused]] ::zelto::TypeBuilder<Type> & t)

// Registers the names of an enumeration's values, in a source file: a list
// {{"In", FadeDirection::In}, ...}, or a table of EnumName the enumeration's
// own name functions share.
#define ZELTO_ENUM(Type, Name, ...)                                          \
    [[maybe_unused]] static const bool ZELTO_CONCAT(zeltoEnum_, __LINE__) = \
        ::zelto::RegisterEnum<Type>(Name, __VA_ARGS__)
