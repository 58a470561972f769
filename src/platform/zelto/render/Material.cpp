/*
 * Keeps a material's property values in a flat list keyed by the shader's property ids, and loads
 * materials from JSON files. The shader's defaults fill the list first; setters then overwrite an
 * entry or append one, and getters fall back to a neutral value when the id has none. One entry
 * holds a vector, a texture and its offset and scale, and floats, ints and colours are views of
 * that vector. The loader goes through the same setters, but accepts only properties the shader
 * declares.
 */
#include "zelto/render/Material.h"

#include <algorithm>

#include "zelto/AssetStore.h"
#include "zelto/render/AssetJson.h"
#include "zelto/render/Shader.h"
#include "zelto/render/Texture.h"

namespace zelto {

Material::Material(std::shared_ptr<Shader> shader) : mShader(std::move(shader)) {
    // The other methods use mShader without a null check, so an empty shader stands in for a
    // missing one.
    if (!mShader) mShader = std::make_shared<Shader>("", std::vector<ShaderProperty>{});
    ApplyShaderDefaults();
}

void Material::ApplyShaderDefaults() {
    mValues.clear();
    for (const ShaderProperty& p : mShader->properties()) {
        Value v;
        v.id = p.id;
        v.v = p.defaultValue;
        // Other property types leave the texture pointer null.
        if (p.type == ShaderValueType::Texture) v.texture = p.plainDefault;
        mValues.push_back(std::move(v));
    }
}

void Material::SetShader(std::shared_ptr<Shader> shader) {
    // A null shader changes nothing, which keeps mShader non-null.
    if (!shader) return;
    // The values are moved out first because ApplyShaderDefaults clears the list.
    std::vector<Value> old = std::move(mValues);
    mShader = std::move(shader);
    ApplyShaderDefaults();
    // Each old entry replaces the new default or is appended after the declared ones. This
    // includes entries never set by hand, so the old shader's default wins over the new one for a
    // shared id.
    for (Value& o : old) FindOrAdd(o.id) = o;
}

int Material::PropertyId(std::string_view name) {
    // Texture scale-and-offset vectors name their texture.
    return Shader::IdForName(name);
}

bool Material::HasProperty(int id) const {
    // Asks the shader and not mValues, so a value stored for an undeclared id still answers false.
    return mShader->FindPropertyIndex(id) >= 0 || mShader->IsTextureTiling(id);
}

bool Material::HasProperty(std::string_view name) const { return HasProperty(PropertyId(name)); }

// The pointer refers into mValues and is valid only until an entry is added or the list is
// rebuilt.
const Material::Value* Material::Find(int id) const {
    for (const Value& v : mValues)
        if (v.id == id) return &v;
    return nullptr;
}

// Keeps ids unique in the list. The reference must be used at once, since a later append may move
// the entries.
Material::Value& Material::FindOrAdd(int id) {
    for (Value& v : mValues)
        if (v.id == id) return v;
    Value v;
    v.id = id;
    mValues.push_back(std::move(v));
    return mValues.back();
}

float Material::GetFloat(int id) const {
    const Value* v = Find(id);
    return v ? v->v.x : 0.0f;
}
// Writes only x; the other three components keep what an earlier SetVector or SetColor left there.
void Material::SetFloat(int id, float value) { FindOrAdd(id).v.x = value; }

int Material::GetInt(int id) const { return static_cast<int>(GetFloat(id)); }
void Material::SetInt(int id, int value) { SetFloat(id, float(value)); }

Vector4 Material::GetVector(int id) const {
    const Value* v = Find(id);
    return v ? v->v : Vector4{};
}
void Material::SetVector(int id, Vector4 value) { FindOrAdd(id).v = value; }

Color Material::GetColor(int id) const {
    Vector4 v = GetVector(id);
    return {v.x, v.y, v.z, v.w};
}
void Material::SetColor(int id, Color c) { SetVector(id, {c.r, c.g, c.b, c.a}); }

// Null means either no entry for the id or an entry without a texture.
std::shared_ptr<Texture> Material::GetTexture(int id) const {
    const Value* v = Find(id);
    return v ? v->texture : nullptr;
}
void Material::SetTexture(int id, std::shared_ptr<Texture> value) { FindOrAdd(id).texture = std::move(value); }

Vector2 Material::GetTextureShift(int id) const {
    const Value* v = Find(id);
    return v ? v->offset : Vector2{0, 0};
}
void Material::SetTextureShift(int id, Vector2 value) { FindOrAdd(id).offset = value; }
Vector2 Material::GetTextureTiling(int id) const {
    const Value* v = Find(id);
    // The fallback equals the default in Value, so a missing entry and an untouched one both read
    // as a scale of 1.
    return v ? v->scale : Vector2{1, 1};
}
void Material::SetTextureTiling(int id, Vector2 value) { FindOrAdd(id).scale = value; }

void Material::AddKeyword(std::string_view keyword) {
    // Keywords stay unique and in the order they were added.
    if (!KeywordOn(keyword)) mKeywords.emplace_back(keyword);
}
void Material::RemoveKeyword(std::string_view keyword) {
    std::erase_if(mKeywords, [&](const std::string& k) { return k == keyword; });
}
bool Material::KeywordOn(std::string_view keyword) const {
    return std::find(mKeywords.begin(), mKeywords.end(), keyword) != mKeywords.end();
}

// Zero counts as a set queue; only -1 defers to the shader.
int Material::drawQueue() const { return mDrawQueue >= 0 ? mDrawQueue : mShader->drawQueue(); }

void Material::CopyValuesFrom(const Material& other) {
    // Values merge: ids that only this material has are kept, while keywords and queue are
    // replaced outright. Shader, name and asset flags stay as they are.
    for (const Value& o : other.mValues) FindOrAdd(o.id) = o;
    mKeywords = other.mKeywords;
    mDrawQueue = other.mDrawQueue;
}

namespace {

std::shared_ptr<Material> LoadMaterialFile(AssetStore& store, const std::filesystem::path& file,
                                           const std::string& name) {
    Json j = assetjson::ReadFile(file);
    assetjson::CheckKeys(j, {"shader", "drawQueue", "keywords", "properties"}, "material");
    std::string shaderName = j.contains("shader") ? assetjson::Read<std::string>(j["shader"], "shader") : "Shaded";
    // The shader must be found before the properties are read, because its declared types decide
    // how each JSON value is parsed.
    auto shader = Shader::Find(store, shaderName);
    if (!shader) throw LoadError("shader: unknown shader " + assetjson::Quote(shaderName));
    auto m = std::make_shared<Material>(shader);
    m->name = name;
    if (j.contains("drawQueue")) m->SetDrawQueue(assetjson::Read<int>(j["drawQueue"], "drawQueue"));
    if (j.contains("keywords"))
        for (const std::string& k : assetjson::Read<std::vector<std::string>>(j["keywords"], "keywords"))
            m->AddKeyword(k);
    if (j.contains("properties")) {
        const Json& props = j["properties"];
        if (!props.is_object()) throw LoadError("properties: expected an object");
        for (auto it = props.begin(); it != props.end(); ++it) {
            const std::string& pn = it.key();
            std::string where = "properties: " + assetjson::Quote(pn);
            int index = shader->FindPropertyIndex(pn);
            // Stricter than the setters, which would store an undeclared property as an extra
            // entry.
            if (index < 0)
                throw LoadError(where + ": shader " + assetjson::Quote(shaderName) + " has no such property");
            const ShaderProperty& sp = shader->properties()[index];
            const Json& v = it.value();
            switch (sp.type) {
                case ShaderValueType::Float: m->SetFloat(sp.id, assetjson::Read<float>(v, where.c_str())); break;
                case ShaderValueType::Int: m->SetInt(sp.id, assetjson::Read<int>(v, where.c_str())); break;
                case ShaderValueType::Vector: m->SetVector(sp.id, assetjson::Read<Vector4>(v, where.c_str())); break;
                case ShaderValueType::Color: m->SetColor(sp.id, assetjson::Read<Color>(v, where.c_str())); break;
                case ShaderValueType::Texture: {
                    // A bare string is shorthand: "Grid" is read as {"texture": "Grid"}.
                    Json t = v.is_string() ? Json{{"texture", v}} : v;
                    assetjson::CheckKeys(t, {"texture", "offset", "scale"}, where);
                    // A null or absent texture leaves the shader's default in place, while offset
                    // and scale below still apply.
                    if (t.contains("texture") && !t["texture"].is_null()) {
                        std::string tn = assetjson::Read<std::string>(t["texture"], (where + ": texture").c_str());
                        // A built-in texture takes precedence over a texture asset of the same
                        // name.
                        std::shared_ptr<Texture> tex = store.Builtin<PixelTexture>(tn);
                        if (!tex) tex = store.Load<PixelTexture>(tn);
                        if (!tex) throw LoadError(where + ": texture: unknown texture " + assetjson::Quote(tn));
                        m->SetTexture(sp.id, tex);
                    }
                    if (t.contains("offset"))
                        m->SetTextureShift(sp.id, assetjson::Read<Vector2>(t["offset"], (where + ": offset").c_str()));
                    if (t.contains("scale"))
                        m->SetTextureTiling(sp.id, assetjson::Read<Vector2>(t["scale"], (where + ": scale").c_str()));
                    break;
                }
            }
        }
    }
    return m;
}

}  // namespace

ZELTO_ASSET_LOADER(Material, "materials", ".json", LoadMaterialFile);

}  // namespace zelto
