/*
 * Each call moves the model target found in OnCreate from its active guide view to the following
 * one and logs either the switch or the numbers that ruled it out.
 */
#include "experiences/targets/GuideViewCycler.h"

#include <string>

#include "framework/VLog.h"
#include "zelto/TypeRegistry.h"

ZELTO_COMPONENT(GuideViewCycler, "GuideViewCycler") { t.Operation("CycleGuideView", &GuideViewCycler::CycleGuideView); }

void GuideViewCycler::OnCreate() { mStandardLanderTarget = FindComponent<trekora::ModelTargetObserver>(); }

void GuideViewCycler::CycleGuideView() {
    VLog::Log(engine(), "cyan", "CycleGuideView() called.");
    trekora::ModelTargetObserver* target = mStandardLanderTarget.get();
    if (!target) return;
    const int active = target->activeGuideView();
    const int count = target->guideViewCount();
    if (count < 2 || active < 0) {
        VLog::Log(engine(), "yellow",
                  "GuideView was not cycled.\nActive Guide View Index = " + std::to_string(active) +
                      "\nNumber of Guide Views = " + std::to_string(count));
        return;
    }
    // With 3 views, 0 leads to 1, and 2 leads to (2 + 1) % 3 = 0. The check above keeps count at 2
    // or more, so there is no modulo by zero.
    const int next = (active + 1) % count;
    VLog::Log(engine(), "yellow",
              target->TargetName + ": Activating Guide View Index " + std::to_string(next) + " of " +
                  std::to_string(count) + " total Guide Views.");
    target->SetActiveGuideView(next);
}
