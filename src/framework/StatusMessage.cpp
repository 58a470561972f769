/*
 * Shows one message at a time in a text whose visibility is the alpha of a canvas group. The
 * instance is cloned on first request, kept in AppStatics and prepared by Init, so later requests
 * return it while it lives. The text doubles as the busy flag: while it is not empty, fading
 * messages are dropped, and the fade routine has to empty it at the end to let the next one in.
 */
#include "framework/StatusMessage.h"

#include <cmath>

#include "framework/AppStatics.h"
#include "framework/SafeAreaManager.h"
#include "zelto/Engine.h"
#include "zelto/Duplicate.h"
#include "zelto/Log.h"
#include "zelto/AssetStore.h"
#include "zelto/SceneLoader.h"
#include "zelto/Trace.h"
#include "zelto/TypeRegistry.h"
#include "zelto/ui/CanvasGroup.h"
#include "zelto/ui/RectTransform.h"
#include "zelto/ui/Text.h"

using namespace zelto;

ZELTO_COMPONENT(StatusMessage, "StatusMessage") {}


namespace {

// Round half to even at one decimal, as the platform's rounding of doubles does.
float RoundToTenth(float f) {
    // Removes float drift: 0.9f less 0.1f lands slightly below 0.8, which times ten rounds to 8
    // and gives 0.8 again.
    return static_cast<float>(std::nearbyint(static_cast<double>(f) * 10.0) / 10.0);
}

}  // namespace

CanvasGroup* StatusMessage::canvasGroup() const { return mCanvasGroup.get(); }
TextGraphic* StatusMessage::messageText() const { return mMessage.get(); }

StatusMessage* StatusMessage::Instance(Engine& engine) {
    zelto::Ref<StatusMessage>& kept = AppStatics::Of(engine).statusMessage;
    if (StatusMessage* live = kept.get()) return live;

    auto tmpl = AssetStore::Of(engine).Load<Template>(RESOURCES_STATUS_MESSAGE_TEMPLATE_NAME);
    if (!tmpl) return nullptr;
    SceneObject* clone = Duplicate(engine, *tmpl);
    if (!clone) return nullptr;  // Duplicate has logged why
    StatusMessage* instance = clone->FindComponent<StatusMessage>();
    if (!instance) {
        Log::Error("The \"StatusMessage\" template's root has no StatusMessage component.");
        // A clone without the component is of no use and is not kept, so leaving it would add
        // another copy to the scene at each request.
        engine.Destroy(clone);
        return nullptr;
    }
    kept = instance;
    instance->Init();
    return instance;
}

void StatusMessage::Init() {
    if (mInitialized) return;
    mCanvasGroup = FindInSubtree<CanvasGroup>();
    if (mCanvasGroup) mCanvasGroup->alpha = 0;
    mMessage = FindInSubtree<TextGraphic>();
    if (mMessage) mMessage->SetText("");
    if (!mCanvasGroup || !mMessage)
        Log::Error("The \"StatusMessage\" template needs a CanvasGroup and a Text; the status line shows nothing.");
    mInitialized = true;

    // The first child is taken as the panel and held to the top of the safe area only. The
    // manager's list only grows, so mInitialized must keep this from running twice.
    if (transform().childCount() == 0) return;
    auto* panel = dynamic_cast<RectTransform*>(transform().GetChild(0));
    SafeAreaManager* safeArea = engine().FindFirst<SafeAreaManager>();
    if (panel && safeArea) safeArea->AddSafeAreaRect(panel, true, false);
}

void StatusMessage::Display(const std::string& message, bool fadeOut) {
    TextGraphic* text = mMessage.get();
    CanvasGroup* group = mCanvasGroup.get();
    if (!text || !group) return;  // reported by Init

    // Dropped, not queued: whatever is on screen stays.
    if (fadeOut && !text->text.empty()) return;

    // A fade left running would go on lowering the alpha and finally erase the new message, so it
    // is stopped before the text changes.
    if (mFadeRoutine) {
        StopRoutine(mFadeRoutine);
        mFadeRoutine = {};
    }
    text->SetText(message);
    if (zelto::Trace* trace = zelto::Trace::Find(engine())) {
        if (message.empty())
            trace->Write("status_cleared");
        else
            trace->Write("status_shown", {{"text", message}, {"fades", fadeOut}});
    }
    if (fadeOut) {
        group->alpha = 1;
        mFadeRoutine = StartRoutine(FadeOut());
    } else {
        group->alpha = message.empty() ? 0.0f : 1.0f;
    }
}

Routine StatusMessage::FadeOut() {
    co_await WaitSeconds{1.0f};
    // Rounding keeps the steps at exact tenths, so 0.0 is reached and shown for a frame:
    // eleven frames whatever the frame rate.
    float f = 1.0f;
    while (f >= 0) {
        f = RoundToTenth(f);
        if (CanvasGroup* group = mCanvasGroup.get()) group->alpha = f;
        co_await NextFrame{};
        f -= 0.1f;
    }
    if (TextGraphic* text = mMessage.get()) {
        if (zelto::Trace* trace = zelto::Trace::Find(engine())) trace->Write("status_faded", {{"text", text->text}});
        text->SetText("");
    }
    // With the handle cleared, isFading turns false and a later Display does not try to stop a
    // finished routine.
    mFadeRoutine = {};
}
