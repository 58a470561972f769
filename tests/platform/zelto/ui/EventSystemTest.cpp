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
#include "zelto/ui/RectTransformUtility.h"
#include "zelto/ui/Toggle.h"

using namespace zelto;

namespace {

std::vector<std::string>* gEvents = nullptr;

void Note(const GameObject& go, const char* what, const PointerEventData& d) {
    if (gEvents) gEvents->push_back(go.name() + ":" + what + ":" + std::to_string(d.pointerId));
}

// Records every pointer event it gets, with the pointer's id.
class Listener : public Behaviour,
                 public IPointerEnterHandler,
                 public IPointerExitHandler,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler {
public:
    void OnPointerEnter(PointerEventData& d) override { Note(gameObject(), "enter", d); }
    void OnPointerExit(PointerEventData& d) override { Note(gameObject(), "exit", d); }
    void OnPointerDown(PointerEventData& d) override { Note(gameObject(), "down", d); }
    void OnPointerUp(PointerEventData& d) override { Note(gameObject(), "up", d); }
    void OnPointerClick(PointerEventData& d) override { Note(gameObject(), "click", d); }
};

// A draggable source and a drop target, as the widget demos use them.
class Draggable : public Behaviour, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
public:
    void OnBeginDrag(PointerEventData& d) override {
        Note(gameObject(), "begin", d);
        EXPECT_EQ(d.pointerDrag(), &gameObject());
    }
    void OnDrag(PointerEventData& d) override { Note(gameObject(), "drag", d); }
    void OnEndDrag(PointerEventData& d) override { Note(gameObject(), "end", d); }
};
class DropTarget : public Behaviour, public IDropHandler, public IPointerEnterHandler {
public:
    void OnDrop(PointerEventData& d) override {
        Note(gameObject(), "drop", d);
        dropped.push_back(d.pointerDrag() ? d.pointerDrag()->name() : "none");
    }
    void OnPointerEnter(PointerEventData& d) override {
        if (d.pointerDrag()) Note(gameObject(), "hover", d);
    }
    std::vector<std::string> dropped;
};

class EventSystemTest : public testsupport::UiTest {
protected:
    EventSystemTest() {
        gEvents = &events;
        system = GameObject::Create("EventSystem")->AddComponent<EventSystem>();
    }
    ~EventSystemTest() override { gEvents = nullptr; }

    GameObject* Hit(Vector2 p) {
        PointerEventData d(system);
        d.position = p;
        system->RaycastAll(d, results);
        return results.empty() ? nullptr : results.front().gameObject.get();
    }
    Image* MakeImage(const std::string& name, Transform* parent, Vector2 centre, Vector2 size) {
        return MakeBox(name, parent, centre, size)->AddComponent<Image>();
    }
    std::vector<std::string> Take() { return std::exchange(events, {}); }

    EventSystem* system = nullptr;
    std::vector<RaycastResult> results;
    std::vector<std::string> events;
};

using V = std::vector<std::string>;
const Vector2 kCentre{540, 1200};

TEST_F(EventSystemTest, HitsGoToTheHighestSortingOrderThenTheLastDrawn) {
    Canvas* low = MakeCanvas("Low", 0);
    Canvas* high = MakeCanvas("High", 5);
    MakeImage("LowBack", &low->transform(), {0, 0}, {400, 400});
    MakeImage("LowFront", &low->transform(), {0, 0}, {200, 200});
    MakeImage("HighImage", &high->transform(), {300, 0}, {200, 200});

    EXPECT_EQ(Hit(kCentre)->name(), "LowFront");  // later sibling draws on top
    EXPECT_EQ(Hit({540 + 150, 1200})->name(), "LowBack");
    EXPECT_EQ(Hit({540 + 300, 1200})->name(), "HighImage");
    EXPECT_EQ(Hit({10, 10}), nullptr);

    MakeImage("HighCover", &high->transform(), {0, 0}, {600, 600});
    EXPECT_EQ(Hit(kCentre)->name(), "HighCover");
    high->sortingOrder = -1;
    EXPECT_EQ(Hit(kCentre)->name(), "LowFront");
    ASSERT_EQ(results.size(), 3u);  // every graphic under the point, front first
    EXPECT_EQ(results[2].gameObject->name(), "HighCover");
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
    auto* panel = MakeBox("Panel", &canvas->transform(), {0, 0}, {300, 300});
    Image* front = MakeImage("Front", &panel->transform(), {0, 0}, {200, 200});
    auto* group = panel->AddComponent<CanvasGroup>();
    EXPECT_EQ(Hit(kCentre)->name(), "Front");

    group->blocksRaycasts = false;
    EXPECT_EQ(Hit(kCentre)->name(), "Back");
    auto* inner = front->gameObject().AddComponent<CanvasGroup>();
    inner->ignoreParentGroups = true;  // a group that ignores its parents decides alone
    EXPECT_EQ(Hit(kCentre)->name(), "Front");
    inner->SetEnabled(false);
    EXPECT_EQ(Hit(kCentre)->name(), "Back");

    group->blocksRaycasts = true;
    front->raycastTarget = false;
    EXPECT_EQ(Hit(kCentre)->name(), "Back");
    front->raycastTarget = true;
    auto* nested = panel->AddComponent<Canvas>();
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
    buttonGo->AddComponent<Image>();
    auto* button = buttonGo->AddComponent<Button>();
    buttonGo->AddComponent<Listener>();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });

    std::string error;
    auto point = Input::ScreenPointOf(engine, "Canvas/Start", error);
    ASSERT_TRUE(point.has_value()) << error;
    EXPECT_EQ(*point, (Vector2{640, 900}));
    Input::Current().Tap(*point);
    Frames(2);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(Take(), (V{"Start:enter:0", "Start:down:0", "Start:up:0", "Start:click:0", "Start:exit:0"}));
    EXPECT_EQ(system->currentSelectedGameObject(), buttonGo);

    // A non-interactable button takes the press but does not click.
    button->SetInteractable(false);
    EXPECT_EQ(system->currentSelectedGameObject(), nullptr);
    Input::Current().Tap(*point);
    Frames(2);
    EXPECT_EQ(clicks, 1);
}

TEST_F(EventSystemTest, PressDraggedOffTheButtonDoesNotClick) {
    Canvas* canvas = MakeCanvas("Canvas");
    auto* go = MakeBox("B", &canvas->transform(), {0, 0}, {200, 200});
    go->AddComponent<Image>();
    go->AddComponent<Listener>();
    system->ProcessPointer({3, kCentre, true, false});
    system->ProcessPointer({3, {10, 10}, false, false});
    system->ProcessPointer({3, {10, 10}, false, true});
    EXPECT_EQ(Take(), (V{"B:enter:3", "B:down:3", "B:exit:3", "B:up:3"}));
}

TEST_F(EventSystemTest, TogglesNotifyFromCodeAsFromTapsButNotWithoutNotify) {
    Canvas* canvas = MakeCanvas("Canvas");
    auto* go = MakeBox("Flash", &canvas->transform(), {0, 0}, {100, 100});
    go->AddComponent<Image>();
    auto* check = MakeImage("Check", &go->transform(), {0, 0}, {50, 50});
    auto* toggle = go->AddComponent<Toggle>();
    toggle->graphic = check;
    std::vector<bool> seen;
    toggle->onValueChanged.AddListener([&](bool on) { seen.push_back(on); });

    toggle->SetIsOn(false);
    toggle->SetIsOn(false);  // no change, no call
    toggle->SetIsOnWithoutNotify(true);
    system->ProcessPointer({0, kCentre, true, false});
    system->ProcessPointer({0, kCentre, false, true});
    EXPECT_EQ(seen, (std::vector<bool>{false, false}));
    EXPECT_FALSE(toggle->isOn());
    Advance(0.2);
    EXPECT_FLOAT_EQ(check->GetAlpha(), 0.0f);  // the check mark faded out
}

TEST_F(EventSystemTest, TwoFingersDragAndDropAtTheSameTime) {
    Canvas* canvas = MakeCanvas("Canvas");
    auto* left = MakeBox("Left", &canvas->transform(), {-300, 0}, {200, 200});
    left->AddComponent<Image>();
    left->AddComponent<Draggable>();
    auto* right = MakeBox("Right", &canvas->transform(), {300, 0}, {200, 200});
    right->AddComponent<Image>();
    right->AddComponent<Draggable>();
    auto* bin = MakeBox("Bin", &canvas->transform(), {0, -600}, {400, 200});
    bin->AddComponent<Image>();
    auto* target = bin->AddComponent<DropTarget>();
    const Vector2 binPoint{540, 600};

    auto& input = Input::Current();
    input.SetTouches({{1, {240, 1200}, {}, TouchPhase::Began, 1}, {2, {840, 1200}, {}, TouchPhase::Began, 1}});
    Frames(1);
    EXPECT_EQ(Take(), V{});  // presses alone start no drag
    input.SetTouches({{1, {240, 1100}, {0, -100}, TouchPhase::Moved, 1}, {2, {840, 1195}, {0, -5}, TouchPhase::Moved, 1}});
    Frames(1);
    EXPECT_EQ(Take(), (V{"Left:begin:1", "Left:drag:1"}));  // finger 2 is still under the threshold
    input.SetTouches({{1, binPoint, {300, -500}, TouchPhase::Moved, 1}, {2, binPoint, {-300, -595}, TouchPhase::Moved, 1}});
    Frames(1);
    EXPECT_EQ(Take(), (V{"Bin:hover:1", "Left:drag:1", "Bin:hover:2", "Right:begin:2", "Right:drag:2"}));
    EXPECT_EQ(system->GetPointerData(1)->pointerEnter(), bin);
    input.SetTouches({{1, binPoint, {}, TouchPhase::Ended, 1}, {2, binPoint, {}, TouchPhase::Stationary, 1}});
    Frames(1);
    EXPECT_EQ(Take(), (V{"Bin:drop:1", "Left:end:1"}));
    EXPECT_EQ(system->GetPointerData(1), nullptr);
    EXPECT_TRUE(system->GetPointerData(2)->dragging);
    input.SetTouches({{2, binPoint, {}, TouchPhase::Ended, 1}});
    Frames(1);
    EXPECT_EQ(Take(), (V{"Bin:drop:2", "Right:end:2"}));
    EXPECT_EQ(target->dropped, (V{"Left", "Right"}));
}

TEST_F(EventSystemTest, EnterAndExitFollowThePointerAcrossNestedObjects) {
    Canvas* canvas = MakeCanvas("Canvas");
    auto* outer = MakeBox("Outer", &canvas->transform(), {0, 0}, {600, 600});
    outer->AddComponent<Image>();
    outer->AddComponent<Listener>();
    auto* inner = MakeBox("Inner", &outer->transform(), {0, 0}, {200, 200});
    inner->AddComponent<Image>();
    inner->AddComponent<Listener>();
    system->ProcessPointer({0, {540 + 250, 1200}, true, false});
    Take();
    system->ProcessPointer({0, kCentre, false, false});
    EXPECT_EQ(Take(), V{"Inner:enter:0"});  // still inside the outer one
    system->ProcessPointer({0, {10, 10}, false, false});
    EXPECT_EQ(Take(), (V{"Outer:exit:0", "Inner:exit:0"}));  // in the order they were entered, as the engine does
    EXPECT_FALSE(system->IsPointerOverGameObject(0));
}

}  // namespace
