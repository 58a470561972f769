#pragma once
// Shaders as data: the properties and keywords a shader declares, and its render
// queue. Built-in shaders ("Unlit/Color", "Shaded", "Canvas/Plain", ...) are
// built-in assets of each store; effect shaders are assets in
// assets/shaders/NAME.json:
//
//   {"drawQueue": 3000,
//    "properties": [{"name": "_Color", "type": "Color", "default": [1, 1, 1, 1]},
//                   {"name": "_BaseTexture", "type": "Texture"},
//                   {"name": "_Alpha", "type": "Float", "default": 1}],
//    "keywords": ["_FADE_ON"]}
//
// Types: "Float", "Int", "Vector", "Color", "Texture". A texture property also
// carries a scale and offset ("NAME_TS").

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "zelto/Math.h"

namespace zelto {

class AssetStore;
class Texture;

enum class ShaderValueType { Float, Int, Vector, Color, Texture };

struct ShaderProperty {
    std::string name;
    int id = 0;  // Shader::IdForName(name)
    int tilingId = 0;  // a texture's scale-and-offset vector: IdForName(name + "_TS")
    ShaderValueType type = ShaderValueType::Float;
    Vector4 defaultValue;        // float and int in x; colour as r, g, b, a
    std::string defaultTexture;  // "white", "black" or a texture asset name
    // The plain texture of the shader's store that defaultTexture names; none
    // for an asset name, which stays unset until assigned.
    std::shared_ptr<Texture> plainDefault;
};

class Shader {
public:
    // Queues are drawn in ascending order: opaque surfaces first, then blended
    // ones over them.
    static constexpr int OPAQUE_QUEUE = 2000;
    static constexpr int BLENDED_QUEUE = 3000;

    Shader(std::string name, std::vector<ShaderProperty> properties, std::vector<std::string> keywords = {},
           int drawQueue = OPAQUE_QUEUE);

    const std::string& name() const { return mName; }
    int drawQueue() const { return mDrawQueue; }
    const std::vector<ShaderProperty>& properties() const { return mProperties; }
    const std::vector<std::string>& keywords() const { return mKeywords; }

    // Index of a declared property, or -1.
    int FindPropertyIndex(int id) const;
    int FindPropertyIndex(std::string_view name) const { return FindPropertyIndex(IdForName(name)); }
    bool HasKeyword(std::string_view keyword) const;

    // A stable id per property name, the same for every shader and material.
    // A property's id: a hash of its name, the same in every engine and run,
    // so no table of names is kept. Never 0.
    static int IdForName(std::string_view name);
    // Whether `id` is the scale-and-offset vector of one of this shader's textures.
    bool IsTextureTiling(int id) const;

    // A built-in shader or a shader asset of the store by name; nullptr when there is none.
    static std::shared_ptr<Shader> Find(AssetStore& store, const std::string& name);

private:
    std::string mName;
    std::vector<ShaderProperty> mProperties;
    std::vector<std::string> mKeywords;
    int mDrawQueue;
};

}  // namespace zelto
