#pragma once
// The screen panel with the closest marker's data, shown and hidden through
// its animator's triggers.

#include <memory>
#include <string>

#include "zelto/Component.h"
#include "zelto/Object.h"
#include "zelto/anim/Animator.h"
#include "zelto/ui/Image.h"
#include "zelto/ui/Text.h"

namespace zelto {
class Sprite;
}

class PanelShowHide : public zelto::SwitchableComponent {
public:
    static constexpr const char* ANIMATION_HIDE_PANEL = "HidePanel";
    static constexpr const char* ANIMATION_SHOW_PANEL = "ShowPanel";
    static constexpr const char* ANIMATION_SHOW_ANIM_NAME = "ShowAnim";

    zelto::Ref<zelto::Animator> PanelAnimator;
    zelto::Ref<zelto::Image> PanelImage;
    zelto::Ref<zelto::TextGraphic> PanelInfo;

    // Fills the panel and shows it; a panel already shown only changes its contents.
    void Show(const std::string& idText, const std::string& dataType, const std::string& description,
              std::shared_ptr<zelto::Sprite> sprite);
    // Bound to a tap on the panel.
    void Hide();
    // Clears a pending show trigger.
    void ResetShowTrigger();
};
