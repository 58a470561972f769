#pragma once
// Anchors: poses in the world that the engine keeps through its tracking of
// the device. An anchor with a target name is configured and follows the
// session's reports for that name; dropping it ends that.

#include <string>

#include "trekora/Observer.h"
#include "zelto/Math.h"

namespace trekora {

class AnchorBehaviour : public Observer {
public:
    ObserverKind kind() const override { return ObserverKind::Anchor; }

    // Places the anchor at a world pose under a name and lets the session's
    // reports for that name reach it.
    void PlaceAt(std::string name, zelto::Vector3 position, zelto::Quaternion rotation);
    // Drops the anchor: it reports (NO_POSE, NOT_OBSERVED) and takes no more reports.
    void Drop();
    bool configured() const { return !TargetName.empty(); }
};

}  // namespace trekora
