// Virtual buttons: the AR layer's button component pressed from the session
// while its image target is tracked, and the handler that turns presses into
// the look of the buttons and the delayed released event.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "experiences/targets/VirtualButtonEventHandler.h"
#include "platform/trekora/ArTestSupport.h"
#include "trekora/TargetObservers.h"
#include "trekora/VirtualButton.h"
#include "zelto/render/Material.h"
#include "zelto/render/MeshRenderer.h"

using trekora::Session;
using trekora::SessionError;
using trekora::VirtualButton;

namespace {

// An image target "Board" with buttons Red and Blue (each with its plane's
// renderer) and the handler; events go to `events`.
class VirtualButtonsTest : public trekoratest::ArTest {
protected:
    // The buttons must exist below the board before the handler is attached: a test reads the
    // handler's button count straight after Build, with no frame run in between.
    void Build(float delay = 0.5f) {
        board = AddObserver<trekora::ImageTargetBehaviour>("Board");
        for (const char* name : {"Red", "Blue"}) {
            auto* go = engine.CreateSceneObject(name, &board->transform());
            auto* b = go->Attach<VirtualButton>();
            b->Name = name;
            // Each renderer begins with a material that is neither the default nor the pressed
            // one, so a look the handler never touched can be told from one it set.
            go->Attach<zelto::MeshRenderer>()->SetSlotMaterial(start);
            buttons.push_back(b);
        }
        handler = board->sceneObject().Attach<VirtualButtonEventHandler>();
        handler->VirtualButtonDefault = normal;
        handler->VirtualButtonPressed = pressed;
        handler->ButtonReleaseTimeDelay = delay;
        // Each event is stored with the engine frame in which it was raised, such as "pressed@1",
        // which lets a test check the timing as well as the order.
        handler->OnVirtualButtonPressed.AddListener([this] { events.push_back("pressed@" + Now()); });
        handler->OnVirtualButtonReleased.AddListener([this] { events.push_back("released@" + Now()); });
    }
    std::string Now() { return std::to_string(engine.frame()); }
    std::shared_ptr<zelto::Material> MaterialOf(int i) {
        return buttons[size_t(i)]->planeRenderer()->slotMaterial();
    }
    void Track(trekora::Status s = trekora::Status::TRACKED) { board->ReportStatus({s, trekora::StatusInfo::NORMAL}); }

    // Materials are compared as shared pointers, so what counts is the object and not its name.
    // Each call of Named makes a separate object.
    std::shared_ptr<zelto::Material> start = Named("Start"), normal = Named("Default"), pressed = Named("Pressed");
    static std::shared_ptr<zelto::Material> Named(const char* n) {
        auto m = std::make_shared<zelto::Material>(nullptr);
        m->name = n;
        return m;
    }
    trekora::ImageTargetBehaviour* board = nullptr;
    std::vector<VirtualButton*> buttons;
    VirtualButtonEventHandler* handler = nullptr;
    std::vector<std::string> events;
};

TEST_F(VirtualButtonsTest, TheHandlerCollectsTheButtonsBelowItAndLeavesThemWhenDestroyed) {
    Build();
    EXPECT_EQ(handler->buttonCount(), 2u);
    EXPECT_EQ(buttons[0]->handlerCount(), 2u);
    // The handler is destroyed at once, so the counts can be read on the next line. Both
    // registrations on each button must go with it, or a later press would call into a destroyed
    // object.
    engine.DestroyNow(handler);
    EXPECT_EQ(buttons[0]->handlerCount(), 0u);
    EXPECT_EQ(buttons[1]->handlerCount(), 0u);
}

TEST_F(VirtualButtonsTest, APressIsSeenOnlyWhileTheTargetIsTracked) {
    Build();
    Frames(1);
    // Extended tracking counts as not tracked here, although the target still has a pose in that
    // state.
    for (auto s : {trekora::Status::NO_POSE, trekora::Status::LIMITED, trekora::Status::EXTENDED_TRACKED}) {
        Track(s);
        buttons[0]->ReportPressed(true);
        EXPECT_FALSE(buttons[0]->pressed()) << int(s);
    }
    EXPECT_TRUE(events.empty());
    Track();
    buttons[0]->ReportPressed(true);
    buttons[0]->ReportPressed(true);  // no change: nothing more
    EXPECT_TRUE(buttons[0]->pressed());
    EXPECT_EQ(events.size(), 1u);
    EXPECT_TRUE(log->Contains("OnButtonPressed: Red"));
    // Losing the target lets go of the held button.
    Track(trekora::Status::EXTENDED_TRACKED);
    EXPECT_FALSE(buttons[0]->pressed());
    EXPECT_TRUE(log->Contains("OnButtonReleased: Red"));
}

TEST_F(VirtualButtonsTest, PressedLookForAllButtonsAndOneDelayedReleaseAfterTheLastIsLetGo) {
    Build(0.5f);
    Frames(1);
    Track();
    buttons[0]->ReportPressed(true);
    EXPECT_EQ(MaterialOf(0), pressed);
    EXPECT_EQ(MaterialOf(1), pressed) << "every button takes the pressed look";
    // The held count goes 1, 2, 1 over these three reports: Red down, Blue down, Red up. The
    // pressed look depends on that count and not on which button was pressed first.
    buttons[1]->ReportPressed(true);
    buttons[0]->ReportPressed(false);
    EXPECT_EQ(MaterialOf(0), pressed) << "Blue is still held";
    EXPECT_EQ(handler->heldCount(), 1u);
    // One second is twice the delay, so a release wrongly started by letting go of Red would have
    // been raised by now.
    Advance(1.0);
    EXPECT_EQ(events, (std::vector<std::string>{"pressed@1", "pressed@1"})) << "no release while one is held";
    // The frame is noted just before the last button is let go, since the delay counts from there:
    // 0.5 * 60 = 30 frames later.
    const int64_t releasedAt = engine.frame();
    buttons[1]->ReportPressed(false);
    EXPECT_EQ(MaterialOf(0), normal);
    EXPECT_EQ(MaterialOf(1), normal);
    Advance(1.0);
    ASSERT_EQ(events.size(), 3u);
    // 0.5 s at 60 frames a second after the release.
    EXPECT_EQ(events[2], "released@" + std::to_string(releasedAt + 30));
}

TEST_F(VirtualButtonsTest, APressWithinTheDelayCallsOffTheRelease) {
    Build(0.5f);
    Frames(1);
    Track();
    buttons[0]->ReportPressed(true);
    buttons[0]->ReportPressed(false);
    // A quarter of a second is half the delay, so the second press comes while the release is
    // still pending. The full second after it passes the time at which that release was due.
    Advance(0.25);
    buttons[0]->ReportPressed(true);
    Advance(1.0);
    EXPECT_EQ(events.size(), 2u);
    // Searching backwards from position 0 can match only at the start of the string, so this is a
    // prefix test.
    for (const auto& e : events) EXPECT_EQ(e.rfind("pressed@", 0), 0u) << e;
}

TEST_F(VirtualButtonsTest, AZeroDelayReleasesOnTheRoutinesNextStepNotInTheHandler) {
    Build(0.0f);
    Frames(1);
    Track();
    buttons[0]->ReportPressed(true);
    buttons[0]->ReportPressed(false);
    // The single event is the press. Even with no delay the release waits for the routine's next
    // step, which the following frame supplies.
    EXPECT_EQ(events.size(), 1u) << "not raised inside the release handler";
    Frames(1);
    EXPECT_EQ(events.size(), 2u);
}

TEST_F(VirtualButtonsTest, AMissingMaterialLeavesTheLookAsItIs) {
    Build();
    // With no pressed material the swap is skipped and the renderers keep their first one, but the
    // pressed event is still raised.
    handler->VirtualButtonPressed = nullptr;
    Frames(1);
    Track();
    buttons[0]->ReportPressed(true);
    EXPECT_EQ(MaterialOf(0), start);
    EXPECT_EQ(events.size(), 1u);
}

TEST_F(VirtualButtonsTest, SessionEntriesPressAndReleaseTheButtonsOfATrackedTarget) {
    UseSession(R"("targets": [{"name": "Board", "kind": "image"}])",
               R"({"t": 0.2, "virtualButtons": {"pressed": ["Red"]}},
                  {"t": 0.3, "observers": {"Board": {"status": "TRACKED", "info": "NORMAL"}}},
                  {"t": 0.5, "virtualButtons": {"pressed": ["Red"]}},
                  {"t": 0.7, "virtualButtons": {"released": ["Red"], "pressed": ["Blue"]}},
                  {"t": 0.9, "virtualButtons": {"released": ["Blue"]}})");
    AddCamera();
    // With a zero delay a release that is not called off shows up on the next step, which makes
    // the hand-over at 0.7 a strict check.
    Build(0.0f);
    StartEngine();
    // Three steps reach 0.3, so one step is 0.1 s. The early press was dropped and not kept for
    // later, since tracking begins at 0.3 and still no event comes.
    Frames(3, DT);  // t = 0.3: the press at 0.2 came while the target was not tracked
    EXPECT_TRUE(events.empty());
    Frames(2, DT);
    EXPECT_TRUE(buttons[0]->pressed());
    // These steps reach 0.7, where one entry lets go of Red and presses Blue. Blue's press calls
    // off the pending release before the routine can step.
    Frames(2, DT);  // released first, then pressed: the look stays, no release
    EXPECT_FALSE(buttons[0]->pressed());
    EXPECT_TRUE(buttons[1]->pressed());
    EXPECT_EQ(MaterialOf(0), pressed);
    // Four more steps reach 1.1, past Blue's release at 0.9, which leaves time for the released
    // event to be raised.
    Frames(4, DT);
    EXPECT_EQ(log->Texts(zelto::LogLevel::Info).size() >= 4, true);
    std::vector<std::string> lines;
    for (const auto& t : log->Texts())
        if (t.rfind("OnButton", 0) == 0) lines.push_back(t);
    EXPECT_EQ(lines, (std::vector<std::string>{"OnButtonPressed: Red", "OnButtonReleased: Red", "OnButtonPressed: Blue",
                                               "OnButtonReleased: Blue"}));
    // The three events are the press of Red, the press of Blue and one release after Blue. The log
    // has four lines because it reports each button on its own.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[2].rfind("released@", 0), 0u);
}

TEST(VirtualButtonSessionFormat, EntriesAreCheckedWhenTheSessionLoads) {
    // The message is looked for as a part of the error text. The last two cases give just the
    // timeline position, so the wording after it is left open.
    struct Bad {
        const char* entry;
        const char* message;
    };
    const Bad cases[] = {
        {R"({"t": 0, "virtualButtons": {"held": ["Red"]}})", "timeline[0]: unknown key 'held' in virtualButtons"},
        {R"({"t": 0, "virtualButtons": {"pressed": [""]}})", "timeline[0]: a virtual button's name is empty"},
        {R"({"t": 0, "virtualButtons": {"pressed": "Red"}})", "timeline[0]:"},
        {R"({"t": 0, "virtualButtons": {"pressed": [3]}})", "timeline[0]:"},
    };
    for (const Bad& c : cases) {
        try {
            Session::Parse(trekoratest::SessionText("", c.entry), "s.json");
            // Reaching this line means that Parse accepted the entry, as a rejected one jumps to
            // the catch below.
            ADD_FAILURE() << c.entry << " was taken";
        } catch (const SessionError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    auto s = Session::Parse(
        trekoratest::SessionText("", R"({"t": 1, "virtualButtons": {"pressed": ["A", "B"], "released": ["C"]}})"),
        "s.json");
    // One entry with two presses and one release becomes three separate events, in the order C, A,
    // B, although the entry lists its presses first.
    ASSERT_EQ(s->buttonEvents.size(), 3u);
    // Releases come first, so one entry can hand the press from one button to another.
    EXPECT_EQ(s->buttonEvents[0].button, "C");
    EXPECT_FALSE(s->buttonEvents[0].pressed);
    EXPECT_EQ(s->buttonEvents[2].button, "B");
    EXPECT_TRUE(s->buttonEvents[2].pressed);
}

}  // namespace
