#pragma once
// Helpers shared by the JSON asset loaders of rendering data and animator
// controllers. Reading throws LoadError with a message that names the place.

#include <filesystem>
#include <string>

#include "zelto/FieldReader.h"

namespace zelto::assetjson {

// Parses a whole file; a syntax error names the file.
Json ReadFile(const std::filesystem::path& file);

// A context for plain values (no references or assets).
LoadContext& PlainContext();

template <class T>
T Read(const Json& v, const char* what) {
    T out{};
    try {
        ReadValue(v, out, PlainContext());
    } catch (const LoadError& e) {
        throw LoadError(std::string(what) + ": " + e.what());
    }
    return out;
}

// Throws when an object has a key not in the list.
void CheckKeys(const Json& object, std::initializer_list<const char*> allowed, const std::string& where);

// A name from the file for messages, quoted and cut short: "'Name'".
std::string Quote(std::string_view name);

// The text under `key` of an object, or `fallback` when the key is absent;
// throws "WHERE: KEY: ..." for anything but a text.
std::string TextOr(const Json& object, const char* key, const std::string& fallback, const std::string& where);

}  // namespace zelto::assetjson
