#pragma once
// The astronaut's drill: grows out while IsDrilling is set and shrinks back
// when it is cleared, in a third of a second either way.

#include "zelto/Component.h"

class DrillController : public zelto::Component {
public:
    bool IsDrilling = false;

    void OnUpdate() override;

    float lerpPercentage() const { return mDrillLerpPercentage; }

private:
    static constexpr float DRILL_SPEED = 3.0f;  // of the full size per second
    float mDrillLerpPercentage = 0;
};
