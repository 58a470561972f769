/*
 * Scene content is checked here by building small scenes in code, stepping them frame by frame and
 * reading the results back: a sensor label that opens with the camera's distance, gauge, bar and
 * text values that drift, a scrolling line pattern and a navigation line. Where a component needs
 * its fields at creation, it is attached to an inactive object that is switched on once they are
 * set. After that the tests change one input, such as the camera's place, run frames and compare.
 * Exact float comparisons lean on steps of 1/16 and 0.25 s, which binary floats hold without
 * rounding.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "experiences/area/LineRendererPatternShifter.h"
#include "experiences/area/ModularBillBoard.h"
#include "experiences/area/NavMeshManager.h"
#include "experiences/area/ValueDisplays.h"
#include "support/EngineTest.h"
#include "trekora/AreaTargets.h"
#include "zelto/SceneObject.h"
#include "zelto/Text.h"
#include "zelto/nav/PathAgent.h"
#include "zelto/render/LineRenderer.h"
#include "zelto/render/Material.h"
#include "zelto/render/Shader.h"
#include "zelto/ui/CanvasGroup.h"
#include "zelto/ui/Image.h"
#include "zelto/ui/RectTransform.h"
#include "zelto/ui/Text.h"

using zelto::Quaternion;
using zelto::Vector2;
using zelto::Vector3;
using State = ModularBillBoard::BillBoardState;

namespace {

// --- sensor labels ---------------------------------------------------------

class BillBoardTest : public testsupport::EngineTest {
protected:
    // The roll-out lasts 0.25 s = 4 * 1/16 and the fade 1 s = 16 * 1/16. A step of 0.1 s would add
    // up with rounding errors and could finish a stage one frame early or late.
    static constexpr float DT = 1.0f / 16;  // the roll-out takes exactly 4 frames, the fade 16

    // Icon, sides and mask hang directly under the label, the content under the mask, so hiding
    // the mask hides the content with it. The layout given here is the open one: the mask's 200 x
    // 300 at y = 40 is where the roll-out must end, and the sides' x of -10 and 10 is where they
    // start to slide from.
    BillBoardTest() {
        camera = engine.CreateSceneObject("Camera");
        auto* label = engine.CreateSceneObject("Label", nullptr, std::make_unique<zelto::RectTransform>());
        auto child = [&](const char* name) {
            return engine.CreateSceneObject(name, &label->transform(), std::make_unique<zelto::RectTransform>());
        };
        icon = child("Icon");
        left = child("Left");
        left->transform().localPosition = {-10, 0, 0};
        right = child("Right");
        right->transform().localPosition = {10, 0, 0};
        auto* maskGo = child("Mask");
        mask = static_cast<zelto::RectTransform*>(&maskGo->transform());
        mask->SetExtraSize({200, 300});
        mask->localPosition = {0, 40, 0};
        content = engine.CreateSceneObject("Content", &maskGo->transform(), std::make_unique<zelto::RectTransform>());
        group = content->Attach<zelto::CanvasGroup>();
        // The camera must stand beyond the opening distance of 2.5 before the label is activated,
        // since the creation step already picks the first state from it.
        CameraAt(3.0f);
        label->SetActive(false);  // the fields are set before its creation step, as a scene file does
        board = label->Attach<ModularBillBoard>();
        board->ArCamera = &camera->transform();
        board->LandmarkIcon = icon;
        board->LandmarkLeft = left;
        board->LandmarkRight = right;
        board->Mask = mask;
        board->ContentCanvasGroup = group;
        board->Content = content;
        label->SetActive(true);
    }
    // The label stays at the origin, so moving the camera along z alone makes `distance` the exact
    // distance between the two.
    void CameraAt(float distance) { camera->transform().localPosition = {0, 0, -distance}; }
    // Reads the object's own switch, not those of its parents. The content can thus count as shown
    // while the mask above it is hidden, which the end of the staged test relies on.
    bool Shows(zelto::SceneObject* go) const { return go->selfActive(); }

    zelto::SceneObject* camera = nullptr;
    zelto::SceneObject *icon = nullptr, *left = nullptr, *right = nullptr, *content = nullptr;
    zelto::RectTransform* mask = nullptr;
    zelto::CanvasGroup* group = nullptr;
    ModularBillBoard* board = nullptr;
};

// One board goes through all distances, and each stage starts from the state the previous one
// left, so the steps cannot be reordered or run alone. Opening runs from 2.5 down to 1.5, which
// puts a camera at 2.0 at t = (2.5 - 2.0) / 1.0 = 0.5.
TEST_F(BillBoardTest, OpensInStagesAsTheCameraComesNear) {
    // Created at 3.0: only the icon, the mask collapsed.
    EXPECT_EQ(board->state(), State::CLOSED);
    EXPECT_TRUE(Shows(icon));
    EXPECT_FALSE(Shows(left) || Shows(right) || Shows(&mask->sceneObject()) || Shows(content));
    // No frame has run yet: the collapsed height of 56 and y of -2.5 come from the creation step,
    // which has replaced the 300 and 40 set by the fixture.
    EXPECT_FLOAT_EQ(mask->rect().height, 56);
    EXPECT_FLOAT_EQ(mask->localPosition.y, -2.5f);
    Frames(1, DT);
    EXPECT_EQ(board->state(), State::CLOSED);
    EXPECT_EQ(board->transform().forward(), (Vector3{0, 0, 1}));  // faces away from the camera, which looks at it

    CameraAt(2.0f);  // half-way: t = 0.5
    Frames(1, DT);
    EXPECT_EQ(board->state(), State::OPENING);
    EXPECT_FALSE(Shows(icon));
    EXPECT_TRUE(Shows(left) && Shows(right) && Shows(&mask->sceneObject()));
    // At t = 0.5 each side has moved 50 outwards from its 10, to 60, and the mask has half of its
    // full width of 200. The height stays at 56, because it belongs to the roll-out that comes
    // later.
    EXPECT_EQ(left->transform().localPosition, (Vector3{-60, 0, 0}));
    EXPECT_EQ(right->transform().localPosition, (Vector3{60, 0, 0}));
    EXPECT_FLOAT_EQ(mask->rect().width, 100);
    EXPECT_FLOAT_EQ(mask->rect().height, 56);
    EXPECT_FLOAT_EQ(group->alpha, 0);

    CameraAt(1.5f);  // fully open: the roll-out, 4 frames of 1/16 s
    Frames(1, DT);
    EXPECT_EQ(board->state(), State::OPENED);
    EXPECT_TRUE(Shows(content));
    // The frame that turns the state to OPENED already applies its own 1/16 s, a quarter of the
    // roll-out: height 56 + 244 * 0.25 = 117, y = -2.5 + 42.5 * 0.25 = 8.125.
    EXPECT_FLOAT_EQ(mask->rect().height, 56 + (300 - 56) * 0.25f);
    EXPECT_FLOAT_EQ(mask->localPosition.y, -2.5f + 42.5f * 0.25f);
    Frames(3, DT);
    EXPECT_TRUE(board->hasBackgroundRolledOut());
    EXPECT_FLOAT_EQ(mask->rect().height, 300);
    EXPECT_FLOAT_EQ(mask->localPosition.y, 40);
    // The frame that completes the roll-out adds nothing to the fade, so alpha is still 0 here.
    // The next 8 frames then give 8/16 = 0.5.
    EXPECT_FLOAT_EQ(group->alpha, 0);
    Frames(8, DT);  // then the fade, over one second
    EXPECT_FLOAT_EQ(group->alpha, 0.5f);
    Frames(8, DT);
    EXPECT_FLOAT_EQ(group->alpha, 1);

    CameraAt(2.0f);  // backing off hides the content at once
    Frames(1, DT);
    EXPECT_EQ(board->state(), State::OPENING);
    EXPECT_FALSE(Shows(content));
    EXPECT_FLOAT_EQ(group->alpha, 0);
    CameraAt(1.0f);  // coming back replays the roll-out and the fade
    Frames(1, DT);
    EXPECT_FALSE(board->hasBackgroundRolledOut());
    Frames(3, DT);
    EXPECT_TRUE(board->hasBackgroundRolledOut());
    Frames(4, DT);
    // Four frames of roll-out followed by four of fade give 4/16 = 0.25, so both have started
    // again from zero instead of going on from where the board was left.
    EXPECT_FLOAT_EQ(group->alpha, 0.25f);

    CameraAt(4.0f);  // closing from open leaves the content as it was
    Frames(1, DT);
    EXPECT_EQ(board->state(), State::CLOSED);
    EXPECT_TRUE(Shows(icon));
    EXPECT_FALSE(Shows(left) || Shows(&mask->sceneObject()));
    // Going from 1.0 straight to 4.0 skips OPENING, the state in which the content was hidden
    // above. Its own switch therefore stays on, though the inactive mask keeps it out of sight.
    EXPECT_TRUE(Shows(content));
}

// Both limits belong to the outer states: exactly 2.5 is closed and exactly 1.5 is open. The rows
// share one board, so the last ones also check that it gets from open to closed and back within a
// single frame, without an OPENING frame between.
TEST_F(BillBoardTest, BoundaryDistancesCountAsClosedAndFullyOpen) {
    struct Case {
        float distance;
        State state;
    };
    const Case cases[] = {{2.5f, State::CLOSED}, {2.4999f, State::OPENING}, {1.5001f, State::OPENING},
                          {1.5f, State::OPENED}, {2.5f, State::CLOSED},    {1.5f, State::OPENED}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        CameraAt(c.distance);
        Frames(1, DT);
        EXPECT_EQ(board->state(), c.state);
    }
}

// --- value displays --------------------------------------------------------

class ValueDisplayTest : public testsupport::EngineTest {};

TEST_F(ValueDisplayTest, GaugeNeedleIsClampedAndStaysInTheLabelsPlane) {
    auto* label = engine.CreateSceneObject("Label", nullptr, std::make_unique<zelto::RectTransform>());
    label->transform().localRotation = Quaternion::Euler(0, 140, 0);  // turned to the camera
    auto* needle = engine.CreateSceneObject("Needle", &label->transform(), std::make_unique<zelto::RectTransform>());
    auto* gauge = label->Attach<GaugeValueDisplay>();
    gauge->Pointer = static_cast<zelto::RectTransform*>(&needle->transform());
    struct Case {
        float percentage, angle;
    };
    for (Case c : {Case{-0.5f, 65}, Case{0, 65}, Case{0.5f, 0}, Case{1, -65}, Case{1.7f, -65}, Case{0.25f, 32.5f}}) {
        SCOPED_TRACE(c.percentage);
        gauge->SetPointerToValue(c.percentage);
        EXPECT_EQ(needle->transform().localRotation, Quaternion::Euler(0, 0, c.angle));
        // The needle's axis of turn is the label's own forward axis.
        EXPECT_EQ(needle->transform().forward(), label->transform().forward());
    }
    // From here the frames move the needle by themselves. A base of 0.5 with a range of 0.05
    // allows 0.45 to 0.55, which is 0.05 * 130 = 6.5 degrees to either side of upright.
    gauge->BaseValue = 0.5f;
    gauge->Range = 0.05f;
    for (int i = 0; i < 50; ++i) {
        Frames(1);
        float z = needle->transform().localEulerAngles().z;
        // Euler angles can come back as 0 to 360, so a needle at -5 reads as 355 and has to be
        // folded before its size is compared.
        if (z > 180) z -= 360;
        EXPECT_LE(std::abs(z), 0.05f * 130 + 1e-3f);
    }
}

// The position is rounded to a whole number and picks the base: 0 gives 0.45, 1 gives 0.75 and 2
// gives 0.95, with 0.45 for anything else. The halves tell the rounding apart: 2.5 must go to 2
// and give 0.95, where rounding up would reach 3 and give 0.45.
TEST_F(ValueDisplayTest, SliderPositionsRoundHalfToEven) {
    auto* bar = engine.CreateSceneObject("Bar")->Attach<ImageValueDisplay>();
    struct Case {
        float slider, base;
    };
    for (Case c : {Case{1.5f, 0.95f}, Case{2.5f, 0.95f}, Case{0.5f, 0.45f}, Case{0.6f, 0.75f}, Case{1.4f, 0.75f},
                   Case{2, 0.95f}, Case{3.5f, 0.45f}, Case{-0.5f, 0.45f}, Case{0, 0.45f}}) {
        SCOPED_TRACE(c.slider);
        bar->OnValueChanged(c.slider);
        EXPECT_FLOAT_EQ(bar->BaseValue, c.base);
    }
    EXPECT_EQ(RoundHalfToEven(-1.5f), -2);
    EXPECT_EQ(RoundHalfToEven(-2.5f), -2);

    auto* image = engine.CreateSceneObject("Fill", nullptr, std::make_unique<zelto::RectTransform>())
                      ->Attach<zelto::Image>();
    bar->ValueImage = image;
    // Around a base of 0.95 the fill may stray by 0.05, so its upper end is exactly a full bar.
    bar->BaseValue = 0.95f;
    for (int i = 0; i < 50; ++i) {
        Frames(1);
        EXPECT_GE(image->fillAmount(), 0.9f - 1e-6f);
        EXPECT_LE(image->fillAmount(), 1.0f);
    }
}

// A value is one digit, the culture's separator and two digits, so it has four characters and the
// separator sits at index 1.
TEST_F(ValueDisplayTest, TextShowsTwoDecimalsInTheCulturesFormatEveryHalfSecond) {
    for (const char* culture : {"en-US", "pt-BR"}) {
        SCOPED_TRACE(culture);
        zelto::Culture::Set(engine, culture);
        const char sep = zelto::Culture::Of(engine).decimalSeparator();
        auto* text = engine.CreateSceneObject("Value", nullptr, std::make_unique<zelto::RectTransform>())
                         ->Attach<zelto::Text>();
        auto* display = text->sceneObject().Attach<TextValueDisplay>();
        display->TextValue = text;
        Frames(1, 0.1f);  // the first frame shows a value at once
        const std::string first = text->text;
        ASSERT_EQ(first.size(), 4u) << first;
        EXPECT_EQ(first[1], sep);
        int changes = 0;
        std::string last = first;
        for (int i = 0; i < 100; ++i) {
            Frames(1, 0.1f);
            if (text->text != last) ++changes;
            last = text->text;
            ASSERT_EQ(last.size(), 4u);
            std::string dotted = last;
            // std::stof reads the decimal point of the C locale, so the culture's separator is
            // replaced before the text is parsed.
            dotted[1] = '.';
            const float v = std::stof(dotted);
            EXPECT_GE(v, 0.40f - 1e-6f);
            EXPECT_LE(v, 0.60f + 1e-6f);
        }
        // 100 frames of 0.1 s are 10 s, room for 20 new values at one per 0.5 s. The lower bound
        // is looser because two values in a row can print the same two decimals, which is not seen
        // as a change.
        EXPECT_LE(changes, 20);  // a new value at most every 0.5 s (5 frames)
        EXPECT_GE(changes, 15);
        engine.DestroyNow(&text->sceneObject());
    }
}

// The offset grows by 0.25 in a frame of 0.25 s, and the first frame still shows 0. Reaching 1 or
// -1 starts again at 0, so the sixth frame repeats the second. The steps are exact in binary,
// which lets whole vectors be compared.
TEST_F(ValueDisplayTest, PatternOffsetRunsAndWrapsBothWays) {
    for (auto direction : {LineRendererPatternShifter::FlowDirection::POSITIVE,
                           LineRendererPatternShifter::FlowDirection::NEGATIVE}) {
        auto* go = engine.CreateSceneObject("Line");
        go->SetActive(false);
        // The line needs its material before the object is activated, as the shifter has one to
        // work on right after that.
        go->Attach<zelto::LineRenderer>()->SetSlotMaterial(std::make_shared<zelto::Material>(nullptr));
        auto* shifter = go->Attach<LineRendererPatternShifter>();
        shifter->Direction = direction;
        go->SetActive(true);
        ASSERT_TRUE(shifter->material());
        const float sign = direction == LineRendererPatternShifter::FlowDirection::POSITIVE ? 1 : -1;
        std::vector<float> seen;
        for (int i = 0; i < 6; ++i) {
            Frames(1, 0.25f);
            seen.push_back(shifter->material()->baseTextureShift().x);
        }
        // 0, 0.25, 0.5, 0.75; then 0.75 + 0.25 reaches 1: back to 0.
        EXPECT_EQ(seen, (std::vector<float>{0, 0.25f * sign, 0.5f * sign, 0.75f * sign, 0, 0.25f * sign}));
        engine.DestroyNow(go);
    }
}

// --- navigation ------------------------------------------------------------

class NavigationLineTest : public testsupport::EngineTest {
protected:
    // Loads the room's model under the target, so that the walkable area on it moves when the
    // target does. The manager is wired while inactive; the destination is left out on purpose,
    // because the tests hand it over with NavigateTo.
    NavigationLineTest() {
        // The sample room of the Workshop dataset, its table in the middle.
        target = engine.CreateSceneObject("Workshop");
        const auto file = std::filesystem::path(KORVAMO_SOURCE_DIR) / "assets/datasets/Workshop/Workshop_occlusion.3dt";
        zelto::SceneObject* model = trekora::LoadMeshSetModel(engine, "Workshop", file.string(), &target->transform(),
                                                              trekora::StorageType::ABSOLUTE, false, true, nullptr);
        EXPECT_TRUE(model);
        model->Attach<zelto::WalkableArea>();
        camera = engine.CreateSceneObject("Camera");
        agent = engine.CreateSceneObject("Agent")->Attach<zelto::PathAgent>();
        line = engine.CreateSceneObject("Line")->Attach<zelto::LineRenderer>();
        destination = engine.CreateSceneObject("Pump");
        destination->transform().localPosition = {2, 0, 0};
        auto* go = engine.CreateSceneObject("Navigation");
        go->SetActive(false);
        manager = go->Attach<NavMeshManager>();
        manager->AreaTargetTransform = &target->transform();
        manager->ArCameraTransform = &camera->transform();
        manager->NavigationAgent = agent;
        manager->NavigationLine = line;
        go->SetActive(true);
    }
    void CameraAt(Vector3 p) { camera->transform().localPosition = p; }

    zelto::SceneObject *target = nullptr, *camera = nullptr, *destination = nullptr;
    zelto::PathAgent* agent = nullptr;
    zelto::LineRenderer* line = nullptr;
    NavMeshManager* manager = nullptr;
};

// The line needs a found target, a destination and enough distance at the same time. The test adds
// the first two one by one, then takes the target away and gives it back.
TEST_F(NavigationLineTest, LineShowsAPathAroundTheTableOnlyWhileFoundAndAway) {
    CameraAt({-2, 1.5f, 0});
    Frames(2);
    EXPECT_FALSE(line->enabled());  // no destination, not found
    manager->OnAreaTargetFound();
    Frames(1);
    EXPECT_FALSE(line->enabled());  // still no destination
    manager->NavigateTo(&destination->transform());
    // NavigateTo keeps the position of the moment it is called. The object now stands at x = 0,
    // yet the line must still end near x = 2.
    destination->transform().localPosition = {0, 0, 2};  // later moves do not count
    Frames(2);
    ASSERT_TRUE(line->enabled());
    // A straight walk from x = -2 to x = 2 at z = 0 would cross the table and need just two
    // points, so a third one proves a bend.
    ASSERT_GT(line->pointCount(), 2);  // bends around the table
    EXPECT_NEAR(line->GetPosition(0).x, -2, 0.05f);
    EXPECT_NEAR(line->GetPosition(line->pointCount() - 1).x, 2, 0.05f);
    for (int i = 0; i < line->pointCount(); ++i) {
        const Vector3 p = line->GetPosition(i);
        EXPECT_FALSE(std::abs(p.x) < 0.8f && std::abs(p.z) < 0.4f) << p;  // never over the table
    }
    manager->OnAreaTargetLost();
    Frames(1);
    EXPECT_FALSE(line->enabled());
    // The destination outlives the loss of the target: finding it again is enough to bring the
    // line back, without a second NavigateTo.
    manager->OnAreaTargetFound();
    Frames(1);
    EXPECT_TRUE(line->enabled());
}

// The line hides below 1.5 and shows at exactly 1.5. The camera stands on the destination's x axis
// at the same height, so `distance` is the whole distance, and 2 - 1.5 = 0.5 is exact in floats,
// which keeps the boundary row on the boundary.
TEST_F(NavigationLineTest, LineHidesWithinTheThresholdOfTheDestination) {
    manager->OnAreaTargetFound();
    manager->NavigateTo(&destination->transform());
    struct Case {
        float distance;
        bool shown;
    };
    for (Case c : {Case{3.0f, true}, Case{1.49f, false}, Case{1.5f, true}, Case{0.2f, false}, Case{2.0f, true}}) {
        SCOPED_TRACE(c.distance);
        CameraAt({2 - c.distance, 0, 1.5f - 1.5f});
        Frames(2);
        EXPECT_EQ(line->enabled(), c.shown);
    }
}

// The path is searched in the target's own space and its points are then turned into world space.
// Both halves are checked: the agent holds the camera's position as seen from the target, and the
// line ends at the destination's place in the world.
TEST_F(NavigationLineTest, PathFollowsTheTrackedTargetIntoTheWorld) {
    manager->OnAreaTargetFound();
    // The target is tracked away from where it started: the room and its path move with it.
    target->transform().localPosition = {10, 0, 5};
    target->transform().localRotation = Quaternion::Euler(0, 90, 0);
    // z = 1.5 in the room is clear of the table, which lies within 0.4 of the middle, so the path
    // is one straight piece of two points.
    CameraAt(target->transform().PointToWorld({-2, 1.5f, 1.5f}));
    destination->transform().localPosition = target->transform().PointToWorld({2, 0, 1.5f});
    manager->NavigateTo(&destination->transform());
    Frames(2);
    ASSERT_EQ(line->pointCount(), 2);  // a straight walk along the open side
    EXPECT_EQ(agent->transform().localPosition, (Vector3{-2, 1.5f, 1.5f}));
    const Vector3 end = line->GetPosition(1);
    const Vector3 want = target->transform().PointToWorld({2, 0, 1.5f});
    EXPECT_NEAR(end.x, want.x, 0.05f);
    EXPECT_NEAR(end.z, want.z, 0.05f);
}

}  // namespace
