/*
 * Checks the choice of a model target's guide view and registers the five target components with
 * the fields that scene files set. Each registration names Observer as its base and binds a string
 * name to a member, so a changed string breaks scenes that use it, while a renamed member does
 * not.
 */
#include "trekora/TargetObservers.h"

#include "zelto/SceneObject.h"
#include "zelto/Log.h"
#include "zelto/Text.h"
#include "zelto/TypeRegistry.h"

namespace trekora {

bool ModelTargetObserver::SetActiveGuideView(int index) {
    // A refused index leaves the earlier choice in place: with three views, 2 is stored, 3 and -1
    // are not.
    if (index < 0 || index >= GuideViewCount) {
        zelto::Log::Warning(zelto::Format("Model target '{0}' has no guide view {1} (it has {2}).", TargetName, index,
                                          GuideViewCount));
        return false;
    }
    ActiveGuideView = index;
    return true;
}

}  // namespace trekora

using namespace trekora;

ZELTO_COMPONENT(ImageTargetBehaviour, "ImageTargetBehaviour") {
    t.Base<Observer>();
    t.Field("Width", &ImageTargetBehaviour::Width);
    t.Field("Height", &ImageTargetBehaviour::Height);
}

ZELTO_COMPONENT(CylinderTargetObserver, "CylinderTargetObserver") {
    t.Base<Observer>();
    t.Field("BottomDiameter", &CylinderTargetObserver::BottomDiameter);
    t.Field("TopDiameter", &CylinderTargetObserver::TopDiameter);
    t.Field("SideLength", &CylinderTargetObserver::SideLength);
}

ZELTO_COMPONENT(MultiTargetObserver, "MultiTargetObserver") {
    t.Base<Observer>();
    t.Field("Size", &MultiTargetObserver::Size);
}

ZELTO_COMPONENT(ModelTargetObserver, "ModelTargetObserver") {
    t.Base<Observer>();
    t.Field("GuideViewCount", &ModelTargetObserver::GuideViewCount);
    // Bound to the member itself, so a negative index for none active can be set here but not
    // through SetActiveGuideView.
    t.Field("ActiveGuideView", &ModelTargetObserver::ActiveGuideView);
    t.Field("BoundingBox", &ModelTargetObserver::BoundingBox);
    t.Operation("Reset", &ModelTargetObserver::Reset);
}

ZELTO_COMPONENT(AreaTargetObserver, "AreaTargetObserver") {
    t.Base<Observer>();
    t.Field("BoundingBox", &AreaTargetObserver::BoundingBox);
}
