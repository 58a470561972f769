#include "zelto/render/AssetJson.h"

#include <fstream>
#include <sstream>

namespace zelto::assetjson {

Json ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) throw LoadError("cannot open " + file.string());
    std::stringstream ss;
    ss << in.rdbuf();
    try {
        return Json::parse(ss.str());
    } catch (const Json::parse_error& e) {
        throw LoadError(std::string("not valid JSON: ") + e.what());
    }
}

namespace {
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

void CheckKeys(const Json& object, std::initializer_list<const char*> allowed, const std::string& where) {
    if (!object.is_object()) throw LoadError(where + ": expected an object, got " + JsonKindName(object));
    for (auto it = object.begin(); it != object.end(); ++it) {
        bool ok = false;
        for (const char* a : allowed) ok = ok || it.key() == a;
        if (!ok) throw LoadError(where + ": unknown key '" + it.key() + "'");
    }
}

}  // namespace zelto::assetjson
