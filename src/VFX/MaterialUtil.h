#pragma once
// Material operations of the effects. A property is written only when the
// material exists and its shader declares the name; a missing material,
// renderer or object makes an operation do nothing. Nothing throws.

#include <memory>
#include <string_view>

#include "zelto/Math.h"

namespace zelto {
class Material;
class Renderer;
class SceneObject;
}  // namespace zelto

namespace VFX {

class MaterialUtil {
public:
    static void TrySetFloatProperty(zelto::Material* material, std::string_view propertyName, float value);
    static void TrySetVector4Property(zelto::Material* material, std::string_view propertyName,
                                      zelto::Vector4 value);
    static void TrySetColorProperty(zelto::Material* material, std::string_view propertyName, zelto::Color color);

    // The object's renderer, and with applyToChildren also every renderer on
    // it and its active descendants (its own one again among them).
    static void ApplyMaterial(zelto::SceneObject* sceneObject, const std::shared_ptr<zelto::Material>& material,
                              bool applyToChildren);
    // The shared material and every material slot.
    static void ApplyMaterial(zelto::Renderer* aRenderer, const std::shared_ptr<zelto::Material>& material);
    static void ApplyAlpha(zelto::SceneObject* sceneObject, float alpha, bool applyToChildren);
    // The alpha of "_Color" on the shared material and on each slot's material.
    static void ApplyAlpha(zelto::Renderer* aRenderer, float alpha);
};

}  // namespace VFX
