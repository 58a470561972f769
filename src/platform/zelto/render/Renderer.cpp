/*
 * Keeps two lists matched by index: the materials in the slots and the copies this renderer owns.
 * A slot counts as owned when both lists hold the same pointer, and material() and materials()
 * copy a slot's material when the pointers differ. The slot setters put shared materials in and
 * drop the matching copies, while SetMaterial and SetMaterials fill both lists so that no copy
 * follows.
 */
#include "zelto/render/Renderer.h"

#include "zelto/TypeRegistry.h"
#include "zelto/render/Material.h"

namespace zelto {

Renderer::~Renderer() = default;

std::shared_ptr<Material> Renderer::slotMaterial() const {
    return mSlotMaterials.empty() ? nullptr : mSlotMaterials.front();
}

void Renderer::SetSlotMaterial(std::shared_ptr<Material> material) {
    if (mSlotMaterials.empty()) mSlotMaterials.resize(1);
    mSlotMaterials[0] = std::move(material);
    // Without the reset, the old copy would be kept alive here after leaving the slot.
    if (!mInstances.empty()) mInstances[0].reset();
}

void Renderer::SetSlotMaterials(std::vector<std::shared_ptr<Material>> materials) {
    mSlotMaterials = std::move(materials);
    mInstances.clear();
}

std::shared_ptr<Material> Renderer::material() {
    if (mSlotMaterials.empty() || !mSlotMaterials[0]) return nullptr;
    if (mInstances.size() < mSlotMaterials.size()) mInstances.resize(mSlotMaterials.size());
    // Comparing pointers also catches a slot written directly through the public mSlotMaterials,
    // which leaves mInstances unchanged.
    if (!mInstances[0] || mInstances[0] != mSlotMaterials[0]) {
        // The slot now holds this renderer's own copy; the asset stays untouched.
        auto copy = std::make_shared<Material>(*mSlotMaterials[0]);
        copy->name = mSlotMaterials[0]->name + " (Instance)";
        mSlotMaterials[0] = copy;
        mInstances[0] = copy;
    }
    return mInstances[0];
}

void Renderer::SetMaterial(std::shared_ptr<Material> material) {
    SetSlotMaterial(material);
    // This must follow SetSlotMaterial, which resets instance 0; in the other order the next
    // material() call would make a copy.
    if (mInstances.empty()) mInstances.resize(1);
    mInstances[0] = std::move(material);
}

std::vector<std::shared_ptr<Material>> Renderer::materials() {
    if (mInstances.size() < mSlotMaterials.size()) mInstances.resize(mSlotMaterials.size());
    for (size_t i = 0; i < mSlotMaterials.size(); ++i) {
        // Empty slots stay null and owned slots are kept, so a repeated call makes no new copies.
        if (!mSlotMaterials[i] || mInstances[i] == mSlotMaterials[i]) continue;
        auto copy = std::make_shared<Material>(*mSlotMaterials[i]);
        copy->name = mSlotMaterials[i]->name + " (Instance)";
        mSlotMaterials[i] = copy;
        mInstances[i] = copy;
    }
    return mSlotMaterials;
}

void Renderer::SetMaterials(std::vector<std::shared_ptr<Material>> materials) {
    mSlotMaterials = std::move(materials);
    mInstances = mSlotMaterials;
}

ZELTO_ENUM(ShadowMode, "ShadowMode",
           {{"Off", ShadowMode::Off}, {"On", ShadowMode::On}});

ZELTO_COMPONENT(Renderer, "Renderer") {
    t.Field("slotMaterials", &Renderer::mSlotMaterials);
    t.Field("shadowMode", &Renderer::shadowMode);
    t.Field("takesShadows", &Renderer::takesShadows);
    t.Field("stackOrder", &Renderer::stackOrder);
    t.Operation("SetEnabled", &Renderer::SetEnabled);
}

}  // namespace zelto
