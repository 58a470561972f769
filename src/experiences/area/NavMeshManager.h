#pragma once
// The way to a chosen destination through the room: an agent on the room's
// navigation mesh stands in for the user, and a line shows its path while
// the area target is found and a destination is set, hiding within
// DISTANCE_THRESHOLD of it.
//
// Navigation space is the area target's local frame moved by its original
// world position: N(P) = AreaTargetTransform's local coordinates of P +
// mAreaTargetOriginalPosition; back to the world, C -> AreaTargetTransform
// applied to (C - mAreaTargetOriginalPosition).

#include <optional>
#include <vector>

#include "zelto/Component.h"
#include "zelto/Math.h"
#include "zelto/Object.h"
#include "zelto/Transform.h"
#include "zelto/nav/PathAgent.h"
#include "zelto/render/LineRenderer.h"

class NavMeshManager : public zelto::Component {
public:
    static constexpr float DISTANCE_THRESHOLD = 1.5f;

    zelto::Ref<zelto::Transform> AreaTargetTransform;
    zelto::Ref<zelto::Transform> ArCameraTransform;
    zelto::Ref<zelto::PathAgent> NavigationAgent;
    zelto::Ref<zelto::LineRenderer> NavigationLine;

    void NavigateTo(zelto::Transform* destinationTransform);
    void OnAreaTargetFound() { mHasFoundAreaTarget = true; }
    void OnAreaTargetLost() { mHasFoundAreaTarget = false; }

    void OnCreate() override;
    void OnUpdate() override;

    // --- read by tests ---
    const std::optional<zelto::Vector3>& currentDestination() const { return mCurrentDestination; }
    bool hasFoundAreaTarget() const { return mHasFoundAreaTarget; }

private:
    zelto::Vector3 ToNavigation(zelto::Vector3 world) const;
    zelto::Vector3 ToWorld(zelto::Vector3 navigation) const;
    bool Configured();

    zelto::Vector3 mAreaTargetOriginalPosition = zelto::Vector3::zero();
    std::optional<zelto::Vector3> mCurrentDestination;
    bool mHasFoundAreaTarget = false;
    bool mReported = false;
    std::vector<zelto::Vector3> mPoints;  // reused each frame
};
