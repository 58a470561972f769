// Reading field values from JSON. Sections:
//   1. helpers: kinds for messages, numbers, colours, references
//   2. values of every kind
//   3. records, enumerations and custom readers
//   4. persistent calls

#include "zelto/FieldReader.h"

#include <cmath>
#include <cstdio>
#include <unordered_map>

#include "zelto/DataFile.h"
#include "zelto/JsonReader.h"

namespace zelto {

// ---------------------------------------------------------------------------
// 1. Helpers
// ---------------------------------------------------------------------------

std::string JsonKindName(const Json& v) {
    // Each name carries its article so that it fits after "got" in a message. Signed and unsigned
    // integers share one name, since the difference means nothing to the writer of the file.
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

// Does not return: callers use it as a guard and go on as if the kind were right. A string in a
// bool field gives "expected a bool, got a string" followed by an excerpt of the value.
void ThrowKind(const char* expected, const Json& v) {
    throw LoadError(std::string("expected ") + expected + ", got " + JsonKindName(v) + " " + ValueExcerpt(v));
}

namespace {

// A text of the file in a message: quoted, and cut when long.
std::string Quote(std::string_view text) { return "'" + JsonReader::Excerpt(text, 60) + "'"; }

// Numbers are checked for their type's range before they are converted.
int IntOf(const Json& v, const char* expected = "an integer", long long lowest = INT_MIN,
          long long highest = INT_MAX) {
    // Both signed and unsigned JSON integers pass here, but 3.0 is a floating-point number to the
    // parser and is refused.
    if (!v.is_number_integer()) ThrowKind(expected, v);
    int out = 0;
    // ReadInt reports failure by a non-empty text, not by throwing; it is turned into a LoadError
    // here so that callers can put the place in front of it.
    if (std::string error = ReadInt(v, out, lowest, highest); !error.empty()) throw LoadError(error);
    return out;
}

// Integers are accepted too, so 1 and 1.0 both fill a float field.
float FloatOf(const Json& v, const char* expected = "a number") {
    if (!v.is_number()) ThrowKind(expected, v);
    float out = 0;
    if (std::string error = ReadFloat(v, out); !error.empty()) throw LoadError(error);
    return out;
}

}  // namespace

// Fills count consecutive floats starting at out; callers pass the address of a first member, so
// the members must lie in the order of names. An array must give all the numbers, while an object
// may name some of them. Elements read before an error stay written.
void ReadFloats(const Json& v, float* out, const char* const* names, int count, const char* what) {
    if (v.is_array()) {
        if (static_cast<int>(v.size()) != count)
            throw LoadError(std::string("expected ") + what + " of " + std::to_string(count) + " numbers, got " +
                            std::to_string(v.size()));
        for (int i = 0; i < count; ++i) {
            try {
                out[i] = FloatOf(v[i]);
            } catch (const LoadError& e) {
                throw LoadError(std::string(what) + " [" + std::to_string(i) + "]: " + e.what());
            }
        }
        return;
    }
    if (v.is_object()) {
        // Only the members present are written: {"y": 2} for a 3-vector sets out[1] and leaves
        // out[0] and out[2] as they were. Callers that need defaults must set them beforehand.
        for (auto it = v.begin(); it != v.end(); ++it) {
            int i = 0;
            while (i < count && it.key() != names[i]) ++i;
            // The search ran past the last name. Refusing the key makes a misspelled member an
            // error instead of a value that silently keeps its old content.
            if (i == count) throw LoadError("unknown member " + Quote(it.key()) + " of " + what);
            try {
                out[i] = FloatOf(*it);
            } catch (const LoadError& e) {
                throw LoadError(std::string(what) + " " + names[i] + ": " + e.what());
            }
        }
        return;
    }
    ThrowKind(what, v);
}

namespace {

// The length of an array picks the meaning: [0, 90, 0] is taken as Euler angles, four numbers as
// x, y, z, w. An object is read by quaternion member names, never as angles.
void ReadQuaternion(const Json& v, Quaternion& o) {
    if (v.is_array() && v.size() == 3) {
        // Needs no initial values: v is known to be an array of three, so ReadFloats either fills
        // all of e or throws.
        float e[3];
        static const char* const n[] = {"x", "y", "z"};
        ReadFloats(v, e, n, 3, "Euler angles");
        o = Quaternion::Euler(e[0], e[1], e[2]);
        return;
    }
    static const char* const n[] = {"x", "y", "z", "w"};
    ReadFloats(v, &o.x, n, 4, "a quaternion or Euler angles");
}

// Takes "#" with six or eight digits and sets count to the bytes found: (7 - 1) / 2 = 3 or (9 - 1)
// / 2 = 4. With six digits out[3] is not touched, so the caller's preset alpha stands. On false,
// out may be partly written.
bool ParseHex(const std::string& s, uint8_t* out, int& count) {
    if (s.size() != 7 && s.size() != 9) return false;
    if (s[0] != '#') return false;
    count = static_cast<int>((s.size() - 1) / 2);
    for (int i = 0; i < count; ++i) {
        unsigned value = 0;
        // The width of 2 keeps each read to its own pair; without it the first read would swallow
        // all the digits. Pair i starts at character 1 + 2 * i, past the "#".
        if (std::sscanf(s.c_str() + 1 + 2 * i, "%2x", &value) != 1) return false;
        out[i] = static_cast<uint8_t>(value);
    }
    return true;
}

void ReadColor(const Json& v, Color& o) {
    if (v.is_string()) {
        // Alpha starts at 255 so that a six-digit colour is opaque: "#FF8000" gives bytes 255,
        // 128, 0, 255 and so 1, about 0.502, 0, 1.
        uint8_t b[4] = {0, 0, 0, 255};
        int n = 0;
        if (!ParseHex(v.get<std::string>(), b, n)) throw LoadError("bad colour " + ValueExcerpt(v));
        o = Color{b[0] / 255.0f, b[1] / 255.0f, b[2] / 255.0f, b[3] / 255.0f};
        return;
    }
    static const char* const n[] = {"r", "g", "b", "a"};
    if (v.is_array() && v.size() == 3) {
        ReadFloats(v, &o.r, n, 3, "a colour");
        // Three numbers mean an opaque colour, whatever alpha the field held before. The object
        // form below differs: without "a" it keeps the field's alpha.
        o.a = 1;
        return;
    }
    ReadFloats(v, &o.r, n, 4, "a colour");
}

// Accepts a hex string or an array of three or four bytes, but no object form. The bytes are
// gathered in b and stored at the end, so a failed read leaves o unchanged.
void ReadColorBytes(const Json& v, ColorBytes& o) {
    if (v.is_string()) {
        uint8_t b[4] = {0, 0, 0, 255};
        int n = 0;
        if (!ParseHex(v.get<std::string>(), b, n)) throw LoadError("bad colour " + ValueExcerpt(v));
        o = ColorBytes{b[0], b[1], b[2], b[3]};
        return;
    }
    if (!v.is_array() || (v.size() != 4 && v.size() != 3)) ThrowKind("a colour of 0..255 bytes", v);
    uint8_t b[4] = {0, 0, 0, 255};
    for (size_t i = 0; i < v.size(); ++i) {
        try {
            // The range is checked before the cast, as 256 would otherwise wrap round to 0.
            b[i] = static_cast<uint8_t>(IntOf(v[i], "a colour byte", 0, 255));
        } catch (const LoadError& e) {
            throw LoadError("colour byte " + std::to_string(i) + ": " + e.what());
        }
    }
    o = ColorBytes{b[0], b[1], b[2], b[3]};
}

}  // namespace

// A null result means the file said null; an id that cannot be resolved throws instead. Callers
// may therefore treat nullptr as a deliberate empty reference.
Object* ResolveReference(const Json& v, LoadContext& ctx) {
    if (v.is_null()) return nullptr;
    std::string id;
    // contains must come first: indexing a const JSON object with a missing key is undefined, not
    // an insertion.
    if (v.is_object() && v.contains("ref") && v["ref"].is_string())
        id = v["ref"].get<std::string>();
    else if (v.is_string())
        id = v.get<std::string>();
    else
        ThrowKind("a reference {\"ref\": id}", v);
    Object* o = ctx.Resolve(id);
    if (!o) throw LoadError("unknown reference " + Quote(id));
    return o;
}

// ---------------------------------------------------------------------------
// 2. Values
// ---------------------------------------------------------------------------

namespace {

// The map is a local static, built on first use, so registrations made during static
// initialisation work whatever order the source files are initialised in.
std::unordered_map<std::type_index, ValueReader>& ValueReaders() {
    // Filled by ZELTO_VALUE_READER while the program starts; read-only after.
    static std::unordered_map<std::type_index, ValueReader> readers;
    return readers;
}

void ReadList(const ValueType& type, void* out, const Json& v, LoadContext& ctx) {
    if (!v.is_array()) ThrowKind("an array", v);
    // The list gets its full size before any element is read, since type.at is then asked for each
    // index in turn.
    type.reset(out, v.size());
    for (size_t i = 0; i < v.size(); ++i) {
        try {
            ReadValue(*type.element, type.at(out, i), v[i], ctx);
        } catch (const LoadError& e) {
            // Every level adds its own index, so an error inside nested lists reads as a path,
            // such as "[1]: [0]: expected a number".
            throw LoadError("[" + std::to_string(i) + "]: " + e.what());
        }
    }
}

// A registered enumeration may be given by name or by number. Without registration there are no
// names to look up, so only an integer is accepted.
void ReadEnum(const ValueType& type, void* out, const Json& v) {
    const EnumInfo* info = TypeRegistry::Instance().FindEnum(std::type_index(*type.type));
    int value = 0;
    if (info) {
        if (!ParseEnum(*info, v, value))
            throw LoadError("unknown value " + ValueExcerpt(v) + " for enumeration " + info->name);
    } else if (v.is_number_integer()) {
        value = IntOf(v);
    } else {
        throw LoadError("enumeration is not registered; give a number");
    }
    type.setEnum(out, value);
}

// Null clears the field, while a name for which the context returns no asset is an error, so a
// missing asset is not mistaken for an empty field.
void ReadAsset(const ValueType& type, void* out, const Json& v, LoadContext& ctx) {
    if (v.is_null()) {
        type.setAsset(out, nullptr);
        return;
    }
    if (!v.is_string()) ThrowKind("an asset name", v);
    auto asset = ctx.LoadAsset(std::type_index(*type.assetKind), v.get<std::string>());
    if (!asset) throw LoadError("unknown asset " + Quote(v.get_ref<const std::string&>()));
    type.setAsset(out, std::move(asset));
}

}  // namespace

// The casts from void* are unchecked: out must point to an object of exactly the type that
// type.kind states. Lists, records and bound calls are read by helpers, and lists and records come
// back here for their parts.
void ReadValue(const ValueType& type, void* out, const Json& v, LoadContext& ctx) {
    // One table serves all the vectors because the count limits the search: with a count of 2, "z"
    // is an unknown member of a 2-vector.
    static const char* const xy[] = {"x", "y", "z", "w"};
    static const char* const rect[] = {"x", "y", "width", "height"};
    switch (type.kind) {
        case ValueKind::Bool:
            if (!v.is_boolean()) ThrowKind("a bool", v);
            *static_cast<bool*>(out) = v.get<bool>();
            return;
        case ValueKind::Int: *static_cast<int*>(out) = IntOf(v); return;
        case ValueKind::Float: *static_cast<float*>(out) = FloatOf(v); return;
        case ValueKind::Double:
            if (!v.is_number()) ThrowKind("a number", v);
            if (std::string error = ReadDouble(v, *static_cast<double*>(out)); !error.empty()) throw LoadError(error);
            return;
        case ValueKind::String:
            if (!v.is_string()) ThrowKind("a string", v);
            *static_cast<std::string*>(out) = v.get<std::string>();
            return;
        case ValueKind::Vector2: ReadFloats(v, &static_cast<Vector2*>(out)->x, xy, 2, "a 2-vector"); return;
        case ValueKind::Vector3: ReadFloats(v, &static_cast<Vector3*>(out)->x, xy, 3, "a 3-vector"); return;
        case ValueKind::Vector4: ReadFloats(v, &static_cast<Vector4*>(out)->x, xy, 4, "a 4-vector"); return;
        case ValueKind::Quaternion: ReadQuaternion(v, *static_cast<Quaternion*>(out)); return;
        case ValueKind::Color: ReadColor(v, *static_cast<Color*>(out)); return;
        case ValueKind::ColorBytes: ReadColorBytes(v, *static_cast<ColorBytes*>(out)); return;
        case ValueKind::Rect: ReadFloats(v, &static_cast<Rect*>(out)->x, rect, 4, "a rectangle"); return;
        case ValueKind::Enum: ReadEnum(type, out, v); return;
        case ValueKind::List: ReadList(type, out, v, ctx); return;
        // A null reference also goes through bind, as nullptr. bind returning false is what
        // reports an object of the wrong type.
        case ValueKind::Reference:
            if (!type.bind(out, ResolveReference(v, ctx)))
                throw LoadError("reference " + ValueExcerpt(v) + " is not of the field's type");
            return;
        case ValueKind::Asset: ReadAsset(type, out, v, ctx); return;
        case ValueKind::Record: ReadRecord(RecordInfo(*type.type), out, v, ctx); return;
        // eventArg is the kind of argument the event itself supplies; ReadBoundCalls uses it to
        // decide whether a call may leave out "arg".
        case ValueKind::Event: type.setCalls(out, ReadBoundCalls(v, ctx, type.eventArg)); return;
        case ValueKind::Custom: {
            auto it = ValueReaders().find(std::type_index(*type.type));
            if (it == ValueReaders().end())
                throw LoadError(std::string("no reader is registered for ") + type.type->name());
            it->second(v, out, ctx);
            return;
        }
    }
}

void ReadField(const FieldInfo& field, void* object, const Json& v, LoadContext& ctx) {
    // The lambda holds references to this call's parameters, so the writer is valid only until
    // field.store returns and must not be kept. store supplies the address that gets filled.
    auto fill = [&](void* value) { ReadValue(*field.type, value, v, ctx); };
    field.store(object, FieldWriter(fill));
}

// ---------------------------------------------------------------------------
// 3. Records, enumerations, custom readers
// ---------------------------------------------------------------------------

void ReadRecord(const TypeInfo& info, void* object, const Json& v, LoadContext& ctx) {
    // The temporary string behind c_str() lives until the end of the full expression, which covers
    // the building of the message in ThrowKind.
    if (!v.is_object()) ThrowKind(("a " + info.name + " record").c_str(), v);
    // Driven by the keys in the file, not by the type's fields: a field the file leaves out keeps
    // its present value, and an empty object changes nothing. Fields before a failing one stay
    // written.
    for (auto it = v.begin(); it != v.end(); ++it) {
        const FieldInfo* f = info.FindField(it.key());
        if (!f) throw LoadError("unknown field " + Quote(it.key()) + " of " + info.name);
        try {
            ReadField(*f, object, *it, ctx);
        } catch (const LoadError& e) {
            // Puts the field's name in front, so nested records and lists build a path to the bad
            // value, such as "points: [2]: x: expected a number".
            throw LoadError(f->name + ": " + e.what());
        }
    }
}

// Reports failure by returning false, leaving the wording to the caller. An integer only has to
// fit an int and is not looked up in info; a string must be one of its names.
bool ParseEnum(const EnumInfo& info, const Json& v, int& out) {
    if (v.is_number_integer()) return ReadInt(v, out).empty();
    return v.is_string() && info.Find(v.get_ref<const std::string&>(), out);
}

// A second registration for the same type replaces the first. The constant result allows the call
// to initialise a variable, which is how code can run before main.
bool RegisterValueReader(std::type_index type, ValueReader reader) {
    ValueReaders()[type] = reader;
    return true;
}

// ---------------------------------------------------------------------------
// 4. Persistent calls
// ---------------------------------------------------------------------------

namespace {
// The operation's declared kind decides how v is read, not the JSON kind: 1 becomes an int for an
// Int operation and a float for a Float one.
OpArg ReadFixedArg(const Json& v, OpArgKind kind, LoadContext& ctx) {
    switch (kind) {
        case OpArgKind::None: throw LoadError("the operation takes no argument");
        case OpArgKind::Bool:
            if (!v.is_boolean()) ThrowKind("a bool argument", v);
            return v.get<bool>();
        case OpArgKind::Int: return IntOf(v, "an integer argument");
        case OpArgKind::Float: return FloatOf(v, "a number argument");
        case OpArgKind::String:
            if (!v.is_string()) ThrowKind("a string argument", v);
            return v.get<std::string>();
        case OpArgKind::Object: {
            Object* o = ResolveReference(v, ctx);
            // Null is allowed here, unlike for a call's target, and gives an empty Ref.
            return Ref<Object>(o);
        }
    }
    // Each listed kind has returned or thrown by now; this gives the function a result for a value
    // outside the enumeration.
    return std::monostate{};
}
}  // namespace

// Turns an array of call objects into bound calls in file order, which an empty array leaves
// empty. The first bad call throws, so the caller gets the whole list or none of it.
std::vector<BoundCall> ReadBoundCalls(const Json& v, LoadContext& ctx, OpArgKind dynamicKind) {
    if (!v.is_array()) ThrowKind("an array of calls", v);
    std::vector<BoundCall> out;
    for (size_t i = 0; i < v.size(); ++i) {
        const Json& c = v[i];
        std::string where = "call " + std::to_string(i) + ": ";
        try {
            if (!c.is_object()) ThrowKind("a call object", c);
            // Checked before the required keys, so that a misspelling such as "args" is named in
            // the error rather than dropped along with its argument.
            for (auto it = c.begin(); it != c.end(); ++it)
                if (it.key() != "target" && it.key() != "component" && it.key() != "method" && it.key() != "arg")
                    throw LoadError("unknown key " + Quote(it.key()));
            if (!c.contains("target") || !c.contains("component") || !c.contains("method"))
                throw LoadError("a call needs target, component and method");
            Object* target = ResolveReference(c["target"], ctx);
            // ResolveReference lets null through as a valid value, but the lookup below needs an
            // object to search.
            if (!target) throw LoadError("the target is null");
            if (!c["component"].is_string() || !c["method"].is_string())
                throw LoadError("component and method are names");
            const std::string typeName = c["component"].get<std::string>();
            const std::string method = c["method"].get<std::string>();
            const TypeInfo* type = TypeRegistry::Instance().Find(typeName);
            if (!type || !type->isComponent) throw LoadError("unknown component type " + Quote(typeName));
            const OperationInfo* op = type->FindOperation(method);
            if (!op) throw LoadError("unknown operation " + Quote(method) + " of " + typeName);
            // The call goes to the first component of that type on the target object.
            SceneObject* go = dynamic_cast<SceneObject*>(target);
            // A component given as target only serves to reach its scene object; the component
            // that receives the call is chosen by type name below.
            if (!go) go = &static_cast<Component*>(target)->sceneObject();
            Component* comp = nullptr;
            for (auto& owned : go->components()) {
                // typeid on the dereferenced pointer gives the component's dynamic type, not
                // Component. A component whose type is not registered yields null here and is
                // passed over.
                const TypeInfo* t = TypeRegistry::Instance().Find(typeid(*owned));
                if (t && t->Is(*type)) {
                    comp = owned.get();
                    break;
                }
            }
            if (!comp) throw LoadError("object " + Quote(go->name()) + " has no " + typeName);
            BoundCall b;
            b.target = Ref<Object>(comp);
            // Only the pointer is kept, so the call relies on the registry's type information
            // staying in place as long as the call exists.
            b.op = op;
            if (c.contains("arg")) {
                b.fixed = ReadFixedArg(c["arg"], op->arg, ctx);
                // The flag is needed because false, 0 and a null object are all valid fixed
                // arguments and cannot double as "none given".
                b.hasFixed = true;
            } else if (op->arg != OpArgKind::None && op->arg != dynamicKind) {
                throw LoadError("operation " + Quote(method) + " needs an argument");
            }
            out.push_back(b);
        } catch (const LoadError& e) {
            throw LoadError(where + e.what());
        }
    }
    return out;
}

}  // namespace zelto
