/*
 * Runs the overlay's fade as a routine that changes its alpha a little each frame. Out takes the
 * alpha from 1 to 0 and uncovers the scene; In takes it from 0 to 1 and covers it.
 */
#include "shell/SceneFader.h"

#include "zelto/Log.h"
#include "zelto/SceneManager.h"
#include "zelto/TypeRegistry.h"

ZELTO_ENUM(SceneFader::FadeDirection, "FadeDirection",
           {{"In", SceneFader::FadeDirection::In}, {"Out", SceneFader::FadeDirection::Out}});

ZELTO_COMPONENT(SceneFader, "SceneFader") {
    t.Field("fadeOutUIImage", &SceneFader::fadeOutUIImage);
    t.Field("fadeSpeed", &SceneFader::fadeSpeed);
}

// Runs at every enable, so switching the component off and on plays the opening fade again.
void SceneFader::OnEnable() { StartRoutine(Fade(FadeDirection::Out)); }

// sceneToLoad is taken by value because the routine uses it after the wait, when a caller's string
// may be gone. Without an image Fade ends at once and the scene still loads.
zelto::Routine SceneFader::FadeAndLoadScene(FadeDirection direction, std::string sceneToLoad) {
    co_await Fade(direction);
    zelto::SceneManager::Of(engine()).LoadScene(sceneToLoad);
}

zelto::Routine SceneFader::Fade(FadeDirection direction) {
    float alpha = direction == FadeDirection::Out ? 1.0f : 0.0f;
    const float fadeEndValue = direction == FadeDirection::Out ? 0.0f : 1.0f;
    if (!fadeOutUIImage) {
        zelto::Log::Error("SceneFader: fadeOutUIImage is not set.");
        co_return;
    }
    if (direction == FadeDirection::Out) {
        while (alpha >= fadeEndValue) {
            SetColorImage(alpha, direction);
            co_await zelto::NextFrame{};
            // The image may have been destroyed during the wait, so it is checked again before the
            // next use.
            if (!fadeOutUIImage) co_return;
        }
        // The last alpha applied can be slightly above 0; disabling the image removes what is
        // left.
        fadeOutUIImage->SetEnabled(false);
    } else {
        fadeOutUIImage->SetEnabled(true);
        // The last alpha applied is the last one inside the range, not exactly 1.
        while (alpha <= fadeEndValue) {
            SetColorImage(alpha, direction);
            co_await zelto::NextFrame{};
            if (!fadeOutUIImage) co_return;
        }
    }
}

void SceneFader::SetColorImage(float& alpha, FadeDirection direction) {
    zelto::Color& c = fadeOutUIImage->color;
    c = zelto::Color{c.r, c.g, c.b, alpha};
    const float sign = direction == FadeDirection::Out ? -1.0f : 1.0f;
    // The alpha is applied before it is stepped, so the first frame shows the start value. With
    // fadeSpeed 0.8 and a 0.02 s frame the step is 0.02 * 1.25 = 0.025, or about 40 frames for a
    // full fade.
    alpha += engine().time().frameTime() * (1.0f / fadeSpeed) * sign;
}
