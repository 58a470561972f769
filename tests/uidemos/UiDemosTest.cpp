// The UI widget demos: drags with their icons (two fingers at once, a source
// disabled mid-drag), drop targets and their highlight, window drag clamps,
// resize clamps, tilt settling, the panel manager's opening, closing and
// selection, colour sliders and clicks on 3D objects, slider labels and the
// scrolling detail texture.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/zelto/ui/UiFixture.h"
#include "uidemos/DragAndDrop.h"
#include "uidemos/PanelManager.h"
#include "uidemos/ValueWidgets.h"
#include "uidemos/WindowHandles.h"
#include "zelto/AssetStore.h"
#include "zelto/Input.h"
#include "zelto/SceneLoader.h"
#include "zelto/anim/Animator.h"
#include "zelto/anim/StateBehaviour.h"
#include "zelto/physics/Collider.h"
#include "zelto/physics/ObjectClicks.h"
#include "zelto/render/Camera.h"
#include "zelto/render/Light.h"
#include "zelto/render/Material.h"
#include "zelto/render/MeshRenderer.h"
#include "zelto/render/Sprite.h"
#include "zelto/render/Texture.h"
#include "zelto/ui/Button.h"
#include "zelto/ui/CanvasGroup.h"
#include "zelto/ui/EventSystem.h"
#include "zelto/ui/Image.h"
#include "zelto/ui/Text.h"

using namespace zelto;

namespace {

// Every fixture below builds on this one. The tests either feed touches or a pointer into Input
// and run frames, or call a widget's handlers directly with a hand-made PointerState, which needs
// no frame.
class UiDemosTest : public testsupport::UiTest {
protected:
    UiDemosTest() { system = engine.CreateSceneObject("EventSystem")->Attach<EventSystem>(); }

    // The sprite covers the whole w by h texture, so its native size is known: 64 by 32 for the
    // drag source.
    std::shared_ptr<Sprite> Picture(int w, int h) {
        auto texture = std::make_shared<PixelTexture>(w, h);
        return Sprite::Create(texture, {0, 0, float(w), float(h)});
    }
    // Replaces the whole touch list and runs one frame, so each call names every finger still
    // down, a motionless one as Resting.
    void Touch(std::vector<zelto::Touch> touches) {
        Input::Of(engine).SetTouches(std::move(touches));
        Frames(1);
    }
    // Drops z, so that an object's world position can be compared directly with a pointer position
    // in the canvas tests.
    static Vector2 Near(const SceneObject* go) {
        const Vector3 p = go->transform().position();
        return {p.x, p.y};
    }

    EventSystem* system = nullptr;
};

// --- drag and drop ---

class DragAndDropTest : public UiDemosTest {
protected:
    // Builds a drag source and a bin on one canvas. The bin's own image is the container that
    // lights up; a smaller image inside it shows the dropped picture.
    DragAndDropTest() {
        canvas = MakeCanvas("Canvas");
        source = MakeBox("Source", &canvas->transform(), {-300, 600}, {200, 200});
        sourceImage = source->Attach<Image>();
        sourceImage->sprite = Picture(64, 32);
        drag = source->Attach<DragMe>();
        drag->dragOnSurfaces = false;
        auto* bin = MakeBox("Bin", &canvas->transform(), {0, -600}, {400, 200});
        container = bin->Attach<Image>();
        container->color = {0.2f, 0.2f, 0.2f, 1};
        auto* shown = MakeBox("Shown", &bin->transform(), {0, 0}, {100, 100});
        received = shown->Attach<Image>();
        // This image sits at the centre of the bin, right where binPoint lands. It takes no hits,
        // so they reach the bin, which holds the DropMe.
        received->takesHits = false;
        bin->SetActive(false);  // its enable step reads the container's colour
        drop = bin->Attach<DropMe>();
        drop->containerImage = Ref<Image>(container);
        drop->receivingImage = Ref<Image>(received);
        // Both images are set by now and the container is grey, so 0.2, 0.2, 0.2 is the colour
        // that the tests expect back after a highlight.
        bin->SetActive(true);
    }

    Canvas* canvas = nullptr;
    SceneObject* source = nullptr;
    Image *sourceImage = nullptr, *container = nullptr, *received = nullptr;
    DragMe* drag = nullptr;
    DropMe* drop = nullptr;
    // The boxes' centres on the screen, counted from the canvas centre at 540, 1200: 540 - 300 =
    // 240 and 1200 + 600 = 1800 for the source, 1200 - 600 = 600 for the bin. They must change
    // with the boxes above.
    const Vector2 sourcePoint{240, 1800}, binPoint{540, 600};
};

// One DragMe serves several pointers at once and keeps an icon for each finger id. Both fingers
// start on the same source, so an icon shared between them would show up here.
TEST_F(DragAndDropTest, TwoFingersDragTwoIconsAndOneDropsItsPictureOnTheTarget) {
    Touch({{1, sourcePoint, {}, FingerPhase::Down, 1}, {2, sourcePoint, {}, FingerPhase::Down, 1}});
    // The second pair is the step since the last frame: for finger 1, 300 - 240 = 60 and 1500 -
    // 1800 = -300.
    Touch({{1, {300, 1500}, {60, -300}, FingerPhase::Moving, 1}, {2, {800, 1900}, {560, 100}, FingerPhase::Moving, 1}});
    ASSERT_EQ(drag->dragCount(), 2u);
    SceneObject* one = drag->IconOf(1);
    SceneObject* two = drag->IconOf(2);
    ASSERT_TRUE(one && two);
    EXPECT_NE(one, two);
    EXPECT_EQ(one->name(), "icon");
    EXPECT_EQ(&one->transform().parent()->sceneObject(), &canvas->sceneObject());
    // The icon travels under the finger. If it blocked input, it would cover the bin and the bin
    // would get neither hover nor drop.
    EXPECT_FALSE(one->FindComponent<CanvasGroup>()->blocksInput);
    EXPECT_EQ(one->FindComponent<Image>()->sprite, sourceImage->sprite);
    // The source box is 200 by 200, so 64 by 32 can only come from the picture.
    EXPECT_EQ(Rt(one).extraSize(), (Vector2{64, 32})) << "the picture's native size";
    const Vector2 a = Near(one), b = Near(two);
    EXPECT_NEAR(a.x, 300, 0.5);
    EXPECT_NEAR(a.y, 1500, 0.5);
    EXPECT_NEAR(b.x, 800, 0.5);
    EXPECT_NEAR(b.y, 1900, 0.5);

    // Finger 1 over the bin: the container lights up; finger 2 moves its own icon only.
    Touch({{1, binPoint, {240, -900}, FingerPhase::Moving, 1}, {2, {700, 1900}, {-100, 0}, FingerPhase::Moving, 1}});
    EXPECT_EQ(container->color, drop->highlightColor);
    EXPECT_NEAR(Near(drag->IconOf(2)).x, 700, 0.5);
    EXPECT_NEAR(Near(drag->IconOf(1)).x, 540, 0.5);
    // Lifting over the bin is both the drop and the end of finger 1's drag: the picture is taken,
    // the colour restored, and the count falls from 2 to 1. Finger 2 stays listed, so its drag
    // goes on.
    Touch({{1, binPoint, {}, FingerPhase::Lifted, 1}, {2, {700, 1900}, {}, FingerPhase::Resting, 1}});
    EXPECT_EQ(received->drawnSprite(), sourceImage->sprite);
    EXPECT_EQ(container->color, (Color{0.2f, 0.2f, 0.2f, 1})) << "back to its own colour";
    EXPECT_EQ(drag->IconOf(1), nullptr);
    EXPECT_EQ(drag->dragCount(), 1u);

    // The source goes away mid-drag: its icon goes with it, not left on the canvas.
    Ref<SceneObject> icon(drag->IconOf(2));
    source->SetActive(false);
    Frames(1);
    // A Ref tests false once its object is destroyed, where a plain pointer kept from before would
    // dangle.
    EXPECT_FALSE(icon) << "the icon is destroyed";
    EXPECT_EQ(drag->dragCount(), 0u);
}

// Calls the handlers directly, so that each reason to refuse a drop is tried alone.
TEST_F(DragAndDropTest, DropsOfOtherObjectsAndTargetsWithoutTheirImage) {
    auto* plain = MakeBox("Plain", &canvas->transform(), {300, 600}, {200, 200});
    plain->Attach<Image>()->sprite = Picture(8, 8);
    PointerState data(system);
    data.SetDragTarget(plain);
    // Lit by hand, because the container is still grey here and a drop that forgot to reset the
    // colour would pass unnoticed.
    container->color = drop->highlightColor;
    drop->OnDropReceived(data);
    EXPECT_EQ(received->drawnSprite(), nullptr) << "no DragMe: the picture is not taken";
    EXPECT_EQ(container->color, (Color{0.2f, 0.2f, 0.2f, 1})) << "the colour is reset all the same";
    drop->OnHoverStart(data);
    EXPECT_EQ(container->color, (Color{0.2f, 0.2f, 0.2f, 1})) << "no highlight for what cannot be dropped";

    data.SetDragTarget(source);
    // Only the container is taken away; the source and the receiving image are valid. Putting it
    // back below makes the same drop work, which shows that the container was what stopped it.
    drop->containerImage = {};
    drop->OnDropReceived(data);
    EXPECT_EQ(received->drawnSprite(), nullptr) << "a target without its container takes no drop";
    drop->containerImage = Ref<Image>(container);
    drop->OnDropReceived(data);
    EXPECT_EQ(received->drawnSprite(), sourceImage->sprite);

    // No canvas above: no drag starts.
    auto* loose = MakeBox("Loose", nullptr, {0, 0}, {10, 10});
    loose->Attach<Image>();
    auto* looseDrag = loose->Attach<DragMe>();
    looseDrag->OnDragStart(data);
    EXPECT_EQ(looseDrag->dragCount(), 0u);
    // The search climbs from Shown to Bin to Canvas. A null start gives null.
    EXPECT_EQ(DragMe::FindInParents<Canvas>(&received->sceneObject()), canvas) << "two levels up";
    EXPECT_EQ(DragMe::FindInParents<Canvas>(nullptr), nullptr);
}

// --- windows ---

class WindowTest : public UiDemosTest {
protected:
    // All boxes share one centre. The container reaches 500 each way and the window 75, which
    // gives the drag limit of 500 - 75 = 425.
    WindowTest() {
        canvas = MakeCanvas("Canvas");
        container = MakeBox("Container", &canvas->transform(), {0, 0}, {1000, 1000});
        window = MakeBox("Window", &container->transform(), {0, 0}, {150, 150});
        handle = MakeBox("Handle", &window->transform(), {0, 0}, {40, 40});
    }
    void Press(PressReceiver& r, Vector2 at) {
        data.position = at;
        r.OnPress(data);
    }
    void DragTo(DragMoveReceiver& r, Vector2 at) {
        data.position = at;
        r.OnDragMove(data);
    }

    Canvas* canvas = nullptr;
    SceneObject *container = nullptr, *window = nullptr, *handle = nullptr;
    // Shared by Press and DragTo, so what a test sets in it, such as the press camera, holds for
    // the whole gesture. Only the position changes between calls.
    PointerState data{nullptr};
};

TEST_F(WindowTest, ResizingClampsToItsLimitsAndDraggingDownMakesItTaller) {
    auto* resize = handle->Attach<ResizePanel>();
    struct Case {
        const char* name;
        Vector2 move;
        Vector2 size;
    };
    // Each case starts at 150 by 150. Moving right adds width and moving down adds height, each
    // then clamped to 100 to 400. So 500 right gives 650, cut to 400; 80 up gives 70, raised to
    // 100; 20 left and 100 down give 130 by 250 with no clamp.
    const Case cases[] = {
        {"500 right: clamped to the widest", {500, 0}, {400, 150}},
        {"80 up: clamped from 70 to the smallest", {0, 80}, {150, 100}},
        {"100 down and 20 left", {-20, -100}, {130, 250}},
        {"far down-left", {-900, -900}, {100, 400}},
    };
    const Vector2 press{540, 1200};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset before the press, so that each case measures from 150 and not from the size the
        // last case left.
        Rt(window).SetExtraSize({150, 150});
        Press(*resize, press);
        DragTo(*resize, press + c.move);
        EXPECT_EQ(Rt(window).extraSize(), c.size);
    }
}

TEST_F(WindowTest, AResizeWhosePointMissesTheWindowsPlaneIsIgnored) {
    auto* resize = handle->Attach<ResizePanel>();
    auto* eye = engine.CreateSceneObject("Eye");
    eye->transform().SetPosition({540, 1200, -1000});
    auto* camera = eye->Attach<Camera>();
    // With a press camera set, a pointer position stands for a ray from that camera, and the drag
    // is measured where the ray meets the window's plane.
    data.pressHit.castCamera = camera;
    const Vector2 centre{540, 1200};
    Press(*resize, centre);
    // 40 right and 40 down widens and heightens the window. The exact growth depends on the
    // perspective, so the checks ask only for more than 160.
    DragTo(*resize, centre + Vector2{40, -40});
    const Vector2 size = Rt(window).extraSize();
    EXPECT_GT(size.x, 160.0f) << "through the camera the drag widens it";
    EXPECT_GT(size.y, 160.0f);
    // Turned edge-on to the camera: the ray through the centre runs along the window's plane.
    window->transform().localRotation = Quaternion::Euler(0, 90, 0);
    DragTo(*resize, centre);
    EXPECT_EQ(Rt(window).extraSize(), size) << "no point on the plane: no jump";
}

// The whole window has to stay inside its container, not just its centre.
TEST_F(WindowTest, AWindowDraggedPastItsContainerStopsAtTheEdge) {
    auto* dragPanel = handle->Attach<DragPanel>();
    const Vector2 press{540, 1200};
    Press(*dragPanel, press);
    DragTo(*dragPanel, press + Vector2{100, 50});
    EXPECT_NEAR(window->transform().localPosition.x, 100, 1e-3);
    EXPECT_NEAR(window->transform().localPosition.y, 50, 1e-3);
    // Measured from the press, not from the last drag: x would be 900 and y -2000, and both stop
    // at 425 from the centre.
    DragTo(*dragPanel, press + Vector2{900, -2000});
    EXPECT_NEAR(window->transform().localPosition.x, 500 - 75, 1e-3) << "its right edge on the container's";
    EXPECT_NEAR(window->transform().localPosition.y, -500 + 75, 1e-3);
    // A new press starts from where it is now.
    Press(*dragPanel, press);
    // 425 - 25 = 400. Had the second press kept the first one's start of 0, the result would be
    // -25.
    DragTo(*dragPanel, press + Vector2{-25, 0});
    EXPECT_NEAR(window->transform().localPosition.x, 400, 1e-3);

    // A handle without a window and container does nothing.
    auto* orphan = MakeBox("Orphan", nullptr, {0, 0}, {10, 10})->Attach<DragPanel>();
    // There is nothing to check afterwards: the test passes if neither call fails on the absent
    // parents.
    Press(*orphan, press);
    DragTo(*orphan, press + Vector2{5, 5});
}

TEST_F(WindowTest, TheWindowSettlesTiltedFiveDegreesTowardsThePointerAtTheRightEdge) {
    window->transform().localRotation = Quaternion::identity();
    window->Attach<TiltWindow>();
    // The pointer counts from the screen centre as -1 to 1 on each axis: (1080 - 540) / 540 = 1
    // across and 0 up, so the window aims for 5 degrees about y and none about x.
    Input::Of(engine).SetPointer({1080, 1200}, false);
    Frames(1);
    const float first = window->transform().localRotation.eulerAngles().y;
    EXPECT_GT(first, 0.0f);
    EXPECT_LT(first, 1.0f) << "it eases in, at 5 per second";
    // Five seconds at a rate of 5 per second leave almost nothing of the difference, so the angle
    // can be checked to a thousandth of a degree.
    Advance(5);
    const Vector3 e = window->transform().localRotation.eulerAngles();
    EXPECT_NEAR(e.y, 5.0f, 1e-3);
    EXPECT_NEAR(e.x, 0.0f, 1e-3);
    // The bottom-left corner: -1, -1, so +3 about x and -5 about y.
    Input::Of(engine).SetPointer({0, 0}, false);
    Advance(5);
    const Vector3 f = window->transform().localRotation.eulerAngles();
    EXPECT_NEAR(f.x, 3.0f, 1e-3);
    // Euler angles read back from 0 to 360, so -5 degrees appears as 355.
    EXPECT_NEAR(f.y, 355.0f, 1e-3);
}

// --- panels ---

class PanelManagerTest : public UiDemosTest {
protected:
    // Before is selected ahead of any panel, as the selection to return to when a panel closes.
    // The manager starts with no initially open panel, so nothing opens until a test asks.
    PanelManagerTest() {
        canvas = MakeCanvas("Canvas");
        before = MakeBox("Before", &canvas->transform(), {0, 0}, {100, 100});
        before->Attach<Image>();
        before->Attach<Button>();
        system->SetSelection(before);
        a = Panel("A");
        b = Panel("B");
        manager = engine.CreateSceneObject("Manager")->Attach<PanelManager>();
    }
    // Makes a panel that is inactive at first, so the manager has to activate it. Its buttons are
    // child 0, which is off, and child 1, which can be selected; the tests rely on this order and
    // on the names ending in Off and On.
    Animator* Panel(const std::string& name) {
        auto* go = MakeBox(name, &canvas->transform(), {0, 0}, {600, 600});
        auto* anim = go->Attach<Animator>();
        anim->SetGraph(AssetStore::Of(engine).Load<AnimatorGraph>("Panel"));
        // Its first button is off; the second is the one to select.
        auto* off = MakeBox(name + "Off", &go->transform(), {0, 100}, {100, 50});
        off->Attach<Image>();
        off->Attach<Button>()->interactable = false;
        auto* on = MakeBox(name + "On", &go->transform(), {0, -100}, {100, 50});
        on->Attach<Image>();
        on->Attach<Button>();
        go->SetActive(false);
        return anim;
    }
    // Reads the animator's parameter, which changes as soon as the manager opens or closes a
    // panel. The object's active flag is a separate matter and follows later on closing.
    bool Open(Animator* p) { return p->GetBool("Open"); }

    Canvas* canvas = nullptr;
    SceneObject* before = nullptr;
    Animator *a = nullptr, *b = nullptr;
    PanelManager* manager = nullptr;
};

TEST_F(PanelManagerTest, OpeningAnotherPanelClosesTheFirstAndMovesTheSelection) {
    manager->OpenPanel(a);
    EXPECT_TRUE(a->sceneObject().activeInTree());
    EXPECT_TRUE(Open(a));
    EXPECT_EQ(system->selection()->name(), "AOn");
    Frames(30);
    // Cleared so that a second opening which selected the button again would be noticed.
    system->SetSelection(nullptr);
    manager->OpenPanel(a);
    EXPECT_EQ(system->selection(), nullptr) << "opening the open panel changes nothing";

    // Puts the selection back on AOn, which the manager must remember when B opens.
    system->SetSelection(&a->sceneObject().transform().GetChild(1)->sceneObject());
    manager->OpenPanel(b);
    EXPECT_FALSE(Open(a));
    EXPECT_TRUE(Open(b));
    EXPECT_EQ(system->selection()->name(), "BOn");
    EXPECT_EQ(manager->open(), b);
    EXPECT_EQ(canvas->transform().GetChild(canvas->transform().childCount() - 1), &b->transform()) << "drawn on top";
    // Few enough frames to catch A in the middle of closing. Deactivating it at once would cut its
    // animation short.
    Frames(6);
    EXPECT_TRUE(a->sceneObject().activeInTree()) << "still closing";
    Frames(60);
    EXPECT_FALSE(a->sceneObject().activeInTree()) << "deactivated once it reached Closed";
    manager->CloseCurrent();
    EXPECT_EQ(system->selection()->name(), "AOn") << "the selection from before B opened";
}

TEST_F(PanelManagerTest, APanelReopenedBeforeItClosedStaysActive) {
    manager->OpenPanel(a);
    Frames(30);
    manager->OpenPanel(b);
    Frames(3);
    // Three frames are too few for A to finish closing, so its wait is still pending when it opens
    // again. That wait must not deactivate it; the 90 frames that follow give it time to try, and
    // let B close.
    manager->OpenPanel(a);
    Frames(90);
    EXPECT_TRUE(a->sceneObject().activeInTree());
    EXPECT_TRUE(Open(a));
    EXPECT_FALSE(b->sceneObject().activeInTree());
    EXPECT_EQ(system->selection()->name(), "AOn");
}

// A scene file whose manager comes before its panels: the first panel's
// animator has not started when the manager opens it. It is not opened, and
// nothing breaks.
TEST_F(UiDemosTest, AManagerThatOpensAPanelBeforeItsAnimatorStartedLeavesItClosed) {
    // The manager names the animator by its id, and the panel is inactive in the file, so the
    // animator has not run when the manager turns to it.
    auto doc = SceneDocument::Parse(R"({"objects": [
      {"name": "Manager", "components": [{"type": "PanelManager", "fields": {"initiallyOpen": "anim"}}]},
      {"name": "Canvas", "transform": {"type": "RectTransform"}, "components": [{"type": "Canvas"}], "children": [
        {"name": "Panel", "active": false, "transform": {"type": "RectTransform"},
         "components": [{"type": "Animator", "id": "anim", "fields": {"graph": "UiDemoPanel"}}]}]}
    ]})",
                                    "early.json");
    for (SceneObject* root : doc->Build(engine)) root->SetHeld(false);
    Frames(5);
    auto* manager = engine.FindFirst<PanelManager>();
    ASSERT_TRUE(manager);
    // This warning shows that the manager did try. Without it, the check on Open below would also
    // pass if initiallyOpen were never read.
    EXPECT_TRUE(log->Contains(LogLevel::Warning,
                              "Animator has not started its AnimatorGraph yet (its object was never active)"));
    auto* panel = engine.FindFirst<Animator>(true);
    ASSERT_TRUE(panel);
    EXPECT_FALSE(panel->GetBool("Open"));
}

TEST_F(PanelManagerTest, TheInitiallyOpenPanelOpensOnEnableAndAGoneAnimatorEndsTheClose) {
    // The manager was already enabled with nothing to open, and initiallyOpen is read on enabling,
    // so it is turned off, given its panel and turned on again.
    manager->SetEnabled(false);
    manager->initiallyOpen = Ref<Animator>(b);
    manager->SetEnabled(true);
    EXPECT_TRUE(Open(b));
    Frames(30);
    manager->CloseCurrent();
    EXPECT_EQ(system->selection(), before);
    // No frame has run since CloseCurrent, so the close is still waiting on the animator that
    // disappears here.
    engine.Destroy(&b->sceneObject());
    Frames(60);  // the close routine ends without its animator
    EXPECT_EQ(manager->open(), nullptr);
}

// --- values ---

TEST_F(UiDemosTest, SliderLabelsRoundHalvesToEven) {
    auto* label = MakeRect("Label", nullptr);
    auto* text = label->Attach<Text>();
    auto* show = label->Attach<ShowSliderValue>();
    // 0.125 and 0.375 are exact in binary and give true halves: 12.5 goes down to 12 and 37.5 up
    // to 38, where rounding halves up would show 13. The 0.015 case also fixes the precision: its
    // product with 100, rounded to a float, would be exactly 1.5 and show 2%.
    const std::pair<float, const char*> cases[] = {
        {0.125f, "12%"}, {0.135f, "14%"}, {1.0f, "100%"}, {0.0f, "0%"}, {0.375f, "38%"}, {0.015f, "1%"} /* just under 0.015 as a float */, {0.5f, "50%"}};
    for (const auto& [value, shown] : cases) {
        show->UpdateLabel(value);
        EXPECT_EQ(text->text, shown) << value;
    }
    MakeRect("Bare", nullptr)->Attach<ShowSliderValue>()->UpdateLabel(0.5f);  // no text: nothing
}

// Channels 0 to 3 are red, green, blue and alpha. Setting one leaves the others alone, and the
// tries with 4 and -1 lie just outside the range.
TEST_F(UiDemosTest, ColourChannelsOfALightAndOfARenderersOwnMaterial) {
    auto* lamp = engine.CreateSceneObject("Lamp");
    auto* light = lamp->Attach<Light>();
    light->color = {1, 0, 0, 1};
    auto* change = lamp->Attach<ChangeColor>();
    change->SetGreen(0.5f);
    EXPECT_EQ(light->color, (Color{1, 0.5f, 0, 1}));
    change->OnValueChanged(0.25f, 3);
    EXPECT_EQ(light->color, (Color{1, 0.5f, 0, 0.25f}));
    change->OnValueChanged(0.9f, 4);
    change->OnValueChanged(0.9f, -1);
    EXPECT_EQ(light->color, (Color{1, 0.5f, 0, 0.25f})) << "no such channel: ignored";

    auto* cube = engine.CreateSceneObject("Cube");
    auto* renderer = cube->Attach<MeshRenderer>();
    auto shared = std::make_shared<Material>(nullptr);
    shared->SetColor({0, 0, 1, 1});
    renderer->SetSlotMaterial(shared);
    auto* cubeColor = cube->Attach<ChangeColor>();
    cubeColor->SetRed(0.75f);
    // The new red joins the blue already there, on the renderer's own material. Writing to the
    // shared one would recolour every object that uses it.
    EXPECT_EQ(renderer->material()->color(), (Color{0.75f, 0, 1, 1}));
    EXPECT_EQ(shared->color(), (Color{0, 0, 1, 1})) << "the shared material stays as it was";

    engine.CreateSceneObject("Nothing")->Attach<ChangeColor>()->SetBlue(1);  // neither: nothing happens
}

TEST_F(UiDemosTest, AClickOnAnObjectCastsIntoItsColliderAndRandomisesItsColour) {
    auto* eye = engine.CreateSceneObject("Camera");
    eye->Attach<Camera>()->fieldOfView = 60;
    eye->Attach<ObjectClickCaster>();
    auto* cube = engine.CreateSceneObject("Cube");
    cube->transform().SetPosition({0, 0, 5});
    cube->Attach<BoxShape>();
    auto* renderer = cube->Attach<MeshRenderer>();
    renderer->SetSlotMaterial(std::make_shared<Material>(nullptr));
    cube->Attach<ChangeColor>();
    auto* lamp = engine.CreateSceneObject("Lamp");
    lamp->transform().SetPosition({3, 0, 5});
    lamp->Attach<BoxShape>();
    auto* light = lamp->Attach<Light>();
    lamp->Attach<ChangeColor>();

    // A second generator on the same seed repeats the engine's numbers. This holds only while the
    // click is the first to draw from the engine's generator; an earlier draw would shift them
    // all.
    Random expected(Random::Of(engine).seed());
    auto& input = Input::Of(engine);
    input.Tap({540, 1200});
    Frames(2);
    // The three are initialised from left to right, so the draws match the order red, green, blue.
    // Alpha is not drawn and stays 1.
    const float r = expected.value(), g = expected.value(), b = expected.value();
    EXPECT_EQ(renderer->material()->color(), (Color{r, g, b, 1}));
    EXPECT_EQ(light->color, Color::white()) << "only the object under the pointer";

    // A press over the UI clicks nothing under it.
    Canvas* canvas = MakeCanvas("Canvas");
    // Centred on the canvas, so it covers the very point where the cube was clicked.
    auto* cover = MakeBox("Cover", &canvas->transform(), {0, 0}, {200, 200});
    cover->Attach<Image>();
    const Color beforeCover = renderer->material()->color();
    input.Tap({540, 1200});
    Frames(2);
    EXPECT_EQ(renderer->material()->color(), beforeCover);
    // Out of the way again, so that only the place of the release can prevent the next click.
    cover->SetActive(false);

    // A press on one object released over empty space is no click.
    const Color before = renderer->material()->color();
    input.SetPointer({540, 1200}, true);
    Frames(1);
    input.SetPointer({20, 20}, false);
    Frames(1);
    EXPECT_EQ(renderer->material()->color(), before);
}

TEST_F(UiDemosTest, TheDetailTextureScrollsWithGameTimeOnACopyOrOnTheSharedMaterial) {
    auto shared = AssetStore::Of(engine).Load<Material>("DetailScroll");
    ASSERT_TRUE(shared);
    auto* go = MakeRect("Stripes", nullptr);
    // Inactive until the fields are set, because the copy is made on enabling and only if
    // uniqueMaterial is already true.
    go->SetActive(false);
    auto* image = go->Attach<Image>();
    image->material = shared;
    auto* scroll = go->Attach<ScrollDetailTexture>();
    scroll->uniqueMaterial = true;
    scroll->scrollPerSecond = {0.1f, 0};
    go->SetActive(true);
    ASSERT_TRUE(scroll->copy());
    EXPECT_EQ(image->material, scroll->copy());
    EXPECT_EQ(scroll->copy()->name, "Copy of " + shared->name);
    EXPECT_TRUE(scroll->copy()->neverSave());
    // Ten seconds in steps of 0.1: at 0.1 per second the shift comes to 1.0 and is not wrapped
    // back to 0.
    Advance(10.0, 0.1f);
    EXPECT_NEAR(scroll->copy()->GetTextureShift("_DetailTex").x, 1.0f, 1e-4);
    EXPECT_EQ(shared->GetTextureShift("_DetailTex"), Vector2::zero()) << "the copy scrolls, not the shared one";
    // Held weakly, so the test itself does not keep the copy alive and can see that nobody else
    // does.
    std::weak_ptr<Material> copy = scroll->copy();
    scroll->SetEnabled(false);
    EXPECT_EQ(image->material, shared);
    EXPECT_TRUE(copy.expired()) << "the copy is gone";

    scroll->uniqueMaterial = false;
    scroll->SetEnabled(true);
    Frames(1, 0.1f);
    // The shift follows the total game time, not the time since enabling: after about 10.1 seconds
    // it is 1.01, not the 0.01 of a single step.
    EXPECT_NEAR(shared->GetTextureShift("_DetailTex").x, 0.1f * engine.time().time(), 1e-4);
    // This time the loaded material itself was moved, so it is put back for whatever uses it next.
    shared->SetTextureShift("_DetailTex", Vector2::zero());
}

}  // namespace
