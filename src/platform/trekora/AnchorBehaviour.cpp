/*
 * Ties an anchor to the session by its target name: setting one lets reports in, clearing it ends
 * them, and the engine is told of either change.
 */
#include "trekora/AnchorBehaviour.h"

#include "trekora/ArEngine.h"
#include "zelto/SceneObject.h"
#include "zelto/TypeRegistry.h"

namespace trekora {

void AnchorBehaviour::PlaceAt(std::string name, zelto::Vector3 position, zelto::Quaternion rotation) {
    TargetName = std::move(name);
    ApplyPose(position, rotation);
    auto& ar = ArEngine::Of(engine());
    // Name and pose are set before the engine is notified, so it finds both in place.
    ar.ObserverRenamed();
    ar.ObserverEnabled(this);
}

void AnchorBehaviour::Drop() {
    // Reported under its name, so the lost step still says which anchor went.
    ReportStatus(trekora::TargetStatus::NotObserved());
    // A second Drop reports again but has no name left to clear.
    if (!TargetName.empty()) {
        TargetName.clear();
        ArEngine::Of(engine()).ObserverRenamed();
    }
}

}  // namespace trekora

using trekora::AnchorBehaviour;

ZELTO_COMPONENT(AnchorBehaviour, "AnchorBehaviour") {
    t.Base<trekora::Observer>();
    t.Operation("Drop", &AnchorBehaviour::Drop);
}
