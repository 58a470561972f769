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

}  // namespace zelto::assetjson
