#include "content/DrillController.h"

#include <algorithm>

#include "zelto/Engine.h"
#include "zelto/Transform.h"
#include "zelto/TypeRegistry.h"

ZELTO_COMPONENT(DrillController, "DrillController") { t.Field("IsDrilling", &DrillController::IsDrilling); }

void DrillController::OnUpdate() {
    const float step = engine().time().frameTime() * DRILL_SPEED;
    if (IsDrilling) {
        if (mDrillLerpPercentage >= 1) return;
        mDrillLerpPercentage = std::min(mDrillLerpPercentage + step, 1.0f);
    } else {
        if (mDrillLerpPercentage <= 0) return;
        mDrillLerpPercentage = std::max(mDrillLerpPercentage - step, 0.0f);
    }
    // Written only while the value moves, so until the drill first comes out
    // it keeps the scale the scene gives it.
    transform().localScale = {mDrillLerpPercentage, mDrillLerpPercentage, mDrillLerpPercentage};
}
