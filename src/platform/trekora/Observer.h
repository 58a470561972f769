#pragma once
// Observers: components that stand for something the AR engine observes (a
// target, an anchor, the device itself). The engine reports each one's
// TargetStatus and moves its object to the observed pose.
//
// An observer registers with the AR engine when it is created and leaves when
// it is destroyed. It holds (NO_POSE, NOT_OBSERVED) until its first report;
// while it is disabled or its object inactive it gets no reports, and when it
// comes back it gets the engine's current view of its target at the next AR
// step.

#include <string>
#include <string_view>

#include "trekora/TargetStatus.h"
#include "zelto/Math.h"
#include "zelto/Component.h"
#include "zelto/Event.h"

namespace trekora {

// What an observer observes. The recorded session names the same kinds.
enum class ObserverKind { DevicePose, Image, Cylinder, Multi, Model, Area, Codetag, Anchor };
// "device", "image", "cylinder", "multi", "model", "area", "codetag", "anchor".
std::string_view ToString(ObserverKind kind);
bool ParseObserverKind(std::string_view name, ObserverKind& out);

class Observer : public zelto::SwitchableComponent {
public:
    // The name of the observed target (the session's and the database's name).
    std::string TargetName;

    const trekora::TargetStatus& targetStatus() const { return mTargetStatus; }
    virtual ObserverKind kind() const = 0;

    // Raised with the new status each time the status or its info changes.
    zelto::Signal<Observer*, trekora::TargetStatus> OnTargetStatusChanged;
    // Raised when the observer is destroyed, before it leaves the engine.
    zelto::Signal<Observer*> OnDestroyed;

    // --- called by the AR engine ---
    // Stores the status and raises OnTargetStatusChanged when it differs.
    void ReportStatus(trekora::TargetStatus status);
    // Moves the object to a world pose.
    void ApplyPose(const zelto::Vector3& position, const zelto::Quaternion& rotation);

    void OnCreate() override;
    void OnEnable() override;
    void OnDestroy() override;

private:
    friend class ArEngine;
    friend class SessionPlayer;
    trekora::TargetStatus mTargetStatus;
    bool mRegistered = false;
    bool mKindWarned = false;
};

}  // namespace trekora
