/*
 * Passes a visibility wish to the FadeObject on this object and to the one on GrabbableRock; their
 * own updates then do the fading.
 */
#include "content/RockPileController.h"

#include "zelto/Log.h"
#include "zelto/SceneObject.h"
#include "zelto/TypeRegistry.h"

ZELTO_COMPONENT(RockPileController, "RockPileController") {
    t.Field("GrabbableRock", &RockPileController::GrabbableRock);
    t.Operation("FadeIn", &RockPileController::FadeIn);
    t.Operation("FadeOut", &RockPileController::FadeOut);
}

// Looked up once, so SetVisible logs an error if it runs before this.
void RockPileController::OnCreate() { mFadeController = FindComponent<FadeObject>(); }

void RockPileController::SetVisible(bool visible) {
    FadeObject* pile = mFadeController.get();
    if (!pile) {
        zelto::Log::Error("RockPileController: no FadeObject on '" + sceneObject().name() + "'.");
        return;
    }
    pile->IsVisible = visible;
    // The rock is optional: without it, or without a fader on it, the pile fades alone.
    if (zelto::Transform* rock = GrabbableRock.get())
        if (auto* fader = rock->sceneObject().FindComponent<FadeObject>()) fader->IsVisible = visible;
}
