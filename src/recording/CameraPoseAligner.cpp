/*
 * Waits for the AR engine's start to pick up the camera's transform, then copies its viewing
 * direction in each late update while the engine runs.
 */
#include "recording/CameraPoseAligner.h"

#include "trekora/ArCameraBehaviour.h"
#include "trekora/ArEngine.h"
#include "zelto/TypeRegistry.h"

ZELTO_COMPONENT(CameraPoseAligner, "CameraPoseAligner") {}

void CameraPoseAligner::OnStart() {
    mStarted = trekora::ArEngine::Of(engine()).OnStarted.Subscribe([this] { OnEngineStarted(); });
}

void CameraPoseAligner::OnDestroy() {
    if (!mStarted) return;
    // Find can give null, and then there is nothing to unsubscribe from.
    if (trekora::ArEngine* ar = trekora::ArEngine::Find(engine())) ar->OnStarted.Unsubscribe(mStarted);
    mStarted = 0;
}

void CameraPoseAligner::OnEngineStarted() {
    if (trekora::ArCameraBehaviour* camera = trekora::ArEngine::Of(engine()).arCamera())
        mARCamera = zelto::Ref<zelto::Transform>(&camera->transform());
}

void CameraPoseAligner::OnLateUpdate() {
    const zelto::Transform* camera = mARCamera.get();
    if (!camera || !trekora::ArEngine::Of(engine()).IsRunning()) return;
    // LookAt takes a point: from (1, 0, 2) with forward (0, 0, 1) it is (1, 0, 3).
    transform().LookAt(transform().position() + camera->forward(), camera->up());
}
