/*
 * Sends pointer input to an EventSystem on a 1080 x 2400 screen and checks which object gets which
 * event, and in what order. Recording components write their calls into one list through a global
 * pointer that the fixture sets and clears. A test moves the pointer, then takes the list and
 * compares it with the full expected sequence. Pointer steps go straight to the system, while taps
 * and touches go through Input and need frames to run.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiFixture.h"
#include "zelto/Input.h"
#include "zelto/ui/Button.h"
#include "zelto/ui/CanvasGroup.h"
#include "zelto/ui/EventHandlers.h"
#include "zelto/ui/EventSystem.h"
#include "zelto/ui/Image.h"
#include "zelto/ui/ScreenRects.h"
#include "zelto/ui/Toggle.h"

using namespace zelto;

namespace {

// Components made by Attach know nothing of the fixture, so they reach its list through this
// pointer. While it is null, Note records nothing.
std::vector<std::string>* gEvents = nullptr;

// An entry is object name, event and pointer key: a press of pointer 0 on Start gives
// "Start:down:0". The key keeps two fingers apart in one list.
void Note(const SceneObject& go, const char* what, const PointerState& d) {
    if (gEvents) gEvents->push_back(go.name() + ":" + what + ":" + std::to_string(d.pointerKey));
}

// Records every pointer event it gets, with the pointer's id.
class Listener : public SwitchableComponent,
                 public HoverStartReceiver,
                 public HoverEndReceiver,
                 public PressReceiver,
                 public ReleaseReceiver,
                 public TapReceiver {
public:
    void OnHoverStart(PointerState& d) override { Note(sceneObject(), "enter", d); }
    void OnHoverEnd(PointerState& d) override { Note(sceneObject(), "exit", d); }
    void OnPress(PointerState& d) override { Note(sceneObject(), "down", d); }
    void OnRelease(PointerState& d) override { Note(sceneObject(), "up", d); }
    void OnTap(PointerState& d) override { Note(sceneObject(), "click", d); }
};

// A draggable source and a drop target, as the widget demos use them.
class Draggable : public SwitchableComponent, public DragStartReceiver, public DragMoveReceiver, public DragEndReceiver {
public:
    void OnDragStart(PointerState& d) override {
        Note(sceneObject(), "begin", d);
        EXPECT_EQ(d.dragTarget(), &sceneObject());
    }
    void OnDragMove(PointerState& d) override { Note(sceneObject(), "drag", d); }
    void OnDragEnd(PointerState& d) override { Note(sceneObject(), "end", d); }
};
class DropTarget : public SwitchableComponent, public DropReceiver, public HoverStartReceiver {
public:
    void OnDropReceived(PointerState& d) override {
        Note(sceneObject(), "drop", d);
        // Reads the target during the drop, so it must still be set then; "none" in the list would
        // show that it was cleared too early.
        dropped.push_back(d.dragTarget() ? d.dragTarget()->name() : "none");
    }
    void OnHoverStart(PointerState& d) override {
        if (d.dragTarget()) Note(sceneObject(), "hover", d);
    }
    std::vector<std::string> dropped;
};

class EventSystemTest : public testsupport::UiTest {
protected:
    EventSystemTest() {
        gEvents = &events;
        system = engine.CreateSceneObject("EventSystem")->Attach<EventSystem>();
    }
    // Runs before the members and the base fixture go, so an event sent during teardown cannot
    // reach the destroyed list.
    ~EventSystemTest() override { gEvents = nullptr; }

    // Asks for hits without sending events. The whole list stays in results, so a test can look
    // behind the returned object; no hit gives null.
    SceneObject* Hit(Vector2 p) {
        PointerState d(system);
        d.position = p;
        system->FindHits(d, results);
        return results.empty() ? nullptr : results.front().sceneObject.get();
    }
    Image* MakeImage(const std::string& name, Transform* parent, Vector2 centre, Vector2 size) {
        return MakeBox(name, parent, centre, size)->Attach<Image>();
    }
    // Empties the list as it returns it, so the next check sees just what came after this call.
    std::vector<std::string> Take() { return std::exchange(events, {}); }

    EventSystem* system = nullptr;
    std::vector<UiHit> results;
    std::vector<std::string> events;
};

using V = std::vector<std::string>;
// Box positions count from the parent's centre, pointer positions from the screen's bottom-left
// corner, so a box at {0, 0} on a canvas lies under this point.
const Vector2 kCentre{540, 1200};

TEST_F(EventSystemTest, HitsGoToTheHighestSortingOrderThenTheLastDrawn) {
    Canvas* low = MakeCanvas("Low", 0);
    Canvas* high = MakeCanvas("High", 5);
    MakeImage("LowBack", &low->transform(), {0, 0}, {400, 400});
    MakeImage("LowFront", &low->transform(), {0, 0}, {200, 200});
    MakeImage("HighImage", &high->transform(), {300, 0}, {200, 200});

    EXPECT_EQ(Hit(kCentre)->name(), "LowFront");  // later sibling draws on top
    // LowFront ends at x = 640 and HighImage starts at 740, so at 690 only LowBack, which spans
    // 340 to 740, is hit.
    EXPECT_EQ(Hit({540 + 150, 1200})->name(), "LowBack");
    EXPECT_EQ(Hit({540 + 300, 1200})->name(), "HighImage");
    EXPECT_EQ(Hit({10, 10}), nullptr);

    MakeImage("HighCover", &high->transform(), {0, 0}, {600, 600});
    EXPECT_EQ(Hit(kCentre)->name(), "HighCover");
    // The new order counts at once, with no frame in between. HighImage starts at x = 740 and
    // misses the centre, so three of the four graphics are found.
    high->stackOrder = -1;
    EXPECT_EQ(Hit(kCentre)->name(), "LowFront");
    ASSERT_EQ(results.size(), 3u);  // every graphic under the point, front first
    EXPECT_EQ(results[2].sceneObject->name(), "HighCover");
}

TEST_F(EventSystemTest, CanvasesOfEqualOrderStackNewestOnTop) {
    for (int i = 0; i < 4; ++i) {
        Canvas* c = MakeCanvas(("Dialog" + std::to_string(i)).c_str(), 90);
        MakeImage(("Panel" + std::to_string(i)).c_str(), &c->transform(), {0, 0}, {400, 400});
    }
    EXPECT_EQ(Hit(kCentre)->name(), "Panel3");
}

TEST_F(EventSystemTest, CanvasGroupsTargetFlagsAndDisabledCanvasesLetHitsThrough) {
    Canvas* canvas = MakeCanvas("Canvas");
    MakeImage("Back", &canvas->transform(), {0, 0}, {400, 400});
    // Panel has no graphic of its own, so whenever Front lets a hit through, Back gets it.
    auto* panel = MakeBox("Panel", &canvas->transform(), {0, 0}, {300, 300});
    Image* front = MakeImage("Front", &panel->transform(), {0, 0}, {200, 200});
    auto* group = panel->Attach<CanvasGroup>();
    EXPECT_EQ(Hit(kCentre)->name(), "Front");

    group->blocksInput = false;
    EXPECT_EQ(Hit(kCentre)->name(), "Back");
    auto* inner = front->sceneObject().Attach<CanvasGroup>();
    inner->ignoresOuterGroups = true;  // a group that ignores its parents decides alone
    EXPECT_EQ(Hit(kCentre)->name(), "Front");
    // A disabled group has no say, override included, so the outer group's setting applies to
    // Front again.
    inner->SetEnabled(false);
    EXPECT_EQ(Hit(kCentre)->name(), "Back");

    group->blocksInput = true;
    front->takesHits = false;
    EXPECT_EQ(Hit(kCentre)->name(), "Back");
    front->takesHits = true;
    auto* nested = panel->Attach<Canvas>();
    nested->SetEnabled(false);  // a disabled canvas hides what is under it
    EXPECT_EQ(Hit(kCentre)->name(), "Back");
    nested->SetEnabled(true);
    EXPECT_EQ(Hit(kCentre)->name(), "Front");
    panel->SetActive(false);
    EXPECT_EQ(Hit(kCentre)->name(), "Back");
}

TEST_F(EventSystemTest, ScriptedTapPressesAndClicksTheButtonAtItsPath) {
    Canvas* canvas = MakeCanvas("Canvas");
    auto* buttonGo = MakeBox("Start", &canvas->transform(), {100, -300}, {200, 80});
    buttonGo->Attach<Image>();
    auto* button = buttonGo->Attach<Button>();
    buttonGo->Attach<Listener>();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });

    std::string error;
    auto point = Input::ScreenPointOf(engine, "Canvas/Start", error);
    ASSERT_TRUE(point.has_value()) << error;
    EXPECT_EQ(*point, (Vector2{640, 900}));
    Input::Of(engine).Tap(*point);
    Frames(2);
    EXPECT_EQ(clicks, 1);
    // Two frames carry the whole tap. The click follows the release, and the exit comes last, once
    // the finger has gone.
    EXPECT_EQ(Take(), (V{"Start:enter:0", "Start:down:0", "Start:up:0", "Start:click:0", "Start:exit:0"}));
    EXPECT_EQ(system->selection(), buttonGo);

    // A non-interactable button takes the press but does not click.
    button->SetInteractable(false);
    EXPECT_EQ(system->selection(), nullptr);
    Input::Of(engine).Tap(*point);
    Frames(2);
    EXPECT_EQ(clicks, 1);
}

TEST_F(EventSystemTest, PressDraggedOffTheButtonDoesNotClick) {
    Canvas* canvas = MakeCanvas("Canvas");
    auto* go = MakeBox("B", &canvas->transform(), {0, 0}, {200, 200});
    go->Attach<Image>();
    go->Attach<Listener>();
    // The fields are pointer key, position, pressed in this step and released in this step.
    system->ProcessPointer({3, kCentre, true, false});
    system->ProcessPointer({3, {10, 10}, false, false});
    system->ProcessPointer({3, {10, 10}, false, true});
    // The release still goes to the object that was pressed, though the pointer has left it; only
    // the click is withheld.
    EXPECT_EQ(Take(), (V{"B:enter:3", "B:down:3", "B:exit:3", "B:up:3"}));
}

TEST_F(EventSystemTest, TogglesNotifyFromCodeAsFromTapsButNotWithoutNotify) {
    Canvas* canvas = MakeCanvas("Canvas");
    auto* go = MakeBox("Flash", &canvas->transform(), {0, 0}, {100, 100});
    go->Attach<Image>();
    auto* check = MakeImage("Check", &go->transform(), {0, 0}, {50, 50});
    auto* toggle = go->Attach<Toggle>();
    toggle->graphic = check;
    std::vector<bool> seen;
    toggle->onValueChanged.AddListener([&](bool on) { seen.push_back(on); });

    // The toggle starts checked, so this first call is a change and is reported.
    toggle->SetChecked(false);
    toggle->SetChecked(false);  // no change, no call
    toggle->SetCheckedQuietly(true);
    // The quiet call left it checked, so the tap turns it off and adds the second false. A true in
    // the list would mean that the quiet call had notified.
    system->ProcessPointer({0, kCentre, true, false});
    system->ProcessPointer({0, kCentre, false, true});
    EXPECT_EQ(seen, (std::vector<bool>{false, false}));
    EXPECT_FALSE(toggle->checked());
    Advance(0.2);
    EXPECT_FLOAT_EQ(check->renderedAlpha(), 0.0f);  // the check mark faded out
}

TEST_F(EventSystemTest, TwoFingersDragAndDropAtTheSameTime) {
    Canvas* canvas = MakeCanvas("Canvas");
    auto* left = MakeBox("Left", &canvas->transform(), {-300, 0}, {200, 200});
    left->Attach<Image>();
    left->Attach<Draggable>();
    auto* right = MakeBox("Right", &canvas->transform(), {300, 0}, {200, 200});
    right->Attach<Image>();
    right->Attach<Draggable>();
    auto* bin = MakeBox("Bin", &canvas->transform(), {0, -600}, {400, 200});
    bin->Attach<Image>();
    auto* target = bin->Attach<DropTarget>();
    const Vector2 binPoint{540, 600};

    auto& input = Input::Of(engine);
    // Finger id, position, movement since the last frame, phase. The fingers start on the centres
    // of Left (540 - 300) and Right (540 + 300).
    input.SetTouches({{1, {240, 1200}, {}, FingerPhase::Down, 1}, {2, {840, 1200}, {}, FingerPhase::Down, 1}});
    Frames(1);
    EXPECT_EQ(Take(), V{});  // presses alone start no drag
    input.SetTouches({{1, {240, 1100}, {0, -100}, FingerPhase::Moving, 1}, {2, {840, 1195}, {0, -5}, FingerPhase::Moving, 1}});
    Frames(1);
    EXPECT_EQ(Take(), (V{"Left:begin:1", "Left:drag:1"}));  // finger 2 is still under the threshold
    input.SetTouches({{1, binPoint, {300, -500}, FingerPhase::Moving, 1}, {2, binPoint, {-300, -595}, FingerPhase::Moving, 1}});
    Frames(1);
    // Finger 1 is handled completely before finger 2, and a hover change comes before the drag
    // calls. DropTarget notes a hover only with a drag target, so "Bin:hover:2" ahead of
    // "Right:begin:2" shows that the target is set before the drag begins.
    EXPECT_EQ(Take(), (V{"Bin:hover:1", "Left:drag:1", "Bin:hover:2", "Right:begin:2", "Right:drag:2"}));
    EXPECT_EQ(system->FindPointer(1)->hoverObject(), bin);
    input.SetTouches({{1, binPoint, {}, FingerPhase::Lifted, 1}, {2, binPoint, {}, FingerPhase::Resting, 1}});
    Frames(1);
    EXPECT_EQ(Take(), (V{"Bin:drop:1", "Left:end:1"}));
    // A lifted finger's pointer is forgotten after its drop and end calls, while the other
    // finger's drag goes on.
    EXPECT_EQ(system->FindPointer(1), nullptr);
    EXPECT_TRUE(system->FindPointer(2)->dragging);
    input.SetTouches({{2, binPoint, {}, FingerPhase::Lifted, 1}});
    Frames(1);
    EXPECT_EQ(Take(), (V{"Bin:drop:2", "Right:end:2"}));
    EXPECT_EQ(target->dropped, (V{"Left", "Right"}));
}

TEST_F(EventSystemTest, EnterAndExitFollowThePointerAcrossNestedObjects) {
    Canvas* canvas = MakeCanvas("Canvas");
    auto* outer = MakeBox("Outer", &canvas->transform(), {0, 0}, {600, 600});
    outer->Attach<Image>();
    outer->Attach<Listener>();
    auto* inner = MakeBox("Inner", &outer->transform(), {0, 0}, {200, 200});
    inner->Attach<Image>();
    inner->Attach<Listener>();
    // x = 790 is inside Outer (240 to 840) but outside Inner (440 to 640), so the pointer enters
    // Outer alone. Take then throws away that enter and the press.
    system->ProcessPointer({0, {540 + 250, 1200}, true, false});
    Take();
    system->ProcessPointer({0, kCentre, false, false});
    EXPECT_EQ(Take(), V{"Inner:enter:0"});  // still inside the outer one
    system->ProcessPointer({0, {10, 10}, false, false});
    EXPECT_EQ(Take(), (V{"Outer:exit:0", "Inner:exit:0"}));  // in the order they were entered
    EXPECT_FALSE(system->IsPointerOverUi(0));
}

}  // namespace
