/*
 * Sets single properties, whole materials and alpha values on renderers. The overloads for an
 * object pass each renderer found by ForRenderers to the overload for one renderer, which deals
 * with its shared material and its slots. Alpha changes edit the materials the renderer returns,
 * and no copy is made here.
 */
#include "VFX/MaterialUtil.h"

#include <vector>

#include "zelto/SceneObject.h"
#include "zelto/render/Material.h"
#include "zelto/render/Renderer.h"

namespace VFX {

namespace {
constexpr std::string_view MAIN_COLOR = "_Color";

template <class Fn>
void ForRenderers(zelto::SceneObject* sceneObject, bool applyToChildren, Fn fn) {
    if (!sceneObject) return;
    if (auto* own = sceneObject->FindComponent<zelto::Renderer>()) fn(own);
    if (!applyToChildren) return;
    // The object's own renderer comes up a second time here, so fn must give the same result when
    // repeated, as setting a material or a fixed alpha does.
    for (zelto::Renderer* r : sceneObject->FindAllInSubtree<zelto::Renderer>(false)) fn(r);
}

void SetAlpha(zelto::Material* m, float alpha) {
    if (!m || !m->HasProperty(MAIN_COLOR)) return;
    // The colour is read first so that red, green and blue keep their values.
    zelto::Color c = m->GetColor(MAIN_COLOR);
    c.a = alpha;
    m->SetColor(MAIN_COLOR, c);
}
}  // namespace

void MaterialUtil::TrySetFloatProperty(zelto::Material* material, std::string_view propertyName, float value) {
    if (material && material->HasProperty(propertyName)) material->SetFloat(propertyName, value);
}

void MaterialUtil::TrySetVector4Property(zelto::Material* material, std::string_view propertyName,
                                         zelto::Vector4 value) {
    if (material && material->HasProperty(propertyName)) material->SetVector(propertyName, value);
}

void MaterialUtil::TrySetColorProperty(zelto::Material* material, std::string_view propertyName,
                                       zelto::Color color) {
    if (material && material->HasProperty(propertyName)) material->SetColor(propertyName, color);
}

void MaterialUtil::ApplyMaterial(zelto::SceneObject* sceneObject, const std::shared_ptr<zelto::Material>& material,
                                 bool applyToChildren) {
    if (!material) return;
    ForRenderers(sceneObject, applyToChildren, [&](zelto::Renderer* r) { ApplyMaterial(r, material); });
}

void MaterialUtil::ApplyMaterial(zelto::Renderer* aRenderer, const std::shared_ptr<zelto::Material>& material) {
    if (!aRenderer || !material) return;
    aRenderer->SetSlotMaterial(material);
    // The number of slots is kept: with three slots, the vector holds the same material three
    // times. With none, the shared material is all that is set.
    const size_t slots = aRenderer->slotMaterials().size();
    if (slots > 0) aRenderer->SetSlotMaterials(std::vector<std::shared_ptr<zelto::Material>>(slots, material));
}

void MaterialUtil::ApplyAlpha(zelto::SceneObject* sceneObject, float alpha, bool applyToChildren) {
    ForRenderers(sceneObject, applyToChildren, [&](zelto::Renderer* r) { ApplyAlpha(r, alpha); });
}

void MaterialUtil::ApplyAlpha(zelto::Renderer* aRenderer, float alpha) {
    if (!aRenderer) return;
    SetAlpha(aRenderer->slotMaterial().get(), alpha);
    for (const auto& m : aRenderer->slotMaterials()) SetAlpha(m.get(), alpha);
}

}  // namespace VFX
