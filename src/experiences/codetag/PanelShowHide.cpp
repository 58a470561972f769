/*
 * Puts text and a sprite on a panel and drives its animator by triggers. Show() fills in the
 * contents before it asks for the animation; Hide() and ResetShowTrigger() touch just the
 * triggers, so the last contents stay in place.
 */
#include "experiences/codetag/PanelShowHide.h"

#include "experiences/codetag/CodetagUtilities.h"
#include "zelto/Log.h"
#include "zelto/SceneObject.h"
#include "zelto/TypeRegistry.h"
#include "zelto/render/Sprite.h"

ZELTO_COMPONENT(PanelShowHide, "PanelShowHide") {
    t.Field("PanelAnimator", &PanelShowHide::PanelAnimator);
    t.Field("PanelImage", &PanelShowHide::PanelImage);
    t.Field("PanelInfo", &PanelShowHide::PanelInfo);
    t.Operation("Hide", &PanelShowHide::Hide);
    t.Operation("ResetShowTrigger", &PanelShowHide::ResetShowTrigger);
}

void PanelShowHide::Show(const std::string& idText, const std::string& dataType, const std::string& description,
                         std::shared_ptr<zelto::Sprite> sprite) {
    zelto::Animator* animator = PanelAnimator.get();
    zelto::TextGraphic* info = PanelInfo.get();
    zelto::Image* image = PanelImage.get();
    // All three parts are checked before any is changed, so an incomplete setup cannot leave the
    // panel half filled.
    if (!animator || !info || !image) {
        zelto::Log::Error("PanelShowHide on '" + sceneObject().name() +
                          "' needs its PanelAnimator, PanelImage and PanelInfo set.");
        return;
    }
    // A hide trigger still pending would otherwise work against this show.
    animator->ClearTrigger(ANIMATION_HIDE_PANEL);
    info->SetText(CodetagUtilities::PanelText(idText, dataType, description));
    image->sprite = std::move(sprite);
    // While layer 0 is in the show state no trigger is set, so none is left pending to reopen the
    // panel after a later Hide().
    if (!animator->CurrentStateInfo(0).Matches(ANIMATION_SHOW_ANIM_NAME)) animator->SetTrigger(ANIMATION_SHOW_PANEL);
}

void PanelShowHide::Hide() {
    if (zelto::Animator* animator = PanelAnimator.get()) animator->SetTrigger(ANIMATION_HIDE_PANEL);
}

void PanelShowHide::ResetShowTrigger() {
    if (zelto::Animator* animator = PanelAnimator.get()) animator->ClearTrigger(ANIMATION_SHOW_PANEL);
}
