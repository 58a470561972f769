#include "zelto/render/Renderer.h"

#include "zelto/TypeRegistry.h"
#include "zelto/render/Material.h"

namespace zelto {

Renderer::~Renderer() = default;

std::shared_ptr<Material> Renderer::sharedMaterial() const {
    return mSharedMaterials.empty() ? nullptr : mSharedMaterials.front();
}

void Renderer::SetSharedMaterial(std::shared_ptr<Material> material) {
    if (mSharedMaterials.empty()) mSharedMaterials.resize(1);
    mSharedMaterials[0] = std::move(material);
    if (!mInstances.empty()) mInstances[0].reset();
}

void Renderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials) {
    mSharedMaterials = std::move(materials);
    mInstances.clear();
}

std::shared_ptr<Material> Renderer::material() {
    if (mSharedMaterials.empty() || !mSharedMaterials[0]) return nullptr;
    if (mInstances.size() < mSharedMaterials.size()) mInstances.resize(mSharedMaterials.size());
    if (!mInstances[0] || mInstances[0] != mSharedMaterials[0]) {
        // The slot now holds this renderer's own copy; the asset stays untouched.
        auto copy = std::make_shared<Material>(*mSharedMaterials[0]);
        copy->name = mSharedMaterials[0]->name + " (Instance)";
        mSharedMaterials[0] = copy;
        mInstances[0] = copy;
    }
    return mInstances[0];
}

void Renderer::SetMaterial(std::shared_ptr<Material> material) {
    SetSharedMaterial(material);
    if (mInstances.empty()) mInstances.resize(1);
    mInstances[0] = std::move(material);
}

std::vector<std::shared_ptr<Material>> Renderer::materials() {
    if (mInstances.size() < mSharedMaterials.size()) mInstances.resize(mSharedMaterials.size());
    for (size_t i = 0; i < mSharedMaterials.size(); ++i) {
        if (!mSharedMaterials[i] || mInstances[i] == mSharedMaterials[i]) continue;
        auto copy = std::make_shared<Material>(*mSharedMaterials[i]);
        copy->name = mSharedMaterials[i]->name + " (Instance)";
        mSharedMaterials[i] = copy;
        mInstances[i] = copy;
    }
    return mSharedMaterials;
}

void Renderer::SetMaterials(std::vector<std::shared_ptr<Material>> materials) {
    mSharedMaterials = std::move(materials);
    mInstances = mSharedMaterials;
}

ZELTO_ENUM(ShadowCastingMode, "ShadowCastingMode",
           {{"Off", ShadowCastingMode::Off}, {"On", ShadowCastingMode::On},
            {"TwoSided", ShadowCastingMode::TwoSided}, {"ShadowsOnly", ShadowCastingMode::ShadowsOnly}});

ZELTO_COMPONENT(Renderer, "Renderer") {
    t.Field("sharedMaterials", &Renderer::mSharedMaterials);
    t.Field("shadowCastingMode", &Renderer::shadowCastingMode);
    t.Field("receiveShadows", &Renderer::receiveShadows);
    t.Field("sortingOrder", &Renderer::sortingOrder);
    t.Operation("SetEnabled", &Renderer::SetEnabled);
}

}  // namespace zelto
