/*
 * Gives the JSON asset loaders strict checks whose errors say where in the file the trouble is.
 */
#include "zelto/render/AssetJson.h"

#include "zelto/DataFile.h"
#include "zelto/JsonReader.h"

namespace zelto::assetjson {

Json ReadFile(const std::filesystem::path& file) { return ReadJsonFile(file, "the asset"); }

namespace {
// Resolves every reference and asset to null, so reading plain values needs no scene or asset
// store.
class Plain : public LoadContext {
public:
    Object* Resolve(const std::string&) override { return nullptr; }
    std::shared_ptr<void> LoadAsset(std::type_index, const std::string&) override { return nullptr; }
};
}  // namespace

LoadContext& PlainContext() {
    static Plain plain;
    return plain;
}

// A misspelt key thus stops the load instead of being silently ignored. An empty list allows only
// an empty object.
void CheckKeys(const Json& object, std::initializer_list<const char*> allowed, const std::string& where) {
    if (!object.is_object()) throw LoadError(where + ": expected an object, got " + JsonKindName(object));
    for (auto it = object.begin(); it != object.end(); ++it) {
        bool ok = false;
        for (const char* a : allowed) ok = ok || it.key() == a;
        if (!ok) throw LoadError(where + ": unknown key " + Quote(it.key()));
    }
}

std::string Quote(std::string_view name) { return "'" + JsonReader::Excerpt(name) + "'"; }

std::string TextOr(const Json& object, const char* key, const std::string& fallback, const std::string& where) {
    auto it = object.find(key);
    if (it == object.end()) return fallback;
    // Only an absent key gets the fallback. For where "door" and key "title", a number here throws
    // "door: title: ...".
    return Read<std::string>(*it, (where + ": " + key).c_str());
}

}  // namespace zelto::assetjson
