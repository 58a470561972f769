/*
 * Ties the effect of ShaderVFX to a tracked observer in two separate ways. Status changes arrive
 * through a subscription made in OnCreate, and a change from no pose to a tracked state leads to
 * Play, at once or through a waiting routine. Independently, each OnUpdate writes centre, axes and
 * size to the shared material while the AR engine runs. CenterMode picks the target or the camera
 * as the frame for centre and axes; the size comes from the observer in both modes.
 */
#include "VFX/TargetVFX.h"

#include <limits>

#include "VFX/ARCameraUtil.h"
#include "VFX/MaterialUtil.h"
#include "VFX/TargetObserverUtil.h"
#include "trekora/ArEngine.h"
#include "zelto/Engine.h"
#include "zelto/Log.h"
#include "zelto/SceneObject.h"
#include "zelto/Transform.h"
#include "zelto/TypeRegistry.h"
#include "zelto/render/Camera.h"

ZELTO_ENUM(VFX::VFXCenterMode, "VFXCenterMode",
           {{"TARGET", VFX::VFXCenterMode::TARGET}, {"VIEWER", VFX::VFXCenterMode::VIEWER}});

ZELTO_COMPONENT(VFX::TargetVFX, "TargetVFX") {
    using T = VFX::TargetVFX;
    t.Base<VFX::ShaderVFX>();
    t.Field("Observer", &T::Observer);
    t.Field("IsTargetShownOnTargetFound", &T::IsTargetShownOnTargetFound);
    t.Field("ShowDelay", &T::ShowDelay);
    t.Field("ShaderCenter", &T::ShaderCenter);
    t.Field("ShaderAxisX", &T::ShaderAxisX);
    t.Field("ShaderAxisY", &T::ShaderAxisY);
    t.Field("ShaderAxisZ", &T::ShaderAxisZ);
    t.Field("ShaderScale", &T::ShaderScale);
    t.Field("Center", &T::Center);
    t.Field("CenterMode", &T::CenterMode);
}

namespace VFX {

namespace {
zelto::Vector4 WithZeroW(zelto::Vector3 v) { return {v.x, v.y, v.z, 0}; }
}  // namespace

void TargetVFX::OnCreate() {
    ShaderVFX::OnCreate();
    // An Observer that is set wins over one found among the ancestors. With neither, there is no
    // subscription and no per-frame placement, but the base effect can still be played.
    mObserver = Observer ? Observer.get() : FindInAncestors<trekora::Observer>(true);
    trekora::Observer* o = mObserver.get();
    if (!o) {
        zelto::Log::Warning("Trekora Observer not found!");
        return;
    }
    // The callback holds a bare `this`, so OnDestroy has to unsubscribe before the component goes
    // away.
    mSubscription = o->OnTargetStatusChanged.Subscribe(
        [this](trekora::Observer* behaviour, trekora::TargetStatus status) { TargetStatusChanged(behaviour, status); });
}

void TargetVFX::OnDestroy() {
    if (trekora::Observer* o = mObserver.get()) o->OnTargetStatusChanged.Unsubscribe(mSubscription);
    mSubscription = 0;
}

void TargetVFX::OnUpdate() {
    ShaderVFX::OnUpdate();
    // Written playing or not, so a paused or finished effect still follows its target.
    const trekora::ArEngine* ar = trekora::ArEngine::Find(engine());
    if (mObserver && ar && ar->IsRunning()) {
        UpdateShaderCenterAndAxis();
        UpdateShaderScale();
    }
}

void TargetVFX::UpdateShaderCenterAndAxis() {
    // The material copy appears with the first successful play; until then there is nothing to
    // write to.
    if (!mObserver || !mSharedMaterial) return;
    zelto::Material* m = mSharedMaterial.get();
    MaterialUtil::TrySetVector4Property(m, ShaderCenter, WithZeroW(GetCenterPointWCS()));
    zelto::Vector3 x, y, z;
    GetAxisVectors(x, y, z);
    MaterialUtil::TrySetVector4Property(m, ShaderAxisX, WithZeroW(x));
    MaterialUtil::TrySetVector4Property(m, ShaderAxisY, WithZeroW(y));
    MaterialUtil::TrySetVector4Property(m, ShaderAxisZ, WithZeroW(z));
}

void TargetVFX::UpdateShaderScale() {
    MaterialUtil::TrySetVector4Property(mSharedMaterial.get(), ShaderScale,
                                        WithZeroW(TargetObserverUtil::GetTargetSize(mObserver.get())));
}

// Center is read as a point local to the chosen frame. For an unrotated, unscaled target at (0, 0,
// 2), a Center of (0, 1, 0) gives (0, 1, 2). Without an observer or camera, Center is returned
// unchanged.
zelto::Vector3 TargetVFX::GetCenterPointWCS() {
    if (CenterMode == VFXCenterMode::TARGET) {
        if (trekora::Observer* o = mObserver.get()) return o->transform().PointToWorld(Center);
    } else if (CenterMode == VFXCenterMode::VIEWER) {
        if (zelto::Camera* camera = ARCameraUtil::GetCamera(engine())) return camera->transform().PointToWorld(Center);
    }
    return Center;
}

void TargetVFX::GetAxisVectors(zelto::Vector3& axisX, zelto::Vector3& axisY, zelto::Vector3& axisZ) {
    // Set first, so the outputs hold usable axes even when no frame is found. The choice of frame
    // below has to match GetCenterPointWCS, or centre and axes would belong to different objects.
    axisX = zelto::Vector3::right();
    axisY = zelto::Vector3::up();
    axisZ = zelto::Vector3::forward();
    const zelto::Transform* frame = nullptr;
    if (CenterMode == VFXCenterMode::TARGET) {
        if (trekora::Observer* o = mObserver.get()) frame = &o->transform();
    } else if (CenterMode == VFXCenterMode::VIEWER) {
        if (zelto::Camera* camera = ARCameraUtil::GetCamera(engine())) frame = &camera->transform();
    }
    if (!frame) return;
    axisX = frame->right();
    axisY = frame->up();
    axisZ = frame->forward();
}

void TargetVFX::TargetStatusChanged(trekora::Observer*, trekora::TargetStatus status) {
    // Reacts to the step out of NO_POSE and not to changes between tracked states: NO_POSE,
    // LIMITED, TRACKED triggers once, at LIMITED. The previous status must be replaced after this
    // test, or the step could not be seen.
    if (IsUnTracked(mPreviousTargetStatus) && IsTracked(status)) OnTargetFound();
    mPreviousTargetStatus = status;
}

bool TargetVFX::IsTracked(const trekora::TargetStatus& s) {
    return s.Status == trekora::Status::TRACKED || s.Status == trekora::Status::EXTENDED_TRACKED ||
           s.Status == trekora::Status::LIMITED;
}

bool TargetVFX::IsUnTracked(const trekora::TargetStatus& s) { return s.Status == trekora::Status::NO_POSE; }

void TargetVFX::OnTargetFound() {
    if (!IsTargetShownOnTargetFound) return;
    // A zero or negative delay plays within the status callback itself, without a routine. In both
    // cases Play ignores the call if the effect is already running.
    if (ShowDelay > std::numeric_limits<float>::denorm_min())
        StartRoutine(PlayAfter(ShowDelay));
    else
        Play();
}

zelto::Routine TargetVFX::PlayAfter(float seconds) {
    co_await zelto::WaitSeconds{seconds};
    Play();
}

}  // namespace VFX
