#pragma once
// Renderer: the drawable part of an object. Holds its materials; no pixels are
// drawn yet, but every value a renderer needs lives here.

#include <memory>
#include <vector>

#include "zelto/Component.h"

namespace zelto {

class Material;

enum class ShadowMode { Off, On };

class Renderer : public SwitchableComponent {
public:
    ~Renderer() override;

    // The first material slot as it is (nullptr when there are none).
    std::shared_ptr<Material> slotMaterial() const;
    void SetSlotMaterial(std::shared_ptr<Material> material);

    const std::vector<std::shared_ptr<Material>>& slotMaterials() const { return mSlotMaterials; }
    void SetSlotMaterials(std::vector<std::shared_ptr<Material>> materials);

    // This renderer's own copy of the first slot, made on first access and put in
    // the slot; later calls return the same copy. The shared asset stays as it was.
    std::shared_ptr<Material> material();
    // Assigns a material as this renderer's own (no copy is made of it).
    void SetMaterial(std::shared_ptr<Material> material);
    // Own copies of every slot, made on first access.
    std::vector<std::shared_ptr<Material>> materials();
    void SetMaterials(std::vector<std::shared_ptr<Material>> materials);

    ShadowMode shadowMode = ShadowMode::On;
    bool takesShadows = true;
    int stackOrder = 0;

    // Public for registration; use the accessors.
    std::vector<std::shared_ptr<Material>> mSlotMaterials;

private:
    std::vector<std::shared_ptr<Material>> mInstances;  // slot -> own copy (nullptr until made)
};

}  // namespace zelto
