/*
 * Two independent jobs meet here. The found event fills the text and the instance image under the
 * marker it passes, while every update sets the canvas group's alpha from the distance between
 * this object and the AR camera. The fade needs the camera's transform, which is picked up when
 * the AR engine starts, or at creation if it is already running. Until then the alpha is left as
 * it was.
 */
#include "experiences/codetag/CodetagContentUI.h"

#include <algorithm>
#include <cmath>

#include "experiences/codetag/CodetagHandler.h"
#include "experiences/codetag/CodetagUtilities.h"
#include "trekora/ArCameraBehaviour.h"
#include "trekora/ArEngine.h"
#include "trekora/CodetagBehaviour.h"
#include "zelto/Application.h"
#include "zelto/Log.h"
#include "zelto/SceneObject.h"
#include "zelto/TypeRegistry.h"
#include "zelto/render/Sprite.h"
#include "zelto/render/Texture.h"
#include "zelto/ui/Image.h"
#include "zelto/ui/Text.h"

ZELTO_COMPONENT(CodetagContentUI, "CodetagContentUI") {
    t.Operation("SetCodetagInfoCanvas", &CodetagContentUI::SetCodetagInfoCanvas);
}

void CodetagContentUI::OnCreate() {
    mCanvasGroup = FindInSubtree<zelto::CanvasGroup>(true);
    mFadeRange = zelto::Application::Of(engine()).inEditor() ? EDITOR_FADE_RANGE : DEVICE_FADE_RANGE;
    auto& ar = trekora::ArEngine::Of(engine());
    zelto::Ref<CodetagContentUI> self(this);
    // The callback holds a Ref and checks it at each call, so a start that arrives after this
    // component is gone does nothing.
    mStartedListener = ar.OnStarted.Subscribe([self] {
        if (CodetagContentUI* c = self.get()) c->OnEngineStarted();
    });
    // Marker copies are made while the engine runs: its start has passed for them.
    if (ar.IsRunning()) OnEngineStarted();
}

void CodetagContentUI::OnDestroy() {
    // Find can give null at teardown, and then there is no event left to unsubscribe from.
    if (auto* ar = trekora::ArEngine::Find(engine()); ar && mStartedListener) ar->OnStarted.Unsubscribe(mStartedListener);
    mStartedListener = 0;
}

void CodetagContentUI::OnEngineStarted() {
    // Without a camera the anchor stays empty, and the fade is skipped until a later start finds
    // one.
    if (auto* camera = trekora::ArEngine::Of(engine()).arCamera()) mCentralAnchorPointTransform = &camera->transform();
}

void CodetagContentUI::OnUpdate() { UpdateCanvasFadeAmount(); }

float CodetagContentUI::FadeAlpha(float distance, zelto::Vector2 range) {
    const float near = range.x, far = range.y;
    // Equal distances would divide by zero, so they count as t = 0 and give full alpha everywhere.
    // With the device range 0.9 to 1.0, a distance of 0.95 gives t = 0.5 and alpha 0.5; the clamp
    // keeps the result within 0 to 1.
    const float t = near == far ? 0.0f : std::clamp((distance - near) / (far - near), 0.0f, 1.0f);
    return 1.0f - t;
}

void CodetagContentUI::UpdateCanvasFadeAmount() {
    zelto::Transform* anchor = mCentralAnchorPointTransform.get();
    if (!anchor) return;
    const zelto::Vector3 a = anchor->position(), b = transform().position();
    const float d = std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
    if (zelto::CanvasGroup* group = mCanvasGroup.get()) group->alpha = FadeAlpha(d, mFadeRange);
}

// Text and images are searched under the marker passed in, not under this component. The image is
// chosen by its place in the search result, so adding or reordering images in the template can
// change which one is filled.
void CodetagContentUI::SetCodetagInfoCanvas(trekora::CodetagBehaviour* marker) {
    if (!marker) return;
    const std::string description = CodetagHandler::GetNumericCodetagDescription(marker);
    const auto texture = CodetagHandler::RetrieveStoredTextureForCodetagTarget(marker);
    const std::string idText = CodetagUtilities::GetCodetagId(marker);
    const std::string dataType = CodetagUtilities::GetCodetagDataType(marker);

    zelto::TextGraphic* text = marker->FindInSubtree<zelto::TextGraphic>();
    const std::vector<zelto::Image*> images = marker->FindAllInSubtree<zelto::Image>();
    if (!text || images.size() <= size_t(INSTANCE_IMAGE_INDEX)) {
        zelto::Log::Warning("The info canvas of marker '" + marker->sceneObject().name() +
                            "' needs a text and at least three images; it shows nothing.");
        return;
    }
    text->SetText(CodetagUtilities::PanelText(idText, dataType, description));
    zelto::Image* image = images[INSTANCE_IMAGE_INDEX];
    // An absent or empty texture clears the sprite, so a canvas used before does not keep the
    // image of an earlier instance.
    if (texture && texture->width() != 0 && texture->height() != 0)
        image->sprite = zelto::Sprite::Create(
            texture, zelto::Rect{0, 0, float(texture->width()), float(texture->height())}, {0.5f, 0.5f});
    else
        image->sprite = nullptr;
}
