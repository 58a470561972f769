/*
 * Creates a dialog from a template and carries it through to its closing. DisplayMessageBox
 * duplicates the template, raises the copy above the dialogs already open and fills it through
 * Setup; MessageBoxButton later marks it closed, runs the stored action and destroys the object.
 * When the engine has a trace, opening and closing each write an event with the dialog's texts.
 */
#include "framework/MessageBox.h"

#include "zelto/Engine.h"
#include "zelto/Duplicate.h"
#include "zelto/Log.h"
#include "zelto/AssetStore.h"
#include "zelto/SceneLoader.h"
#include "zelto/Trace.h"
#include "zelto/TypeRegistry.h"
#include "zelto/ui/Button.h"
#include "zelto/ui/Canvas.h"
#include "zelto/ui/Text.h"

using namespace zelto;

ZELTO_COMPONENT(MessageBox, "MessageBox") { t.Operation("MessageBoxButton", &MessageBox::MessageBoxButton); }

MessageBox* MessageBox::DisplayMessageBox(Engine& engine, const std::string& title, const std::string& body,
                                          bool dismissable, std::function<void()> dismissAction) {
    auto tmpl = AssetStore::Of(engine).Load<Template>(RESOURCES_MESSAGE_BOX_TEMPLATE_NAME);
    if (!tmpl) return nullptr;
    SceneObject* clone = Duplicate(engine, *tmpl);
    if (!clone) return nullptr;  // Duplicate has logged why
    MessageBox* box = clone->FindComponent<MessageBox>();
    if (!box) {
        Log::Error("The \"MessageBox\" template's root has no MessageBox component.");
        // The copy is already in the scene, so it is destroyed here; otherwise a dialog nobody can
        // control would remain.
        engine.Destroy(clone);
        return nullptr;
    }
    box->RaiseAboveOpenDialogs();
    box->Setup(title, body, dismissable, std::move(dismissAction));
    return box;
}

void MessageBox::RaiseAboveOpenDialogs() {
    // Canvases of equal sorting order have no defined stacking; a new dialog must cover
    // the ones already open so that taps reach its own button.
    Canvas* own = FindComponent<Canvas>();
    if (!own) return;
    for (MessageBox* other : engine().FindAll<MessageBox>()) {
        // A closed dialog may still be found while it awaits destruction, and it need not be
        // covered.
        if (other == this || other->mClosed) continue;
        // With an own order of 5 and open dialogs at 5 and 7, the order becomes 6 and then 8; met
        // the other way round, 7 gives 8 and 5 changes nothing.
        if (Canvas* c = other->FindComponent<Canvas>(); c && c->stackOrder >= own->stackOrder)
            own->stackOrder = c->stackOrder + 1;
    }
}

void MessageBox::Setup(const std::string& title, const std::string& body, bool dismissable,
                       std::function<void()> closeButton) {
    mTextComponents.clear();
    for (TextGraphic* text : FindAllInSubtree<TextGraphic>()) mTextComponents.emplace_back(text);
    // The title goes to the first text found and the body to the second, so their order in the
    // template matters. With fewer than two, neither is set.
    if (mTextComponents.size() >= 2) {
        mTextComponents[0]->SetText(title);
        mTextComponents[1]->SetText(body);
    }
    if (closeButton) mDelegateMessageBoxAction = std::move(closeButton);
    Button* button = FindInSubtree<Button>();
    if (button) button->sceneObject().SetActive(dismissable);
    if (zelto::Trace* trace = zelto::Trace::Find(engine())) {
        zelto::Trace::Fields buttons = zelto::Trace::Fields::array();
        // The button is listed only when it is shown, by its label's text or, lacking a label, by
        // its object's name.
        if (button && dismissable) {
            TextGraphic* label = button->FindInSubtree<TextGraphic>();
            buttons.push_back(label ? label->text : button->sceneObject().name());
        }
        trace->Write("message_box_opened", {{"title", title}, {"body", body}, {"buttons", buttons}});
    }
}

void MessageBox::MessageBoxButton() {
    // A second press before the deferred destruction must not run the action again.
    if (mClosed) return;
    mClosed = true;
    if (zelto::Trace* trace = zelto::Trace::Find(engine())) {
        // The texts are held by reference and may be gone by now; the event then carries empty
        // strings.
        const bool filled = mTextComponents.size() >= 2 && mTextComponents[0] && mTextComponents[1];
        trace->Write("message_box_closed", {{"title", filled ? mTextComponents[0]->text : std::string()},
                                            {"body", filled ? mTextComponents[1]->text : std::string()}});
    }
    // Taken before the action runs, because afterwards only this reference can tell whether the
    // dialog still exists.
    Ref<MessageBox> self(this);
    if (mDelegateMessageBoxAction) {
        DelegateMessageBoxButtonAction action = mDelegateMessageBoxAction;  // the action may destroy us
        action();
    }
    if (MessageBox* alive = self.get()) alive->engine().Destroy(&alive->sceneObject());
}
