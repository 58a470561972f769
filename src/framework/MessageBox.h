#pragma once
// A modal dialog with a title, a body and an optional close button, cloned
// from the "MessageBox" template resource for every call. Dialogs are
// independent: each close button runs its own dialog's action only.

#include <functional>
#include <string>
#include <vector>

#include "zelto/Component.h"
#include "zelto/Object.h"

namespace zelto {
class TextGraphic;
}

class MessageBox : public zelto::SwitchableComponent {
public:
    // The close button's action: no arguments, no result.
    using DelegateMessageBoxButtonAction = std::function<void()>;

    static constexpr const char* RESOURCES_MESSAGE_BOX_TEMPLATE_NAME = "MessageBox";

    // Opens a new dialog at the root of the current scene; the close button is shown
    // when `dismissable`. `dismissAction` may be empty. Returns the dialog, or none
    // when the resource store lacks the template.
    static MessageBox* DisplayMessageBox(zelto::Engine& engine, const std::string& title, const std::string& body,
                                         bool dismissable, std::function<void()> dismissAction);

    // Bound to the close button: runs the action, then destroys the dialog.
    void MessageBoxButton();

    // The active texts found when the dialog was filled: [0] title, [1] body.
    const std::vector<zelto::Ref<zelto::TextGraphic>>& textComponents() const { return mTextComponents; }

private:
    void Setup(const std::string& title, const std::string& body, bool dismissable,
               std::function<void()> closeButton);
    void RaiseAboveOpenDialogs();

    std::vector<zelto::Ref<zelto::TextGraphic>> mTextComponents;
    DelegateMessageBoxButtonAction mDelegateMessageBoxAction;
    bool mClosed = false;
};
