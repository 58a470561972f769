#include "zelto/TypeRegistry.h"

#include <cmath>
#include <cstdio>

namespace zelto {

// ---------------------------------------------------------------------------
// TypeInfo, EnumInfo
// ---------------------------------------------------------------------------

const TypeInfo* TypeInfo::base() const {
    if (baseType == typeid(void)) return nullptr;
    return TypeRegistry::Instance().Find(baseType);
}

const FieldInfo* TypeInfo::FindField(std::string_view n) const {
    for (const TypeInfo* t = this; t; t = t->base())
        for (const FieldInfo& f : t->fields)
            if (f.name == n) return &f;
    return nullptr;
}

const OperationInfo* TypeInfo::FindOperation(std::string_view n) const {
    for (const TypeInfo* t = this; t; t = t->base())
        for (const OperationInfo& op : t->operations)
            if (op.name == n) return &op;
    return nullptr;
}

void TypeInfo::ForEachField(const std::function<void(const FieldInfo&)>& fn) const {
    if (const TypeInfo* b = base()) b->ForEachField(fn);
    for (const FieldInfo& f : fields) fn(f);
}

bool EnumInfo::Parse(const Json& v, int& out) const {
    if (v.is_number_integer()) {
        out = v.get<int>();
        return true;
    }
    if (v.is_string()) {
        const std::string s = v.get<std::string>();
        for (auto& [n, value] : values)
            if (n == s) {
                out = value;
                return true;
            }
    }
    return false;
}

std::string EnumInfo::NameOf(int value) const {
    for (auto& [n, v] : values)
        if (v == value) return n;
    return std::to_string(value);
}

// ---------------------------------------------------------------------------
// TypeRegistry
// ---------------------------------------------------------------------------

TypeRegistry& TypeRegistry::Instance() {
    static TypeRegistry registry;
    return registry;
}

TypeInfo& TypeRegistry::Add(TypeInfo info) {
    auto owned = std::make_unique<TypeInfo>(std::move(info));
    TypeInfo& ref = *owned;
    if (mByName.count(ref.name)) {
        std::fprintf(stderr, "type '%s' is registered twice\n", ref.name.c_str());
        std::abort();  // a build fault, caught by any test run
    }
    mByType[ref.type] = &ref;
    mByName[ref.name] = std::move(owned);
    return ref;
}

void TypeRegistry::AddEnum(std::type_index type, EnumInfo info) {
    mEnumNames.emplace(info.name, type);
    mEnums.emplace(type, std::move(info));
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
    auto it = mByName.find(std::string(name));
    return it == mByName.end() ? nullptr : it->second.get();
}

const TypeInfo* TypeRegistry::Find(std::type_index type) const {
    auto it = mByType.find(type);
    return it == mByType.end() ? nullptr : it->second;
}

const EnumInfo* TypeRegistry::FindEnum(std::type_index type) const {
    auto it = mEnums.find(type);
    return it == mEnums.end() ? nullptr : &it->second;
}

const EnumInfo* TypeRegistry::FindEnum(std::string_view name) const {
    auto it = mEnumNames.find(std::string(name));
    return it == mEnumNames.end() ? nullptr : FindEnum(it->second);
}

std::vector<const TypeInfo*> TypeRegistry::All() const {
    std::vector<const TypeInfo*> out;
    for (auto& [n, t] : mByName) out.push_back(t.get());
    return out;
}

std::string_view TypeRegistry::NameOf(const Component& c) {
    const TypeInfo* t = Instance().Find(typeid(c));
    return t ? std::string_view(t->name) : std::string_view{};
}

Component* TypeRegistry::Attach(SceneObject& go, const TypeInfo& info) {
    if (!info.create) return nullptr;
    return go.Attach(info.create(), info.steps);
}

// ---------------------------------------------------------------------------
// Field readers
// ---------------------------------------------------------------------------

std::string JsonKindName(const Json& v) {
    switch (v.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return "a bool";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned: return "an integer";
        case Json::value_t::number_float: return "a number";
        case Json::value_t::string: return "a string";
        case Json::value_t::array: return "an array";
        case Json::value_t::object: return "an object";
        default: return "an unknown value";
    }
}

void ThrowKind(const char* expected, const Json& v) {
    throw LoadError(std::string("expected ") + expected + ", got " + JsonKindName(v) + " " + v.dump());
}

void FieldTraits<int>::Read(const Json& v, int& out, LoadContext&) {
    if (!v.is_number_integer()) ThrowKind("an integer", v);
    auto value = v.get<int64_t>();
    if (value < INT32_MIN || value > INT32_MAX) throw LoadError("integer " + v.dump() + " is out of range");
    out = static_cast<int>(value);
}

void FieldTraits<float>::Read(const Json& v, float& out, LoadContext&) {
    if (!v.is_number()) ThrowKind("a number", v);
    double d = v.get<double>();
    if (!std::isfinite(d)) throw LoadError("number is not finite");
    out = static_cast<float>(d);
}

void ReadFloats(const Json& v, float* out, const char* const* names, int count, const char* what) {
    if (v.is_array()) {
        if (static_cast<int>(v.size()) != count)
            throw LoadError(std::string("expected ") + what + " of " + std::to_string(count) + " numbers, got " +
                            std::to_string(v.size()));
        for (int i = 0; i < count; ++i) {
            if (!v[i].is_number()) ThrowKind("a number", v[i]);
            out[i] = v[i].get<float>();
        }
        return;
    }
    if (v.is_object()) {
        for (auto it = v.begin(); it != v.end(); ++it) {
            int i = 0;
            while (i < count && it.key() != names[i]) ++i;
            if (i == count) throw LoadError(std::string("unknown member '") + it.key() + "' of " + what);
            if (!it->is_number()) ThrowKind("a number", *it);
            out[i] = it->get<float>();
        }
        return;
    }
    ThrowKind(what, v);
}

void FieldTraits<Quaternion>::Read(const Json& v, Quaternion& o, LoadContext&) {
    if (v.is_array() && v.size() == 3) {
        float e[3];
        static const char* const n[] = {"x", "y", "z"};
        ReadFloats(v, e, n, 3, "Euler angles");
        o = Quaternion::Euler(e[0], e[1], e[2]);
        return;
    }
    static const char* const n[] = {"x", "y", "z", "w"};
    ReadFloats(v, &o.x, n, 4, "a quaternion or Euler angles");
}

namespace {
bool ParseHex(const std::string& s, uint8_t* out, int& count) {
    if (s.size() != 7 && s.size() != 9) return false;
    if (s[0] != '#') return false;
    count = static_cast<int>((s.size() - 1) / 2);
    for (int i = 0; i < count; ++i) {
        unsigned value = 0;
        if (std::sscanf(s.c_str() + 1 + 2 * i, "%2x", &value) != 1) return false;
        out[i] = static_cast<uint8_t>(value);
    }
    return true;
}
}  // namespace

void FieldTraits<Color>::Read(const Json& v, Color& o, LoadContext&) {
    if (v.is_string()) {
        uint8_t b[4] = {0, 0, 0, 255};
        int n = 0;
        if (!ParseHex(v.get<std::string>(), b, n)) throw LoadError("bad colour " + v.dump());
        o = Color{b[0] / 255.0f, b[1] / 255.0f, b[2] / 255.0f, b[3] / 255.0f};
        return;
    }
    static const char* const n[] = {"r", "g", "b", "a"};
    if (v.is_array() && v.size() == 3) {
        ReadFloats(v, &o.r, n, 3, "a colour");
        o.a = 1;
        return;
    }
    ReadFloats(v, &o.r, n, 4, "a colour");
}

void FieldTraits<ColorBytes>::Read(const Json& v, ColorBytes& o, LoadContext&) {
    if (v.is_string()) {
        uint8_t b[4] = {0, 0, 0, 255};
        int n = 0;
        if (!ParseHex(v.get<std::string>(), b, n)) throw LoadError("bad colour " + v.dump());
        o = ColorBytes{b[0], b[1], b[2], b[3]};
        return;
    }
    if (!v.is_array() || (v.size() != 4 && v.size() != 3)) ThrowKind("a colour of 0..255 bytes", v);
    uint8_t b[4] = {0, 0, 0, 255};
    for (size_t i = 0; i < v.size(); ++i) {
        if (!v[i].is_number_integer() || v[i].get<int>() < 0 || v[i].get<int>() > 255)
            throw LoadError("colour byte " + v[i].dump() + " is not in 0..255");
        b[i] = static_cast<uint8_t>(v[i].get<int>());
    }
    o = ColorBytes{b[0], b[1], b[2], b[3]};
}

Object* ResolveReference(const Json& v, LoadContext& ctx) {
    if (v.is_null()) return nullptr;
    std::string id;
    if (v.is_object() && v.contains("ref") && v["ref"].is_string())
        id = v["ref"].get<std::string>();
    else if (v.is_string())
        id = v.get<std::string>();
    else
        ThrowKind("a reference {\"ref\": id}", v);
    Object* o = ctx.Resolve(id);
    if (!o) throw LoadError("unknown reference '" + id + "'");
    return o;
}

// ---------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------

const TypeInfo& RecordInfo(std::type_index type, const char* cppName) {
    const TypeInfo* info = TypeRegistry::Instance().Find(type);
    if (!info) throw LoadError(std::string("record type ") + cppName + " is not registered");
    return *info;
}

void ReadRecord(const TypeInfo& info, void* object, const Json& v, LoadContext& ctx) {
    if (!v.is_object()) ThrowKind(("a " + info.name + " record").c_str(), v);
    for (auto it = v.begin(); it != v.end(); ++it) {
        const FieldInfo* f = info.FindField(it.key());
        if (!f) throw LoadError("unknown field '" + it.key() + "' of " + info.name);
        try {
            f->read(object, *it, ctx);
        } catch (const LoadError& e) {
            throw LoadError(it.key() + ": " + e.what());
        }
    }
}

void CopyRecord(const TypeInfo& info, const void* from, void* to, const CloneContext& ctx) {
    info.ForEachField([&](const FieldInfo& f) { f.copy(from, to, ctx); });
}

// ---------------------------------------------------------------------------
// Persistent calls
// ---------------------------------------------------------------------------

namespace {
OpArg ReadFixedArg(const Json& v, OpArgKind kind, LoadContext& ctx) {
    switch (kind) {
        case OpArgKind::None: throw LoadError("the operation takes no argument");
        case OpArgKind::Bool:
            if (!v.is_boolean()) ThrowKind("a bool argument", v);
            return v.get<bool>();
        case OpArgKind::Int:
            if (!v.is_number_integer()) ThrowKind("an integer argument", v);
            return v.get<int>();
        case OpArgKind::Float:
            if (!v.is_number()) ThrowKind("a number argument", v);
            return v.get<float>();
        case OpArgKind::String:
            if (!v.is_string()) ThrowKind("a string argument", v);
            return v.get<std::string>();
        case OpArgKind::Object: {
            Object* o = ResolveReference(v, ctx);
            return Ref<Object>(o);
        }
    }
    return std::monostate{};
}
}  // namespace

std::vector<BoundCall> ReadBoundCalls(const Json& v, LoadContext& ctx, OpArgKind dynamicKind) {
    if (!v.is_array()) ThrowKind("an array of calls", v);
    std::vector<BoundCall> out;
    for (size_t i = 0; i < v.size(); ++i) {
        const Json& c = v[i];
        std::string where = "call " + std::to_string(i) + ": ";
        try {
            if (!c.is_object()) ThrowKind("a call object", c);
            for (auto it = c.begin(); it != c.end(); ++it)
                if (it.key() != "target" && it.key() != "component" && it.key() != "method" && it.key() != "arg")
                    throw LoadError("unknown key '" + it.key() + "'");
            if (!c.contains("target") || !c.contains("component") || !c.contains("method"))
                throw LoadError("a call needs target, component and method");
            Object* target = ResolveReference(c["target"], ctx);
            if (!target) throw LoadError("the target is null");
            if (!c["component"].is_string() || !c["method"].is_string())
                throw LoadError("component and method are names");
            const std::string typeName = c["component"].get<std::string>();
            const std::string method = c["method"].get<std::string>();
            const TypeInfo* type = TypeRegistry::Instance().Find(typeName);
            if (!type || !type->isComponent) throw LoadError("unknown component type '" + typeName + "'");
            const OperationInfo* op = type->FindOperation(method);
            if (!op) throw LoadError("unknown operation '" + method + "' of " + typeName);
            // The call goes to the first component of that type on the target object.
            SceneObject* go = dynamic_cast<SceneObject*>(target);
            if (!go) go = &static_cast<Component*>(target)->sceneObject();
            Component* comp = nullptr;
            for (auto& owned : go->components()) {
                const TypeInfo* t = TypeRegistry::Instance().Find(typeid(*owned));
                for (; t; t = t->base())
                    if (t == type) break;
                if (t) {
                    comp = owned.get();
                    break;
                }
            }
            if (!comp) throw LoadError("object '" + go->name() + "' has no " + typeName);
            BoundCall b;
            b.target = Ref<Object>(comp);
            b.op = op;
            if (c.contains("arg")) {
                b.fixed = ReadFixedArg(c["arg"], op->arg, ctx);
                b.hasFixed = true;
            } else if (op->arg != OpArgKind::None && op->arg != dynamicKind) {
                throw LoadError("operation '" + method + "' needs an argument");
            }
            out.push_back(b);
        } catch (const LoadError& e) {
            throw LoadError(where + e.what());
        }
    }
    return out;
}

}  // namespace zelto
