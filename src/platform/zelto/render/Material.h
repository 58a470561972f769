#pragma once
// Materials: a shader and values for its properties, keywords and a render
// queue. Material assets live in assets/materials/NAME.json:
//
//   {"shader": "Shaded", "drawQueue": -1, "keywords": ["_ALPHABLEND_ON"],
//    "properties": {"_Color": [1, 0, 0, 1], "_Shine": 0.2,
//                   "_BaseTexture": {"texture": "Grid", "offset": [0, 0], "scale": [1, 1]}}}
//
// Values of properties the shader does not declare are kept too, so a later shader
// that declares them finds them; HasProperty answers for the shader's own
// declarations only.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "zelto/Math.h"

namespace zelto {

class Shader;
class Texture;

// Asset flags; a material made at run time may be marked never to be saved.
enum class AssetFlags : uint32_t {
    None = 0,
    NeverSave = 1,
};
constexpr AssetFlags operator|(AssetFlags a, AssetFlags b) { return AssetFlags(uint32_t(a) | uint32_t(b)); }
constexpr AssetFlags operator&(AssetFlags a, AssetFlags b) { return AssetFlags(uint32_t(a) & uint32_t(b)); }

class Material {
public:
    // Texture properties start with the shader's defaults; without a shader the
    // material gets an empty one that declares nothing.
    explicit Material(std::shared_ptr<Shader> shader);
    // A copy: same shader, values, keywords and queue; the name is copied too.
    Material(const Material& other) = default;
    Material& operator=(const Material& other) = default;

    std::string name;
    AssetFlags assetFlags = AssetFlags::None;
    bool neverSave() const { return (uint32_t(assetFlags) & uint32_t(AssetFlags::NeverSave)) != 0; }

    const std::shared_ptr<Shader>& shader() const { return mShader; }
    // Keeps the values of properties the new shader also declares.
    void SetShader(std::shared_ptr<Shader> shader);

    // Declared by the shader (texture properties also answer for NAME_TS).
    bool HasProperty(std::string_view name) const;
    bool HasProperty(int id) const;

    float GetFloat(std::string_view name) const { return GetFloat(PropertyId(name)); }
    float GetFloat(int id) const;
    void SetFloat(std::string_view name, float value) { SetFloat(PropertyId(name), value); }
    void SetFloat(int id, float value);

    int GetInt(std::string_view name) const { return GetInt(PropertyId(name)); }
    int GetInt(int id) const;
    void SetInt(std::string_view name, int value) { SetInt(PropertyId(name), value); }
    void SetInt(int id, int value);

    Vector4 GetVector(std::string_view name) const { return GetVector(PropertyId(name)); }
    Vector4 GetVector(int id) const;
    void SetVector(std::string_view name, Vector4 value) { SetVector(PropertyId(name), value); }
    void SetVector(int id, Vector4 value);

    Color GetColor(std::string_view name) const { return GetColor(PropertyId(name)); }
    Color GetColor(int id) const;
    void SetColor(std::string_view name, Color value) { SetColor(PropertyId(name), value); }
    void SetColor(int id, Color value);

    std::shared_ptr<Texture> GetTexture(std::string_view name) const { return GetTexture(PropertyId(name)); }
    std::shared_ptr<Texture> GetTexture(int id) const;
    void SetTexture(std::string_view name, std::shared_ptr<Texture> value) { SetTexture(PropertyId(name), value); }
    void SetTexture(int id, std::shared_ptr<Texture> value);

    Vector2 GetTextureShift(std::string_view name) const { return GetTextureShift(PropertyId(name)); }
    Vector2 GetTextureShift(int id) const;
    void SetTextureShift(std::string_view name, Vector2 value) { SetTextureShift(PropertyId(name), value); }
    void SetTextureShift(int id, Vector2 value);
    Vector2 GetTextureTiling(std::string_view name) const { return GetTextureTiling(PropertyId(name)); }
    Vector2 GetTextureTiling(int id) const;
    void SetTextureTiling(std::string_view name, Vector2 value) { SetTextureTiling(PropertyId(name), value); }
    void SetTextureTiling(int id, Vector2 value);

    // Shorthands for the colour ("_Color") and the base texture ("_BaseTexture").
    Color color() const { return GetColor("_Color"); }
    void SetColor(Color c) { SetColor("_Color", c); }
    std::shared_ptr<Texture> baseTexture() const { return GetTexture("_BaseTexture"); }
    void SetBaseTexture(std::shared_ptr<Texture> t) { SetTexture("_BaseTexture", std::move(t)); }
    Vector2 baseTextureShift() const { return GetTextureShift("_BaseTexture"); }
    void SetBaseTextureShift(Vector2 o) { SetTextureShift("_BaseTexture", o); }

    void AddKeyword(std::string_view keyword);
    void RemoveKeyword(std::string_view keyword);
    bool KeywordOn(std::string_view keyword) const;
    const std::vector<std::string>& keywordsOn() const { return mKeywords; }

    // The effective queue: the shader's own while none is set (-1).
    int drawQueue() const;
    void SetDrawQueue(int queue) { mDrawQueue = queue < -1 ? -1 : queue; }
    int rawDrawQueue() const { return mDrawQueue; }

    // Copies the values of another material (same shader or not).
    void CopyValuesFrom(const Material& other);

private:
    struct Value {
        int id = 0;
        Vector4 v;
        std::shared_ptr<Texture> texture;
        Vector2 offset{0, 0};
        Vector2 scale{1, 1};
    };
    static int PropertyId(std::string_view name);
    const Value* Find(int id) const;
    Value& FindOrAdd(int id);
    void ApplyShaderDefaults();

    std::shared_ptr<Shader> mShader;
    std::vector<Value> mValues;  // the shader's properties first, in declaration order, then extras
    std::vector<std::string> mKeywords;
    int mDrawQueue = -1;
};

}  // namespace zelto
