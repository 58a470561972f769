#pragma once
// Materials: a shader and values for its properties, keywords and a render
// queue. Material assets live in assets/materials/NAME.json:
//
//   {"shader": "Standard", "renderQueue": -1, "keywords": ["_EMISSION"],
//    "properties": {"_Color": [1, 0, 0, 1], "_Glossiness": 0.2,
//                   "_MainTex": {"texture": "Grid", "offset": [0, 0], "scale": [1, 1]}}}
//
// Values of properties the shader does not declare are kept too (as the engine
// does), but HasProperty answers for the shader's own declarations only.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "zelto/Math.h"

namespace zelto {

class Shader;
class Texture;

// Object flags; materials use the never-save bits.
enum class HideFlags : uint32_t {
    None = 0,
    HideInHierarchy = 1,
    HideInInspector = 2,
    DontSaveInEditor = 4,
    NotEditable = 8,
    DontSaveInBuild = 16,
    DontUnloadUnusedAsset = 32,
    DontSave = 52,
    HideAndDontSave = 61,
};
constexpr HideFlags operator|(HideFlags a, HideFlags b) { return HideFlags(uint32_t(a) | uint32_t(b)); }
constexpr HideFlags operator&(HideFlags a, HideFlags b) { return HideFlags(uint32_t(a) & uint32_t(b)); }

class Material {
public:
    explicit Material(std::shared_ptr<Shader> shader);
    // A copy: same shader, values, keywords and queue; the name is copied too.
    Material(const Material& other) = default;
    Material& operator=(const Material& other) = default;

    std::string name;
    HideFlags hideFlags = HideFlags::None;
    bool neverSave() const { return (uint32_t(hideFlags) & uint32_t(HideFlags::DontSave)) != 0; }

    const std::shared_ptr<Shader>& shader() const { return mShader; }
    // Keeps the values of properties the new shader also declares.
    void SetShader(std::shared_ptr<Shader> shader);

    // Declared by the shader (texture properties also answer for NAME_ST).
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

    Vector2 GetTextureOffset(std::string_view name) const { return GetTextureOffset(PropertyId(name)); }
    Vector2 GetTextureOffset(int id) const;
    void SetTextureOffset(std::string_view name, Vector2 value) { SetTextureOffset(PropertyId(name), value); }
    void SetTextureOffset(int id, Vector2 value);
    Vector2 GetTextureScale(std::string_view name) const { return GetTextureScale(PropertyId(name)); }
    Vector2 GetTextureScale(int id) const;
    void SetTextureScale(std::string_view name, Vector2 value) { SetTextureScale(PropertyId(name), value); }
    void SetTextureScale(int id, Vector2 value);

    // "_Color" and "_MainTex", as the engine's shorthands.
    Color color() const { return GetColor("_Color"); }
    void SetColor(Color c) { SetColor("_Color", c); }
    std::shared_ptr<Texture> mainTexture() const { return GetTexture("_MainTex"); }
    void SetMainTexture(std::shared_ptr<Texture> t) { SetTexture("_MainTex", std::move(t)); }
    Vector2 mainTextureOffset() const { return GetTextureOffset("_MainTex"); }
    void SetMainTextureOffset(Vector2 o) { SetTextureOffset("_MainTex", o); }

    void EnableKeyword(std::string_view keyword);
    void DisableKeyword(std::string_view keyword);
    bool IsKeywordEnabled(std::string_view keyword) const;
    const std::vector<std::string>& shaderKeywords() const { return mKeywords; }

    // The effective queue: the shader's own while none is set (-1).
    int renderQueue() const;
    void SetRenderQueue(int queue) { mRenderQueue = queue < -1 ? -1 : queue; }
    int rawRenderQueue() const { return mRenderQueue; }

    // Copies the values of another material (same shader or not).
    void CopyPropertiesFromMaterial(const Material& other);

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
    void ResetToShaderDefaults();

    std::shared_ptr<Shader> mShader;
    std::vector<Value> mValues;  // the shader's properties first, in declaration order, then extras
    std::vector<std::string> mKeywords;
    int mRenderQueue = -1;
};

}  // namespace zelto
