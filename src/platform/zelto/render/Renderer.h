#pragma once
// Renderer: the drawable part of an object. Holds its materials; no pixels are
// drawn yet, but every value a renderer needs lives here.

#include <memory>
#include <vector>

#include "zelto/Component.h"

namespace zelto {

class Material;

enum class ShadowCastingMode { Off, On, TwoSided, ShadowsOnly };

class Renderer : public Behaviour {
public:
    ~Renderer() override;

    // The first material slot as it is (nullptr when there are none).
    std::shared_ptr<Material> sharedMaterial() const;
    void SetSharedMaterial(std::shared_ptr<Material> material);

    const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return mSharedMaterials; }
    void SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials);

    // This renderer's own copy of the first slot, made on first access and put in
    // the slot; later calls return the same copy. The shared asset stays as it was.
    std::shared_ptr<Material> material();
    // Assigns a material as this renderer's own (no copy is made of it).
    void SetMaterial(std::shared_ptr<Material> material);
    // Own copies of every slot, made on first access.
    std::vector<std::shared_ptr<Material>> materials();
    void SetMaterials(std::vector<std::shared_ptr<Material>> materials);

    ShadowCastingMode shadowCastingMode = ShadowCastingMode::On;
    bool receiveShadows = true;
    int sortingOrder = 0;

    // Public for registration; use the accessors.
    std::vector<std::shared_ptr<Material>> mSharedMaterials;

private:
    std::vector<std::shared_ptr<Material>> mInstances;  // slot -> own copy (nullptr until made)
};

}  // namespace zelto
