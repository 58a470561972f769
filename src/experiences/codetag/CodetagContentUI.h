#pragma once
// The info canvas above a marker: the marker's text and instance image, and
// an alpha that fades out as the AR camera moves away.

#include "zelto/Component.h"
#include "zelto/Event.h"
#include "zelto/Math.h"
#include "zelto/Object.h"
#include "zelto/Transform.h"
#include "zelto/ui/CanvasGroup.h"

namespace trekora {
class CodetagBehaviour;
}

class CodetagContentUI : public zelto::SwitchableComponent {
public:
    // Fully visible up to the first distance, invisible from the second on (metres).
    static constexpr zelto::Vector2 EDITOR_FADE_RANGE{0.5f, 0.6f};
    static constexpr zelto::Vector2 DEVICE_FADE_RANGE{0.9f, 1.0f};
    // The image of the canvas that shows the marker's instance image.
    static constexpr int INSTANCE_IMAGE_INDEX = 2;

    // Bound to the marker template's found event.
    void SetCodetagInfoCanvas(trekora::CodetagBehaviour* marker);
    void UpdateCanvasFadeAmount();
    void OnEngineStarted();

    // The alpha for a camera at `distance` within `range`.
    static float FadeAlpha(float distance, zelto::Vector2 range);
    zelto::Vector2 fadeRange() const { return mFadeRange; }

    void OnCreate() override;
    void OnUpdate() override;
    void OnDestroy() override;

private:
    zelto::Ref<zelto::CanvasGroup> mCanvasGroup;
    zelto::Vector2 mFadeRange{0.9f, 1.0f};
    zelto::Ref<zelto::Transform> mCentralAnchorPointTransform;
    zelto::ListenerId mStartedListener = 0;
};
