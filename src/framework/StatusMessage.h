#pragma once
// The status line: one line of text near the top of the screen, shown until
// replaced or faded out by itself. One instance per scene, cloned on first
// use from the "StatusMessage" template resource.

#include <string>

#include "zelto/Component.h"
#include "zelto/Object.h"
#include "zelto/Routine.h"

namespace zelto {
class CanvasGroup;
class TextGraphic;
}  // namespace zelto

class StatusMessage : public zelto::SwitchableComponent {
public:
    static constexpr const char* RESOURCES_STATUS_MESSAGE_TEMPLATE_NAME = "StatusMessage";

    // The current scene's status line, created from the template when there is none;
    // none when the resource store lacks the template.
    static StatusMessage* Instance(zelto::Engine& engine);

    // With fadeOut the message shows for 1 s and then fades over eleven frames; a fading
    // message never replaces one on screen. Without it the message stays until replaced;
    // "" clears the line.
    void Display(const std::string& message, bool fadeOut);

    // --- for tests and diagnostics ---
    zelto::CanvasGroup* canvasGroup() const;
    zelto::TextGraphic* messageText() const;
    bool isFading() const { return bool(mFadeRoutine); }
    // Forgets the instance, as a scene switch does.
    static void ResetStatics() { sStatusMessage.reset(); }

private:
    void Init();
    zelto::Routine FadeOut();

    // The one process-wide status-line instance; a destroyed one reads as none.
    static zelto::Ref<StatusMessage> sStatusMessage;

    zelto::Ref<zelto::CanvasGroup> mCanvasGroup;
    zelto::Ref<zelto::TextGraphic> mMessage;
    bool mInitialized = false;
    zelto::RoutineHandle mFadeRoutine;
};
