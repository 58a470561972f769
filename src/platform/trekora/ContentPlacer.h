#pragma once
// Content placement: puts the anchor of AnchorStage at a plane hit or a
// mid-air point, under AnchorName, and re-parents Content (when given and not
// below the stage already) under the anchor, keeping its local pose. Then it
// raises OnContentPlaced. Placing again moves the same anchor.
//
// An anchor needs a world that supports anchors and device tracking that
// knows where the device is (TRACKED or EXTENDED_TRACKED); otherwise nothing
// is placed and the call returns false. The anchor's status comes from the
// session under its name, else it follows the device's.

#include <string>

#include "trekora/AnchorBehaviour.h"
#include "trekora/ArTypes.h"
#include "zelto/Component.h"
#include "zelto/Event.h"
#include "zelto/Object.h"
#include "zelto/SceneObject.h"

namespace trekora {

class PlaneFinder;
class MidAirPlacer;

class ContentPlacer : public zelto::SwitchableComponent {
public:
    zelto::Ref<AnchorBehaviour> AnchorStage;
    std::string AnchorName = "Anchor";
    zelto::Ref<zelto::SceneObject> Content;
    zelto::Event<> OnContentPlaced;

    bool PlaceAnchor(const Pose& pose);
    // The operations the editor binds to the hit events.
    void PlaceAtSurfaceHit(PlaneFinder* finder);
    void PlaceAtMidAirPoint(MidAirPlacer* placer);
};

}  // namespace trekora
