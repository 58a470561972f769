#pragma once
// A shader effect that knows the tracked target it sits on: every frame it
// writes the target's centre, axes and size to the effect's shader, and it
// plays the effect when the target is found, after an optional delay.

#include <string>

#include "VFX/ShaderVFX.h"
#include "trekora/Observer.h"
#include "trekora/TargetStatus.h"
#include "zelto/Event.h"
#include "zelto/Math.h"
#include "zelto/Object.h"

namespace VFX {

// Which frame the centre and the axes come from.
enum class VFXCenterMode : int { TARGET = 0, VIEWER = 1 };

class TargetVFX : public ShaderVFX {
public:
    zelto::Ref<trekora::Observer> Observer;
    bool IsTargetShownOnTargetFound = true;
    float ShowDelay = 0;
    std::string ShaderCenter = "_Center";
    std::string ShaderAxisX = "_AxisX";
    std::string ShaderAxisY = "_AxisY";
    std::string ShaderAxisZ = "_AxisZ";
    std::string ShaderScale = "_Scale";
    zelto::Vector3 Center = zelto::Vector3::zero();
    VFXCenterMode CenterMode = VFXCenterMode::TARGET;

    void OnCreate() override;
    void OnUpdate() override;
    void OnDestroy() override;

    // The observer in use; none when there is none or it was destroyed.
    trekora::Observer* observer() const { return mObserver.get(); }

private:
    void TargetStatusChanged(trekora::Observer* behaviour, trekora::TargetStatus status);
    static bool IsTracked(const trekora::TargetStatus& targetStatus);
    static bool IsUnTracked(const trekora::TargetStatus& targetStatus);
    void OnTargetFound();
    void UpdateShaderCenterAndAxis();
    void UpdateShaderScale();
    zelto::Vector3 GetCenterPointWCS();
    void GetAxisVectors(zelto::Vector3& axisX, zelto::Vector3& axisY, zelto::Vector3& axisZ);
    zelto::Routine PlayAfter(float seconds);

    zelto::Ref<trekora::Observer> mObserver;
    zelto::ListenerId mSubscription = 0;
    trekora::TargetStatus mPreviousTargetStatus = trekora::TargetStatus::NotObserved();
};

}  // namespace VFX
