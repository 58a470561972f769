#pragma once
// Mid-air placing: a tap picks the point on the tap's ray at DISTANCE metres
// in front of the AR camera, turned to the camera's heading. OnMidAirHit
// passes the placer; its pose() holds the point. Like the plane finder it
// needs the engine to run with device tracking on and some device pose.

#include "trekora/ArTypes.h"
#include "trekora/TapGesture.h"
#include "zelto/Component.h"
#include "zelto/Event.h"

namespace trekora {

class MidAirPlacer : public zelto::SwitchableComponent {
public:
    float Distance = 1.0f;  // metres along the tap's ray
    zelto::Event<MidAirPlacer*> OnMidAirHit;

    const Pose& pose() const { return mPose; }
    // The point for a screen point; raises OnMidAirHit when the engine can cast.
    bool PlaceAt(zelto::Vector2 screenPoint);

    void OnUpdate() override;

private:
    Pose mPose;
    TapGesture mTap;
};

}  // namespace trekora
