#include "zelto/render/Shader.h"

#include <algorithm>
#include <unordered_map>

#include "zelto/AssetStore.h"
#include "zelto/render/AssetJson.h"

namespace zelto {

Shader::Shader(std::string name, std::vector<ShaderProperty> properties, std::vector<std::string> keywords,
               int drawQueue)
    : mName(std::move(name)), mProperties(std::move(properties)), mKeywords(std::move(keywords)),
      mDrawQueue(drawQueue) {
    for (auto& p : mProperties) p.id = IdForName(p.name);
}

int Shader::FindPropertyIndex(int id) const {
    for (size_t i = 0; i < mProperties.size(); ++i)
        if (mProperties[i].id == id) return static_cast<int>(i);
    return -1;
}

bool Shader::HasKeyword(std::string_view keyword) const {
    return std::find(mKeywords.begin(), mKeywords.end(), keyword) != mKeywords.end();
}

namespace {
struct StringHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
};
struct PropertyNames {
    // Transparent lookup: per-frame writes by name must not allocate.
    std::unordered_map<std::string, int, StringHash, std::equal_to<>> ids;
    std::vector<std::string> names{""};
};
PropertyNames& Names() {
    static PropertyNames n;
    return n;
}

std::unordered_map<std::string, std::shared_ptr<Shader>>& Builtins();

ShaderProperty Prop(const char* name, ShaderValueType type, Vector4 def = {}, const char* tex = "") {
    return ShaderProperty{name, 0, type, def, tex};
}

void AddDefaults(std::unordered_map<std::string, std::shared_ptr<Shader>>& map) {
    using T = ShaderValueType;
    auto add = [&](std::shared_ptr<Shader> s) { map[s->name()] = std::move(s); };
    const Vector4 white{1, 1, 1, 1};
    add(std::make_shared<Shader>("Unlit/Color", std::vector{Prop("_Color", T::Color, white)}));
    // A textured surface drawn blended (the navigation line).
    add(std::make_shared<Shader>(
        "Textured/Blended", std::vector{Prop("_BaseTexture", T::Texture, {}, "white")}, std::vector<std::string>{},
        Shader::BLENDED_QUEUE));
    // A lit surface that can be switched between opaque and blended (the chair, faded objects).
    add(std::make_shared<Shader>(
        "Shaded",
        std::vector{Prop("_Color", T::Color, white), Prop("_BaseTexture", T::Texture, {}, "white"),
                    Prop("_Shine", T::Float, {0.5f}), Prop("_BlendMode", T::Float, {0}),
                    Prop("_SrcBlend", T::Float, {1}), Prop("_DstBlend", T::Float, {0}), Prop("_ZWrite", T::Float, {1})},
        std::vector<std::string>{"_ALPHATEST_ON", "_ALPHABLEND_ON", "_ALPHAPREMULTIPLY_ON"}));
    // Canvas graphics: the plain one every graphic gets, and one with a scrolling detail texture.
    add(std::make_shared<Shader>(
        "Canvas/Plain", std::vector{Prop("_BaseTexture", T::Texture, {}, "white"), Prop("_Color", T::Color, white)},
        std::vector<std::string>{}, Shader::BLENDED_QUEUE));
    add(std::make_shared<Shader>(
        "Canvas/Detail",
        std::vector{Prop("_BaseTexture", T::Texture, {}, "white"), Prop("_Color", T::Color, white),
                    Prop("_DetailTex", T::Texture, {}, "white"), Prop("_DetailMix", T::Float, {0.2f})},
        std::vector<std::string>{}, Shader::BLENDED_QUEUE));
}

std::unordered_map<std::string, std::shared_ptr<Shader>>& Builtins() {
    static std::unordered_map<std::string, std::shared_ptr<Shader>> map = [] {
        std::unordered_map<std::string, std::shared_ptr<Shader>> m;
        AddDefaults(m);
        return m;
    }();
    return map;
}

ShaderValueType ParseType(const std::string& s, const std::string& where) {
    if (s == "Float") return ShaderValueType::Float;
    if (s == "Int") return ShaderValueType::Int;
    if (s == "Vector") return ShaderValueType::Vector;
    if (s == "Color") return ShaderValueType::Color;
    if (s == "Texture") return ShaderValueType::Texture;
    throw LoadError(where + ": unknown property type '" + s + "'");
}

std::shared_ptr<Shader> LoadShaderFile(const std::filesystem::path& file, const std::string& name) {
    Json j = assetjson::ReadFile(file);
    assetjson::CheckKeys(j, {"name", "drawQueue", "properties", "keywords"}, "shader");
    std::vector<ShaderProperty> props;
    if (j.contains("properties")) {
        if (!j["properties"].is_array()) throw LoadError("properties: expected an array");
        for (const Json& p : j["properties"]) {
            assetjson::CheckKeys(p, {"name", "type", "default"}, "property");
            if (!p.contains("name") || !p["name"].is_string()) throw LoadError("property without a name");
            std::string pname = p["name"].get<std::string>();
            std::string where = "property " + pname;
            ShaderProperty sp;
            sp.name = pname;
            sp.type = ParseType(p.value("type", std::string("Float")), where);
            if (p.contains("default")) {
                const Json& d = p["default"];
                switch (sp.type) {
                    case ShaderValueType::Float: sp.defaultValue.x = assetjson::Read<float>(d, where.c_str()); break;
                    case ShaderValueType::Int: sp.defaultValue.x = float(assetjson::Read<int>(d, where.c_str())); break;
                    case ShaderValueType::Vector: sp.defaultValue = assetjson::Read<Vector4>(d, where.c_str()); break;
                    case ShaderValueType::Color: {
                        Color c = assetjson::Read<Color>(d, where.c_str());
                        sp.defaultValue = {c.r, c.g, c.b, c.a};
                        break;
                    }
                    case ShaderValueType::Texture: sp.defaultTexture = assetjson::Read<std::string>(d, where.c_str()); break;
                }
            } else if (sp.type == ShaderValueType::Color) {
                sp.defaultValue = {1, 1, 1, 1};
            }
            props.push_back(std::move(sp));
        }
    }
    std::vector<std::string> keywords;
    if (j.contains("keywords")) keywords = assetjson::Read<std::vector<std::string>>(j["keywords"], "keywords");
    int queue = j.contains("drawQueue") ? assetjson::Read<int>(j["drawQueue"], "drawQueue") : Shader::OPAQUE_QUEUE;
    std::string shaderName = j.contains("name") ? assetjson::Read<std::string>(j["name"], "name") : name;
    return std::make_shared<Shader>(shaderName, std::move(props), std::move(keywords), queue);
}

}  // namespace

ZELTO_ASSET_LOADER(Shader, "shaders", ".json", LoadShaderFile);

int Shader::IdForName(std::string_view name) {
    auto& n = Names();
    auto it = n.ids.find(name);
    if (it != n.ids.end()) return it->second;
    int id = static_cast<int>(n.names.size());
    n.names.emplace_back(name);
    n.ids.emplace(std::string(name), id);
    return id;
}

const std::string& Shader::NameForId(int id) {
    auto& n = Names();
    return id > 0 && id < int(n.names.size()) ? n.names[id] : n.names[0];
}

std::shared_ptr<Shader> Shader::Find(const std::string& name) {
    auto& b = Builtins();
    if (auto it = b.find(name); it != b.end()) return it->second;
    return AssetStore::Instance().Load<Shader>(name);
}

void Shader::AddBuiltin(std::shared_ptr<Shader> shader) { Builtins()[shader->name()] = std::move(shader); }

}  // namespace zelto
