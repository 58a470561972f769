/*
 * Registers the target components with their sizes and boxes as fields, each on top of
 * ObserverBehaviour, and checks the guide view index of a model target.
 */
#include "trekora/TargetBehaviours.h"

#include "zelto/GameObject.h"
#include "zelto/Log.h"
#include "zelto/Text.h"
#include "zelto/TypeRegistry.h"

namespace trekora {

// Valid indices run from 0 to NumberOfGuideViews - 1: with 3 views, 2 is accepted and 3 refused,
// and with none every index is refused. A refusal logs a warning and keeps the former index.
bool ModelTargetBehaviour::SetActiveGuideViewIndex(int index) {
    if (index < 0 || index >= NumberOfGuideViews) {
        zelto::Log::Warning(zelto::Format("Model target '{0}' has no guide view {1} (it has {2}).", TargetName, index,
                                          NumberOfGuideViews));
        return false;
    }
    ActiveGuideViewIndex = index;
    return true;
}

}  // namespace trekora

using namespace trekora;

ZELTO_COMPONENT(ImageTargetBehaviour, "ImageTargetBehaviour") {
    t.Base<ObserverBehaviour>();
    t.Field("Width", &ImageTargetBehaviour::Width);
    t.Field("Height", &ImageTargetBehaviour::Height);
}

ZELTO_COMPONENT(CylinderTargetBehaviour, "CylinderTargetBehaviour") {
    t.Base<ObserverBehaviour>();
    t.Field("BottomDiameter", &CylinderTargetBehaviour::BottomDiameter);
    t.Field("TopDiameter", &CylinderTargetBehaviour::TopDiameter);
    t.Field("SideLength", &CylinderTargetBehaviour::SideLength);
}

ZELTO_COMPONENT(MultiTargetBehaviour, "MultiTargetBehaviour") {
    t.Base<ObserverBehaviour>();
    t.Field("Size", &MultiTargetBehaviour::Size);
}

ZELTO_COMPONENT(ModelTargetBehaviour, "ModelTargetBehaviour") {
    t.Base<ObserverBehaviour>();
    t.Field("NumberOfGuideViews", &ModelTargetBehaviour::NumberOfGuideViews);
    // Registered as a plain member, so a value set through this field does not pass the check in
    // SetActiveGuideViewIndex.
    t.Field("ActiveGuideViewIndex", &ModelTargetBehaviour::ActiveGuideViewIndex);
    t.Field("BoundingBox", &ModelTargetBehaviour::BoundingBox);
    t.Operation("Reset", &ModelTargetBehaviour::Reset);
}

ZELTO_COMPONENT(AreaTargetBehaviour, "AreaTargetBehaviour") {
    t.Base<ObserverBehaviour>();
    t.Field("BoundingBox", &AreaTargetBehaviour::BoundingBox);
}
