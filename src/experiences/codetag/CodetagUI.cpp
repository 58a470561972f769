/*
 * Every update measures the distance from the camera to each tracked marker and keeps the nearest.
 * When the nearest changes, its texts and sprite are gathered at once and handed to a routine that
 * waits before it fills the screen panel. At most one such routine is pending: a new nearest
 * marker replaces it, and having no marker cancels it and resets the panel's show trigger.
 */
#include "experiences/codetag/CodetagUI.h"

#include <cmath>
#include <limits>

#include "experiences/codetag/CodetagHandler.h"
#include "experiences/codetag/CodetagUtilities.h"
#include "experiences/codetag/PanelShowHide.h"
#include "trekora/ArCameraBehaviour.h"
#include "trekora/ArEngine.h"
#include "trekora/CodetagBehaviour.h"
#include "zelto/Engine.h"
#include "zelto/SceneObject.h"
#include "zelto/Transform.h"
#include "zelto/TypeRegistry.h"
#include "zelto/render/Sprite.h"
#include "zelto/render/Texture.h"

ZELTO_COMPONENT(CodetagUI, "CodetagUI") {}

namespace {

// A sprite of the whole texture, pivot in the centre; none without a texture.
std::shared_ptr<zelto::Sprite> WholeSprite(const std::shared_ptr<zelto::PixelTexture>& texture) {
    // The size test also covers a texture without pixels, which would give an empty rectangle.
    if (!texture || texture->width() == 0 || texture->height() == 0) return nullptr;
    return zelto::Sprite::Create(texture, zelto::Rect{0, 0, float(texture->width()), float(texture->height())},
                                 {0.5f, 0.5f});
}

float Distance(zelto::Vector3 a, zelto::Vector3 b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace

void CodetagUI::OnStart() {
    if (auto* camera = trekora::ArEngine::Of(engine()).arCamera()) mTrackingCamera = camera->camera();
    mNearestCodetagScreenPanel = engine().FindFirst<PanelShowHide>();
}

void CodetagUI::OnUpdate() { UpdateClosestTarget(); }

void CodetagUI::UpdateClosestTarget() {
    auto& ar = trekora::ArEngine::Of(engine());
    // The scene's camera may come after this component's start.
    if (!mTrackingCamera)
        if (auto* camera = ar.arCamera()) mTrackingCamera = camera->camera();
    zelto::Camera* camera = mTrackingCamera.get();
    // While the engine is stopped or has no camera, the last closest marker and any pending panel
    // stay as they are.
    if (!ar.IsRunning() || !camera) return;

    // The earlier pointer is only compared, never followed. The member is emptied before the
    // search, so a frame without tracked markers ends with none.
    trekora::CodetagBehaviour* previous = mClosestCodetag.get();
    mClosestCodetag.reset();
    const zelto::Vector3 cameraPosition = camera->transform().position();
    // Starting from infinity lets the first marker at a finite distance win.
    float best = std::numeric_limits<float>::infinity();
    ar.world().TrackedCodetags(mTracked);
    for (trekora::CodetagBehaviour* marker : mTracked) {
        const float d = Distance(marker->transform().position(), cameraPosition);
        // Strictly nearer: among equally near markers the engine's first stays.
        if (d < best) {
            best = d;
            mClosestCodetag = marker;
        }
    }
    trekora::CodetagBehaviour* closest = mClosestCodetag.get();
    // An unchanged closest marker enters neither branch, so its wait runs on. If A becomes closest
    // at 0 s and B at 0.2 s, the wait for A is dropped and B is shown at about 0.7 s.
    if (closest && closest != previous) {
        // Everything the panel needs is read now, so the routine does not touch the marker, which
        // may be gone when the wait ends.
        std::string idText = CodetagUtilities::GetCodetagId(closest);
        std::string dataType = CodetagUtilities::GetCodetagDataType(closest);
        auto sprite = WholeSprite(CodetagHandler::RetrieveStoredTextureForCodetagTarget(closest));
        std::string description = CodetagHandler::GetNumericCodetagDescription(closest);
        // The panel shows the closest marker only: an older wait is dropped.
        CancelPendingPanel();
        mPendingPanel = StartRoutine(ShowPanelAfter(PANEL_DELAY_SECONDS, std::move(idText), std::move(dataType),
                                                    std::move(description), std::move(sprite)));
    } else if (!closest) {
        // Runs on every frame without a tracked marker, so the reset is repeated until one is
        // found.
        CancelPendingPanel();
        if (PanelShowHide* panel = mNearestCodetagScreenPanel.get()) panel->ResetShowTrigger();
    }
}

void CodetagUI::CancelPendingPanel() {
    if (!mPendingPanel) return;
    StopRoutine(*mPendingPanel);
    mPendingPanel.reset();
}

// The arguments are taken by value because the routine outlives the call that starts it;
// references to the caller's strings would dangle after the wait.
zelto::Routine CodetagUI::ShowPanelAfter(float seconds, std::string idText, std::string dataType,
                                         std::string description, std::shared_ptr<zelto::Sprite> sprite) {
    co_await zelto::WaitSeconds{seconds};
    // The handle is dropped once the wait is over, so a later cancel does not try to stop a
    // routine that is past its wait.
    mPendingPanel.reset();
    if (PanelShowHide* panel = mNearestCodetagScreenPanel.get())
        panel->Show(idText, dataType, description, std::move(sprite));
}
