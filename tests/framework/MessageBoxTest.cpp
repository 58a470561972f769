/*
 * Makes dialogs through DisplayMessageBox and follows them from their texts and button to the
 * action and their removal. The first fixture invokes the button's click event directly and needs
 * no event system, while the second sends real taps to see which of two stacked dialogs takes
 * them. Closing marks the dialog's object for destruction, and it is gone after the next frame.
 * The tests therefore hold a Ref, which turns false once the object no longer exists, and run a
 * frame before they look at it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/MessageBox.h"
#include "support/AppTest.h"
#include "support/EngineTest.h"
#include "zelto/AssetStore.h"
#include "zelto/SceneLoader.h"
#include "zelto/ui/Button.h"
#include "zelto/ui/EventSystem.h"
#include "zelto/ui/Text.h"

using namespace zelto;

namespace {

class MessageBoxTest : public testsupport::EngineTest {
protected:
    // The true includes inactive objects. A dialog that cannot be dismissed keeps its button
    // switched off, and the plain search would give null for it.
    static Button* CloseButton(MessageBox& box) { return box.FindInSubtree<Button>(true); }
    // A press as the user makes it: through the button's click event, bound in the template.
    static void Press(MessageBox& box) { CloseButton(box)->onClick.Invoke(); }
    static std::string TextAt(MessageBox& box, size_t i) { return box.textComponents().at(i)->text; }
};

TEST_F(MessageBoxTest, FillsTitleAndBodyAndShowsTheButtonWhenDismissable) {
    MessageBox* box = MessageBox::DisplayMessageBox(engine, "Title", "<color=red>Body</color>", true, nullptr);
    ASSERT_NE(box, nullptr);
    // The dialog is a root object of the active scene, not a child of whatever is on screen
    // already.
    EXPECT_EQ(box->transform().parent(), nullptr);
    EXPECT_EQ(box->sceneObject().scene(), &engine.activeScene());
    ASSERT_GE(box->textComponents().size(), 2u);
    EXPECT_EQ(TextAt(*box, 0), "Title");
    EXPECT_EQ(TextAt(*box, 1), "<color=red>Body</color>");
    EXPECT_TRUE(CloseButton(*box)->sceneObject().activeInTree());

    // Without an action the button only closes the dialog.
    Press(*box);
    // Taken after the press: the dialog still exists until the frame below has run.
    Ref<MessageBox> ref(box);
    Frames(1);
    EXPECT_FALSE(ref);
}

TEST_F(MessageBoxTest, DialogsAreIndependentAndEachButtonRunsItsOwnAction) {
    std::vector<std::string> ran;
    MessageBox* first = MessageBox::DisplayMessageBox(engine, "One", "1", true, [&] { ran.push_back("one"); });
    MessageBox* second = MessageBox::DisplayMessageBox(engine, "Two", "2", true, [&] { ran.push_back("two"); });
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(TextAt(*first, 0), "One");
    Ref<MessageBox> firstRef(first), secondRef(second);

    // The younger dialog is pressed first, so the recorded order differs from the order of
    // creation and a mixed-up action would show.
    Press(*second);
    EXPECT_EQ(ran, std::vector<std::string>{"two"});
    Press(*second);  // pressed again before it has gone: the action does not run twice
    EXPECT_EQ(ran, std::vector<std::string>{"two"});
    Frames(1);
    EXPECT_FALSE(secondRef);
    ASSERT_TRUE(firstRef);

    Press(*first);
    EXPECT_EQ(ran, (std::vector<std::string>{"two", "one"}));
    Frames(1);
    EXPECT_FALSE(firstRef);
}

TEST_F(MessageBoxTest, ActionRunsBeforeTheDialogGoesAway) {
    // Filled in after the dialog is made, because the action is handed over before there is a
    // pointer to it. The capture by reference lets the action see the later value.
    Ref<MessageBox> seen;
    // Starts as false, so the test also fails if the action does not run at all.
    bool aliveInAction = false;
    MessageBox* box = MessageBox::DisplayMessageBox(engine, "T", "B", true, [&] {
        aliveInAction = seen && !seen->sceneObject().destroyRequested();
    });
    seen = box;
    box->MessageBoxButton();
    EXPECT_TRUE(aliveInAction);
    // No frame has run since the button method, so the request is visible while the object is
    // still there to be asked.
    EXPECT_TRUE(box->sceneObject().destroyRequested());
}

TEST_F(MessageBoxTest, NotDismissableHasNoButtonAndNeverRunsItsAction) {
    bool ran = false;
    MessageBox* box = MessageBox::DisplayMessageBox(engine, "T", "B", false, [&] { ran = true; });
    ASSERT_NE(box, nullptr);
    // The button is switched off and not removed, which is why one search finds it and the default
    // one below does not.
    EXPECT_FALSE(CloseButton(*box)->sceneObject().selfActive());
    EXPECT_EQ(box->FindInSubtree<Button>(), nullptr);
    Frames(120);
    EXPECT_FALSE(ran);
    EXPECT_TRUE(Ref<MessageBox>(box));
}

TEST_F(MessageBoxTest, TemplateShapes) {
    struct Case {
        const char* name;
        const char* objects;  // the template's root object
        // The title and body are written when the dialog has two active texts. Otherwise its texts
        // stay as the template has them.
        bool filled;          // title and body set
        bool closable;        // a button exists
    };
    // The "one text" box holds two texts, but one is inactive and does not count, so neither is
    // overwritten. Its button is bound to the box by the id "b". The "no button" box is asked to
    // be dismissable and is still shown with its texts filled in.
    const Case cases[] = {
        {"missing", nullptr, false, false},
        {"one text", R"({"name": "Box", "id": "b", "components": [{"type": "MessageBox"}], "children": [
            {"name": "Only", "components": [{"type": "Text", "fields": {"text": "kept"}}]},
            {"name": "Off", "active": false, "components": [{"type": "Text", "fields": {"text": "inactive"}}]},
            {"name": "Close", "components": [{"type": "Button", "fields": {"onClick": [
                {"target": "b", "component": "MessageBox", "method": "MessageBoxButton"}]}}]}]})",
         false, true},
        {"no button", R"({"name": "Box", "components": [{"type": "MessageBox"}], "children": [
            {"name": "T", "components": [{"type": "Text"}]}, {"name": "B", "components": [{"type": "Text"}]}]})",
         true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the store so that the template added next is the one this case gets.
        AssetStore::Of(engine).Clear();
        if (c.objects)
            AssetStore::Of(engine).Add<Template>(
                "MessageBox", Template::FromText(std::string(R"({"objects": [)") + c.objects + "]}", "MessageBox"));
        else
            AssetStore::Of(engine).Add<Template>("MessageBox", nullptr);
        log->Clear();
        // Taken before the call, to show that a missing template leaves no half-made object behind
        // in the scene.
        const size_t roots = engine.activeScene().rootObjects().size();
        MessageBox* box = MessageBox::DisplayMessageBox(engine, "Title", "Body", true, nullptr);
        // Holds for each shape, the missing template included: it is reported by the null result
        // and not in the log.
        EXPECT_TRUE(log->entries().empty());
        if (!c.objects) {
            EXPECT_EQ(box, nullptr);
            EXPECT_EQ(engine.activeScene().rootObjects().size(), roots);
            continue;
        }
        ASSERT_NE(box, nullptr);
        std::vector<std::string> texts;
        // Inactive texts are collected too, so that the check also sees whether the switched-off
        // one was left untouched.
        for (auto* t : box->FindAllInSubtree<TextGraphic>(true)) texts.push_back(t->text);
        if (c.filled)
            EXPECT_EQ(texts, (std::vector<std::string>{"Title", "Body"}));
        else
            EXPECT_EQ(texts, (std::vector<std::string>{"kept", "inactive"}));
        EXPECT_EQ(box->FindInSubtree<Button>() != nullptr, c.closable);
    }
}

}  // namespace

namespace {

// Taps go through the event system, so the dialog on top takes them.
class MessageBoxTapTest : public testsupport::AppTest {};

TEST_F(MessageBoxTapTest, ATapClosesOnlyTheTopDialog) {
    // No scene file is loaded in this test, so the event system that delivers the taps has to be
    // made by hand.
    engine.CreateSceneObject("EventSystem")->Attach<EventSystem>();
    std::vector<std::string> ran;
    Ref<MessageBox> first = MessageBox::DisplayMessageBox(engine, "One", "1", true, [&] { ran.push_back("one"); });
    Ref<MessageBox> second = MessageBox::DisplayMessageBox(engine, "Two", "2", true, [&] { ran.push_back("two"); });
    Frames(1);

    // The path fits either dialog and is used for its place on screen. Which of them reacts is up
    // to the event system, and the newer one lies on top.
    Tap("MessageBox(Clone)/Dialog/CloseButton");  // both sit at the same place on screen
    EXPECT_EQ(ran, std::vector<std::string>{"two"});
    EXPECT_TRUE(first);
    EXPECT_FALSE(second);

    // The same tap now reaches the older dialog, as nothing covers it any more.
    Tap("MessageBox(Clone)/Dialog/CloseButton");
    EXPECT_EQ(ran, (std::vector<std::string>{"two", "one"}));
    EXPECT_FALSE(first);
}

}  // namespace
