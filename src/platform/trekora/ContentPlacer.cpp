/*
 * Checks that an anchor can be placed, moves it, attaches the content and then raises the event,
 * so handlers see the finished arrangement. Both editor operations reduce their source to a pose
 * and go through PlaceAnchor, whose result they drop.
 */
#include "trekora/ContentPlacer.h"

#include "trekora/ArEngine.h"
#include "trekora/DevicePoseBehaviour.h"
#include "trekora/MidAirPlacer.h"
#include "trekora/PlaneFinder.h"
#include "zelto/Log.h"
#include "zelto/Transform.h"
#include "zelto/TypeRegistry.h"

namespace trekora {

bool ContentPlacer::PlaceAnchor(const Pose& pose) {
    AnchorBehaviour* anchor = AnchorStage.get();
    if (!anchor) {
        zelto::Log::Error("ContentPlacer on '" + sceneObject().name() + "' has no AnchorStage to place.");
        return false;
    }
    ArEngine& ar = ArEngine::Of(engine());
    const DevicePoseBehaviour* device = ar.devicePose();
    if (!ar.world().anchorsSupported() || !device || !device->activeAndEnabled()) return false;
    // LIMITED is refused here although PlaneFinder and MidAirPlacer accept it for their hits, so a
    // hit event can arrive without a placement following.
    const Status status = device->targetStatus().Status;
    if (status != Status::TRACKED && status != Status::EXTENDED_TRACKED) return false;

    anchor->PlaceAt(AnchorName, pose.position, pose.rotation);
    if (zelto::SceneObject* content = Content.get()) {
        zelto::Transform& stage = anchor->transform();
        // Content may be the stage object itself, which cannot become its own parent; content
        // deeper in the stage keeps its present parent.
        if (&content->transform() != &stage && !content->transform().IsBelow(stage))
            content->transform().SetParent(&stage, false);
    }
    OnContentPlaced.Invoke();
    return true;
}

void ContentPlacer::PlaceAtSurfaceHit(PlaneFinder* finder) {
    // Reads the tap's hit, not the automatic one, whichever event calls this.
    if (finder) PlaceAnchor({finder->interactiveHit().position, finder->interactiveHit().rotation});
}

void ContentPlacer::PlaceAtMidAirPoint(MidAirPlacer* placer) {
    if (placer) PlaceAnchor(placer->pose());
}

}  // namespace trekora

using trekora::ContentPlacer;

ZELTO_COMPONENT(ContentPlacer, "ContentPlacer") {
    t.Field("AnchorStage", &ContentPlacer::AnchorStage);
    t.Field("AnchorName", &ContentPlacer::AnchorName);
    t.Field("Content", &ContentPlacer::Content);
    t.Field("OnContentPlaced", &ContentPlacer::OnContentPlaced);
    t.Operation("PlaceAtSurfaceHit", &ContentPlacer::PlaceAtSurfaceHit);
    t.Operation("PlaceAtMidAirPoint", &ContentPlacer::PlaceAtMidAirPoint);
}
