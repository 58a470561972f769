#pragma once
// Reading field values from JSON: the loaders' side of the type registry,
// for scene files and templates, asset files, device profiles and animator
// controllers. Declaring a component (zelto/TypeRegistry.h) needs none of it.
//
// Every reader throws LoadError with what is wrong; the loaders add the
// file, the object and the field.

#include <nlohmann/json.hpp>
#include <string>
#include <typeindex>
#include <vector>

#include "zelto/TypeRegistry.h"

namespace zelto {

using Json = nlohmann::json;

// "an integer", "an object"... for messages.
std::string JsonKindName(const Json& v);
[[noreturn]] void ThrowKind(const char* expected, const Json& v);
// Vectors, colours and rectangles: arrays of numbers, or objects by component name.
void ReadFloats(const Json& v, float* out, const char* const* names, int count, const char* what);
// A reference by file id ("id" or {"ref": "id"}); null for JSON null.
Object* ResolveReference(const Json& v, LoadContext& ctx);

// Reads `v` into the value at `out`, which is of `type`.
void ReadValue(const ValueType& type, void* out, const Json& v, LoadContext& ctx);
template <class T>
void ReadValue(const Json& v, T& out, LoadContext& ctx) {
    ReadValue(ValueTypeOf<T>(), &out, v, ctx);
}
// Reads a field of `object`.
void ReadField(const FieldInfo& field, void* object, const Json& v, LoadContext& ctx);
// A record's fields from an object of field names; an unknown name is an error.
void ReadRecord(const TypeInfo& info, void* object, const Json& v, LoadContext& ctx);
// An enumeration's value by name, or by number.
bool ParseEnum(const EnumInfo& info, const Json& v, int& out);
// Editor-bound events: a list of persistent calls
//   [{"target": "id", "component": "Type", "method": "Name", "arg": value?}, ...]
std::vector<BoundCall> ReadBoundCalls(const Json& v, LoadContext& ctx, OpArgKind dynamicKind);

// The reader of a type declared with ZELTO_DECLARE_VALUE.
using ValueReader = void (*)(const Json& v, void* out, LoadContext& ctx);
bool RegisterValueReader(std::type_index type, ValueReader reader);

}  // namespace zelto

// Registers, in a source file, the reader of a type declared with
// ZELTO_DECLARE_VALUE: `ReadFn(const Json&, Type&, LoadContext&)`.
#define ZELTO_VALUE_READER(Type, ReadFn)                                                            \
    [[maybe_unused]] static const bool ZELTO_CONCAT(zeltoReader_, __LINE__) =                      \
        ::zelto::RegisterValueReader(typeid(Type), [](const ::zelto::Json& v, void* out,           \
                                                      ::zelto::LoadContext& ctx) {                 \
            ReadFn(v, *static_cast<Type*>(out), ctx);                                               \
        })
