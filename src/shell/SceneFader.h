#pragma once
// Fades a full-screen overlay away when its scene opens, and in again before
// a scene switch.

#include <string>

#include "zelto/Engine.h"
#include "zelto/ui/Image.h"

class SceneFader : public zelto::SwitchableComponent {
public:
    enum class FadeDirection : int32_t { In = 0, Out = 1 };

    zelto::Ref<zelto::Image> fadeOutUIImage;
    float fadeSpeed = 0.8f;  // the duration of a full fade, in seconds

    void OnEnable() override;

    // Runs Fade(direction) to its end, then loads the scene.
    zelto::Routine FadeAndLoadScene(FadeDirection direction, std::string sceneToLoad);

private:
    zelto::Routine Fade(FadeDirection direction);
    void SetColorImage(float& alpha, FadeDirection direction);
};
