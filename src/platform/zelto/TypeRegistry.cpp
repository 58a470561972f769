/*
 * Holds the lookups behind type registration, which scene loading and cloning rely on.
 * Registration enters filled TypeInfo entries into two maps, by name and by C++ type, while
 * enumerations are stored by type with a second map from name to type. Searches for a field or
 * operation walk from an entry up through its registered bases, and record copying runs the copier
 * of each field that walk yields.
 */
#include "zelto/TypeRegistry.h"

#include <cstdio>
#include <cstdlib>

namespace zelto {

// ---------------------------------------------------------------------------
// TypeInfo, EnumInfo
// ---------------------------------------------------------------------------

const FieldInfo* TypeInfo::FindField(std::string_view n) const {
    // The type's own fields come first, so a field declared again under a base's name hides the
    // base's.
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

bool TypeInfo::Is(const TypeInfo& other) const {
    // Comparing addresses is enough because TypeInfoOf gives each C++ type a single entry.
    for (const TypeInfo* t = this; t; t = t->base())
        if (t == &other) return true;
    return false;
}

bool EnumInfo::Find(std::string_view valueName, int& out) const {
    for (auto& [n, value] : values)
        if (n == valueName) {
            out = value;
            return true;
        }
    return false;
}

std::string EnumInfo::NameOf(int value) const {
    // When two names share a value, the first listed wins. An unlisted 7 comes back as "7".
    for (auto& [n, v] : values)
        if (v == value) return n;
    return std::to_string(value);
}

// ---------------------------------------------------------------------------
// TypeRegistry
// ---------------------------------------------------------------------------

TypeRegistry& TypeRegistry::Instance() {
    // Built on first use, so registrations running during static initialization find it ready
    // whatever the order of source files.
    static TypeRegistry registry;
    return registry;
}

void TypeRegistry::Add(TypeInfo& info) {
    if (mByName.count(info.name)) {
        std::fprintf(stderr, "type '%s' is registered twice\n", info.name.c_str());
        std::abort();  // a build fault, caught by any test run
    }
    // Both maps keep the entry's address, not a copy, so it must outlive its use here.
    mByType[info.type] = &info;
    mByName[info.name] = &info;
}

void TypeRegistry::AddEnum(std::type_index type, EnumInfo info) {
    // The name has to be read before the next line moves `info` away.
    mEnumNames.emplace(info.name, type);
    mEnums.emplace(type, std::move(info));
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
    auto it = mByName.find(std::string(name));
    return it == mByName.end() ? nullptr : it->second;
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
    // Records are included too, and the hash map gives no fixed order.
    for (auto& [n, t] : mByName) out.push_back(t);
    return out;
}

std::string_view TypeRegistry::NameOf(const Component& c) {
    const TypeInfo* t = Instance().Find(typeid(c));
    return t ? std::string_view(t->name) : std::string_view{};
}

Component* TypeRegistry::Attach(SceneObject& go, const TypeInfo& info) {
    // Records, abstract types and types without a default constructor have no factory.
    if (!info.create) return nullptr;
    return go.Attach(info.create(), info.steps);
}

// ---------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------

const TypeInfo& RecordInfo(const std::type_info& type) {
    const TypeInfo* info = TypeRegistry::Instance().Find(std::type_index(type));
    if (!info) throw LoadError(std::string("record type ") + type.name() + " is not registered");
    return *info;
}

void CopyRecord(const TypeInfo& info, const void* from, void* to, const CloneContext& ctx) {
    // Base copiers cast these same addresses to the base type, so a registered base must sit at
    // the object's start.
    info.ForEachField([&](const FieldInfo& f) { f.copy(from, to, ctx); });
}

}  // namespace zelto
