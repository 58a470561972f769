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
// Field values are read from JSON by FieldTraits<T>; a type that needs its
// own reading specializes it. Reading throws LoadError, which the loaders turn
// into a message naming the file, the object and the field.

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <variant>
#include <vector>

#include "zelto/Component.h"
#include "zelto/Event.h"
#include "zelto/SceneObject.h"
#include "zelto/Math.h"
#include "zelto/Object.h"

namespace zelto {

using Json = nlohmann::json;

struct LoadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class AssetStore;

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

struct FieldInfo {
    std::string name;
    std::function<void(void* object, const Json& value, LoadContext& ctx)> read;
    std::function<void(const void* from, void* to, const CloneContext& ctx)> copy;
};

struct TypeInfo {
    std::string name;
    std::type_index type = typeid(void);
    bool isComponent = false;
    std::function<std::unique_ptr<Component>()> create;  // components only
    uint8_t steps = 0;
    std::type_index baseType = typeid(void);  // a registered base whose fields this type shares
    std::vector<FieldInfo> fields;
    std::vector<OperationInfo> operations;

    const FieldInfo* FindField(std::string_view n) const;
    const OperationInfo* FindOperation(std::string_view n) const;  // own, then the bases'
    const TypeInfo* base() const;
    // Fields of this type and its registered bases, bases first.
    void ForEachField(const std::function<void(const FieldInfo&)>& fn) const;
};

struct EnumInfo {
    std::string name;
    std::vector<std::pair<std::string, int>> values;
    bool Parse(const Json& v, int& out) const;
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

    TypeInfo& Add(TypeInfo info);
    void AddEnum(std::type_index type, EnumInfo info);

private:
    std::unordered_map<std::string, std::unique_ptr<TypeInfo>> mByName;
    std::unordered_map<std::type_index, TypeInfo*> mByType;
    std::unordered_map<std::type_index, EnumInfo> mEnums;
    std::unordered_map<std::string, std::type_index> mEnumNames;
};

// ---------------------------------------------------------------------------
// FieldTraits: reading a JSON value into a field and copying it for a clone.
// ---------------------------------------------------------------------------

std::string JsonKindName(const Json& v);
[[noreturn]] void ThrowKind(const char* expected, const Json& v);

template <class T, class Enable = void>
struct FieldTraits;  // a field of an unsupported type fails to compile here

template <class T>
struct PlainCopy {
    static void Copy(const T& from, T& to, const CloneContext&) { to = from; }
};

template <>
struct FieldTraits<bool> : PlainCopy<bool> {
    static void Read(const Json& v, bool& out, LoadContext&) {
        if (!v.is_boolean()) ThrowKind("a bool", v);
        out = v.get<bool>();
    }
};

template <>
struct FieldTraits<int> : PlainCopy<int> {
    static void Read(const Json& v, int& out, LoadContext&);
};

template <>
struct FieldTraits<float> : PlainCopy<float> {
    static void Read(const Json& v, float& out, LoadContext&);
};

template <>
struct FieldTraits<double> : PlainCopy<double> {
    static void Read(const Json& v, double& out, LoadContext&) {
        if (!v.is_number()) ThrowKind("a number", v);
        out = v.get<double>();
    }
};

template <>
struct FieldTraits<std::string> : PlainCopy<std::string> {
    static void Read(const Json& v, std::string& out, LoadContext&) {
        if (!v.is_string()) ThrowKind("a string", v);
        out = v.get<std::string>();
    }
};

// Vectors, colours and rectangles: arrays of numbers, or objects by component name.
void ReadFloats(const Json& v, float* out, const char* const* names, int count, const char* what);

template <>
struct FieldTraits<Vector2> : PlainCopy<Vector2> {
    static void Read(const Json& v, Vector2& o, LoadContext&) {
        static const char* const n[] = {"x", "y"};
        ReadFloats(v, &o.x, n, 2, "a 2-vector");
    }
};
template <>
struct FieldTraits<Vector3> : PlainCopy<Vector3> {
    static void Read(const Json& v, Vector3& o, LoadContext&) {
        static const char* const n[] = {"x", "y", "z"};
        ReadFloats(v, &o.x, n, 3, "a 3-vector");
    }
};
template <>
struct FieldTraits<Vector4> : PlainCopy<Vector4> {
    static void Read(const Json& v, Vector4& o, LoadContext&) {
        static const char* const n[] = {"x", "y", "z", "w"};
        ReadFloats(v, &o.x, n, 4, "a 4-vector");
    }
};
template <>
struct FieldTraits<Quaternion> : PlainCopy<Quaternion> {
    // Euler angles in degrees as three numbers, or x, y, z, w.
    static void Read(const Json& v, Quaternion& o, LoadContext&);
};
template <>
struct FieldTraits<Color> : PlainCopy<Color> {
    // [r, g, b] or [r, g, b, a] in 0..1, an object, or "#RRGGBB" / "#RRGGBBAA".
    static void Read(const Json& v, Color& o, LoadContext&);
};
template <>
struct FieldTraits<ColorBytes> : PlainCopy<ColorBytes> {
    // [r, g, b, a] in 0..255, or "#RRGGBBAA".
    static void Read(const Json& v, ColorBytes& o, LoadContext&);
};
template <>
struct FieldTraits<Rect> : PlainCopy<Rect> {
    static void Read(const Json& v, Rect& o, LoadContext&) {
        static const char* const n[] = {"x", "y", "width", "height"};
        ReadFloats(v, &o.x, n, 4, "a rectangle");
    }
};

// Enumerations: by registered name or by number.
template <class E>
struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> : PlainCopy<E> {
    static void Read(const Json& v, E& out, LoadContext&) {
        const EnumInfo* info = TypeRegistry::Instance().FindEnum(typeid(E));
        int value = 0;
        if (info) {
            if (!info->Parse(v, value))
                throw LoadError("unknown value " + v.dump() + " for enumeration " + info->name);
        } else if (v.is_number_integer()) {
            value = v.get<int>();
        } else {
            throw LoadError("enumeration is not registered; give a number");
        }
        out = static_cast<E>(value);
    }
};

// Arrays.
template <class T>
struct FieldTraits<std::vector<T>> {
    static void Read(const Json& v, std::vector<T>& out, LoadContext& ctx) {
        if (!v.is_array()) ThrowKind("an array", v);
        std::vector<T> result(v.size());
        for (size_t i = 0; i < v.size(); ++i) {
            try {
                FieldTraits<T>::Read(v[i], result[i], ctx);
            } catch (const LoadError& e) {
                throw LoadError("[" + std::to_string(i) + "]: " + e.what());
            }
        }
        out = std::move(result);
    }
    static void Copy(const std::vector<T>& from, std::vector<T>& to, const CloneContext& ctx) {
        to.resize(from.size());
        for (size_t i = 0; i < from.size(); ++i) FieldTraits<T>::Copy(from[i], to[i], ctx);
    }
};

// References to objects and components, by file id.
Object* ResolveReference(const Json& v, LoadContext& ctx);

template <class T>
struct FieldTraits<Ref<T>> {
    static void Read(const Json& v, Ref<T>& out, LoadContext& ctx) {
        Object* o = ResolveReference(v, ctx);
        if (!o) {
            out = nullptr;
            return;
        }
        T* typed = dynamic_cast<T*>(o);
        if constexpr (std::is_base_of_v<Component, T>) {
            if (!typed)
                if (auto* go = dynamic_cast<SceneObject*>(o)) typed = go->FindComponent<T>();
        } else if constexpr (std::is_same_v<T, SceneObject>) {
            if (!typed)
                if (auto* c = dynamic_cast<Component*>(o)) typed = &c->sceneObject();
        }
        if (!typed) throw LoadError("reference " + v.dump() + " is not of the field's type");
        out = Ref<T>(typed);
    }
    static void Copy(const Ref<T>& from, Ref<T>& to, const CloneContext& ctx) {
        to = Ref<T>::FromHandle(from.table(), ctx.Remap(from.handle()));
    }
};

// Assets by name: templates, materials, textures, sprites, controllers, clips.
template <class T>
struct FieldTraits<std::shared_ptr<T>> {
    static void Read(const Json& v, std::shared_ptr<T>& out, LoadContext& ctx) {
        if (v.is_null()) {
            out.reset();
            return;
        }
        if (!v.is_string()) ThrowKind("an asset name", v);
        auto asset = ctx.LoadAsset(typeid(T), v.get<std::string>());
        if (!asset) throw LoadError("unknown asset '" + v.get<std::string>() + "'");
        out = std::static_pointer_cast<T>(asset);
    }
    static void Copy(const std::shared_ptr<T>& from, std::shared_ptr<T>& to, const CloneContext&) { to = from; }
};

// Nested records registered with ZELTO_RECORD.
template <class T>
struct IsRecord : std::false_type {};

void ReadRecord(const TypeInfo& info, void* object, const Json& v, LoadContext& ctx);
void CopyRecord(const TypeInfo& info, const void* from, void* to, const CloneContext& ctx);
const TypeInfo& RecordInfo(std::type_index type, const char* cppName);

template <class T>
struct FieldTraits<T, std::enable_if_t<IsRecord<T>::value>> {
    static void Read(const Json& v, T& out, LoadContext& ctx) {
        ReadRecord(RecordInfo(typeid(T), typeid(T).name()), &out, v, ctx);
    }
    static void Copy(const T& from, T& to, const CloneContext& ctx) {
        CopyRecord(RecordInfo(typeid(T), typeid(T).name()), &from, &to, ctx);
    }
};

// Editor-bound events: a list of persistent calls
//   [{"target": "id", "component": "Type", "method": "Name", "arg": value?}, ...]
// With "arg" the call passes that fixed value; without it, an event with one
// argument passes its own value, and other events call without an argument.
struct BoundCall {
    Ref<Object> target;
    const OperationInfo* op = nullptr;
    OpArg fixed;
    bool hasFixed = false;
};
std::vector<BoundCall> ReadBoundCalls(const Json& v, LoadContext& ctx, OpArgKind dynamicKind);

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
struct FieldTraits<Event<Args...>> {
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
    static void Read(const Json& v, Event<Args...>& out, LoadContext& ctx) {
        out.ClearPersistentCalls();
        for (const BoundCall& b : ReadBoundCalls(v, ctx, DynamicKind<Args...>())) out.AddPersistentCall(Bind(b));
    }
    static void Copy(const Event<Args...>& from, Event<Args...>& to, const CloneContext& ctx) {
        to.ClearPersistentCalls();
        for (const auto& call : from.persistentCalls()) {
            PersistentCall<Args...> copy = call;
            copy.target = Ref<Object>::FromHandle(call.target.table(), ctx.Remap(call.target.handle()));
            copy.argObject = Ref<Object>::FromHandle(call.argObject.table(), ctx.Remap(call.argObject.handle()));
            to.AddPersistentCall(std::move(copy));
        }
    }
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
        f.read = [member](void* obj, const Json& v, LoadContext& ctx) {
            FieldTraits<F>::Read(v, static_cast<T*>(obj)->*member, ctx);
        };
        f.copy = [member](const void* from, void* to, const CloneContext& ctx) {
            FieldTraits<F>::Copy(static_cast<const T*>(from)->*member, static_cast<T*>(to)->*member, ctx);
        };
        mInfo.fields.push_back(std::move(f));
        return *this;
    }

    // A field read and copied through accessors (for values kept private).
    template <class V>
    TypeBuilder& Property(const char* name, std::function<V(const T&)> get, std::function<void(T&, const V&)> set) {
        FieldInfo f;
        f.name = name;
        f.read = [set](void* obj, const Json& v, LoadContext& ctx) {
            V value{};
            FieldTraits<V>::Read(v, value, ctx);
            set(*static_cast<T*>(obj), value);
        };
        f.copy = [get, set](const void* from, void* to, const CloneContext& ctx) {
            V value{};
            FieldTraits<V>::Copy(get(*static_cast<const T*>(from)), value, ctx);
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
                                            (self.*method)(dynamic_cast<D>(o));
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
        static_assert(std::is_base_of_v<B, T>);
        mInfo.baseType = typeid(B);  // resolved on use: registration order across files is unknown
        return *this;
    }

private:
    TypeInfo& mInfo;
};

template <class T>
bool RegisterComponent(const char* name, void (*describe)(TypeBuilder<T>&)) {
    static_assert(std::is_base_of_v<Component, T>);
    TypeInfo info;
    info.name = name;
    info.type = typeid(T);
    info.isComponent = true;
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
        info.create = [] { return std::unique_ptr<Component>(new T()); };
    info.steps = Component::StepsOf<T>();
    TypeInfo& stored = TypeRegistry::Instance().Add(std::move(info));
    TypeBuilder<T> builder(stored);
    describe(builder);
    return true;
}

template <class T>
bool RegisterRecord(const char* name, void (*describe)(TypeBuilder<T>&)) {
    TypeInfo info;
    info.name = name;
    info.type = typeid(T);
    TypeInfo& stored = TypeRegistry::Instance().Add(std::move(info));
    TypeBuilder<T> builder(stored);
    describe(builder);
    return true;
}

template <class E>
bool RegisterEnum(const char* name, std::initializer_list<std::pair<const char*, E>> values) {
    EnumInfo info;
    info.name = name;
    for (auto& [n, v] : values) info.values.emplace_back(n, static_cast<int>(v));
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

// Registers a nested record type, in a source file.
#define ZELTO_RECORD(Type, Name)                                                                          \
    static void ZELTO_CONCAT(zeltoDescribe_, __LINE__)(::zelto::TypeBuilder<Type> & t);                 \
    [[maybe_unused]] static const bool ZELTO_CONCAT(zeltoRegistered_, __LINE__) =                       \
        ::zelto::RegisterRecord<Type>(Name, &ZELTO_CONCAT(zeltoDescribe_, __LINE__));                    \
    static void ZELTO_CONCAT(zeltoDescribe_, __LINE__)([[maybe_unused]] ::zelto::TypeBuilder<Type> & t)

// Registers the names of an enumeration's values, in a source file.
#define ZELTO_ENUM(Type, Name, ...)                                                 \
    [[maybe_unused]] static const bool ZELTO_CONCAT(zeltoEnum_, __LINE__) =        \
        ::zelto::RegisterEnum<Type>(Name, std::initializer_list<std::pair<const char*, Type>> __VA_ARGS__)
