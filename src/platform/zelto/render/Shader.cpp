/*
 * Turns shader descriptions, from the built-in table or from JSON, into Shader objects whose
 * properties are looked up by hashed name. Both sources build a property list, pass it through
 * WithPlainDefaults to attach the store's plain textures, and hand it to the constructor, which
 * fills in the ids. Find then serves a shader by name from the store. Plain textures are fetched
 * while a shader is being built, so the store must be able to supply them at that point.
 */
#include "zelto/render/Shader.h"

#include <algorithm>
#include <unordered_map>

#include "zelto/AssetStore.h"
#include "zelto/render/AssetJson.h"
#include "zelto/render/Texture.h"

namespace zelto {

Shader::Shader(std::string name, std::vector<ShaderProperty> properties, std::vector<std::string> keywords,
               int drawQueue)
    : mName(std::move(name)), mProperties(std::move(properties)), mKeywords(std::move(keywords)),
      mDrawQueue(drawQueue) {
    // Ids are derived here from the names, so whatever the caller left in id is overwritten. A
    // texture "_BaseTexture" also gets the id of "_BaseTexture_TS"; other types keep the tilingId
    // they came with, which is 0 from both sources below.
    for (auto& p : mProperties) {
        p.id = IdForName(p.name);
        if (p.type == ShaderValueType::Texture) p.tilingId = IdForName(p.name + "_TS");
    }
}

bool Shader::IsTextureTiling(int id) const {
    // The test against 0 keeps properties without a tiling vector from matching when id itself is
    // 0.
    for (const auto& p : mProperties)
        if (p.tilingId != 0 && p.tilingId == id) return true;
    return false;
}

int Shader::FindPropertyIndex(int id) const {
    // A linear search over ids; if two properties share an id, the first declared one is found.
    for (size_t i = 0; i < mProperties.size(); ++i)
        if (mProperties[i].id == id) return static_cast<int>(i);
    return -1;
}

bool Shader::HasKeyword(std::string_view keyword) const {
    return std::find(mKeywords.begin(), mKeywords.end(), keyword) != mKeywords.end();
}

namespace {
ShaderProperty Prop(const char* name, ShaderValueType type, Vector4 def = {}, const char* tex = "") {
    // The values follow the field order of ShaderProperty. Both ids are left at 0 for the
    // constructor to fill, and plainDefault for WithPlainDefaults.
    return ShaderProperty{name, 0, 0, type, def, tex, nullptr};
}

// Texture defaults that name a plain texture share the store's own.
std::vector<ShaderProperty> WithPlainDefaults(AssetStore& store, std::vector<ShaderProperty> props) {
    for (ShaderProperty& p : props)
        if (p.type == ShaderValueType::Texture && !p.defaultTexture.empty())
            p.plainDefault = store.Builtin<PixelTexture>(p.defaultTexture);
    return props;
}

void AddBuiltinShaders(AssetStore& store) {
    using T = ShaderValueType;
    auto add = [&](std::string name, std::vector<ShaderProperty> props, std::vector<std::string> keywords = {},
                   int queue = Shader::OPAQUE_QUEUE) {
        // The name is copied into the shader here because the next line still needs it as the
        // store's key.
        auto s = std::make_shared<Shader>(name, WithPlainDefaults(store, std::move(props)), std::move(keywords), queue);
        store.AddBuiltin<Shader>(name, std::move(s));
    };
    const Vector4 white{1, 1, 1, 1};
    add("Unlit/Color", {Prop("_Color", T::Color, white)});
    // A textured surface drawn blended (the navigation line).
    add("Textured/Blended", {Prop("_BaseTexture", T::Texture, {}, "white")}, {}, Shader::BLENDED_QUEUE);
    // A lit surface that can be switched between opaque and blended (the chair, faded objects).
    add("Shaded",
        {Prop("_Color", T::Color, white), Prop("_BaseTexture", T::Texture, {}, "white"),
         Prop("_Shine", T::Float, {0.5f}), Prop("_BlendMode", T::Float, {0}), Prop("_SrcBlend", T::Float, {1}),
         Prop("_DstBlend", T::Float, {0}), Prop("_ZWrite", T::Float, {1})},
        {"_ALPHATEST_ON", "_ALPHABLEND_ON", "_ALPHAPREMULTIPLY_ON"});
    // Canvas graphics: the plain one every graphic gets, and one with a scrolling detail texture.
    add("Canvas/Plain", {Prop("_BaseTexture", T::Texture, {}, "white"), Prop("_Color", T::Color, white)}, {},
        Shader::BLENDED_QUEUE);
    // Both textures start white, and the detail's share starts at 0.2 in the x of its default
    // value.
    add("Canvas/Detail",
        {Prop("_BaseTexture", T::Texture, {}, "white"), Prop("_Color", T::Color, white),
         Prop("_DetailTex", T::Texture, {}, "white"), Prop("_DetailMix", T::Float, {0.2f})},
        {}, Shader::BLENDED_QUEUE);
}

// Type names are matched exactly, including case. The where text leads the error message, so a bad
// file reports which property is wrong.
ShaderValueType ParseType(const std::string& s, const std::string& where) {
    if (s == "Float") return ShaderValueType::Float;
    if (s == "Int") return ShaderValueType::Int;
    if (s == "Vector") return ShaderValueType::Vector;
    if (s == "Color") return ShaderValueType::Color;
    if (s == "Texture") return ShaderValueType::Texture;
    throw LoadError(where + ": type: unknown property type " + assetjson::Quote(s));
}

std::shared_ptr<Shader> LoadShaderFile(AssetStore& store, const std::filesystem::path& file, const std::string& name) {
    Json j = assetjson::ReadFile(file);
    // The allowed keys are listed here and again for each property below; a new key must be added
    // to its list as well as read.
    assetjson::CheckKeys(j, {"name", "drawQueue", "properties", "keywords"}, "shader");
    std::vector<ShaderProperty> props;
    if (j.contains("properties")) {
        if (!j["properties"].is_array()) throw LoadError("properties: expected an array");
        for (const Json& p : j["properties"]) {
            assetjson::CheckKeys(p, {"name", "type", "default"}, "properties: a property");
            if (!p.contains("name") || !p["name"].is_string())
                throw LoadError("properties: a property without a \"name\" text");
            std::string pname = p["name"].get<std::string>();
            std::string where = "properties: " + assetjson::Quote(pname);
            ShaderProperty sp;
            sp.name = pname;
            // A property without a type is a Float, so {"name": "_Alpha"} alone is a valid
            // declaration.
            sp.type = ParseType(assetjson::TextOr(p, "type", "Float", where), where);
            if (p.contains("default")) {
                const Json& d = p["default"];
                const std::string dwhere = where + ": default";
                // The type must be known before the default is read, since it decides both the
                // expected JSON form and where the value goes: numbers in x, colours in all four
                // parts, texture names in defaultTexture.
                switch (sp.type) {
                    case ShaderValueType::Float: sp.defaultValue.x = assetjson::Read<float>(d, dwhere.c_str()); break;
                    // Stored as a float, which holds every whole number exactly up to 16777216.
                    case ShaderValueType::Int: sp.defaultValue.x = float(assetjson::Read<int>(d, dwhere.c_str())); break;
                    case ShaderValueType::Vector: sp.defaultValue = assetjson::Read<Vector4>(d, dwhere.c_str()); break;
                    case ShaderValueType::Color: {
                        Color c = assetjson::Read<Color>(d, dwhere.c_str());
                        sp.defaultValue = {c.r, c.g, c.b, c.a};
                        break;
                    }
                    case ShaderValueType::Texture: sp.defaultTexture = assetjson::Read<std::string>(d, dwhere.c_str()); break;
                }
            } else if (sp.type == ShaderValueType::Color) {
                // A colour without a default is opaque white, as in the built-in shaders; the
                // other types keep the initial value from ShaderProperty.
                sp.defaultValue = {1, 1, 1, 1};
            }
            props.push_back(std::move(sp));
        }
    }
    std::vector<std::string> keywords;
    if (j.contains("keywords")) keywords = assetjson::Read<std::vector<std::string>>(j["keywords"], "keywords");
    int queue = j.contains("drawQueue") ? assetjson::Read<int>(j["drawQueue"], "drawQueue") : Shader::OPAQUE_QUEUE;
    // The name in the file wins over the asset's name, so name() can differ from the name the
    // shader was loaded by.
    std::string shaderName = j.contains("name") ? assetjson::Read<std::string>(j["name"], "name") : name;
    return std::make_shared<Shader>(shaderName, WithPlainDefaults(store, std::move(props)), std::move(keywords), queue);
}

}  // namespace

ZELTO_ASSET_LOADER(Shader, "shaders", ".json", LoadShaderFile);
ZELTO_BUILTIN_ASSETS(Shader, AddBuiltinShaders);

int Shader::IdForName(std::string_view name) {
    // 32-bit FNV-1a; 0 is kept for "no property".
    uint32_t h = 2166136261u;
    // Reading bytes as unsigned keeps the hash the same whether or not plain char is signed; a
    // sign-extended byte above 127 would change the upper bits too.
    for (unsigned char c : name) {
        h ^= c;
        h *= 16777619u;
    }
    // The upper half of the hash range becomes negative: "a" hashes to 3826002220 and gives the id
    // -468965076. Compare ids for equality and don't take a negative one for a failure.
    return h == 0 ? 1 : static_cast<int>(h);
}

std::shared_ptr<Shader> Shader::Find(AssetStore& store, const std::string& name) {
    // Built-ins are asked first, so a shader file with the same name as a built-in is not reached
    // through Find.
    if (auto builtin = store.Builtin<Shader>(name)) return builtin;
    return store.Load<Shader>(name);
}

}  // namespace zelto
