#pragma once
// Switches the model target on its own object to its next guide view when
// the user presses the button bound to CycleGuideView; after the last view
// the first follows.

#include "trekora/TargetObservers.h"
#include "zelto/Component.h"
#include "zelto/Object.h"

class GuideViewCycler : public zelto::Component {
public:
    void OnCreate() override;
    void CycleGuideView();

private:
    zelto::Ref<trekora::ModelTargetObserver> mStandardLanderTarget;
};
