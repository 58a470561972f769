#pragma once
// Makes the pattern of a line flow: its own material's base-texture shift
// runs from 0 towards 1 (or -1) within a second, then jumps back to 0.

#include <memory>

#include "zelto/Component.h"

namespace zelto {
class Material;
}

class LineRendererPatternShifter : public zelto::Component {
public:
    enum class FlowDirection { POSITIVE = 1, NEGATIVE = -1 };
    FlowDirection Direction = FlowDirection::POSITIVE;

    void OnCreate() override;
    void OnUpdate() override;

    const std::shared_ptr<zelto::Material>& material() const { return mMaterial; }

private:
    std::shared_ptr<zelto::Material> mMaterial;
    float mTime = 0;
};
