// Marker panels: the closest marker and its delayed panel, the screen panel's
// triggers, the info canvas and its fade, the outline, and the look-at turn.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "experiences/ExperienceSceneTest.h"
#include "experiences/codetag/CodetagContentUI.h"
#include "experiences/codetag/CodetagOutline.h"
#include "experiences/codetag/CodetagUI.h"
#include "experiences/codetag/LookAtObject.h"
#include "experiences/codetag/PanelShowHide.h"
#include "trekora/CodetagBehaviour.h"
#include "zelto/Application.h"
#include "zelto/SceneObject.h"
#include "zelto/Transform.h"
#include "zelto/render/Material.h"
#include "zelto/render/Shader.h"
#include "zelto/render/Sprite.h"
#include "zelto/ui/Image.h"
#include "zelto/ui/Text.h"

using trekora::CodetagBehaviour;
using trekora::Status;

namespace {

// One marker target of 0.1 by 0.1; the scripts make several instances of it appear, each with its
// own ID, and place them by their poses.
const char* TARGETS = R"("targets": [{"name": "Codetag", "kind": "codetag", "printedSize": [0.1, 0.1]}])";

// Whether a trigger of the animator is set.
bool TriggerSet(const zelto::Animator* animator, const std::string& name) {
    // A parameter and its value share an index, so the name is looked up in the list and the
    // position found is used to read the value.
    const auto& params = animator->parameters();
    for (size_t i = 0; i < params.size(); ++i)
        if (params[i].name == name) return animator->ParameterValue(i) != 0;
    // An unknown name is recorded as a failure, because the false returned afterwards would
    // otherwise satisfy a check that a trigger is not set.
    ADD_FAILURE() << "no parameter " << name;
    return false;
}

// The fixture plays scripted markers and camera moves against the scene's panels; other tests
// build a marker or canvas by hand to check one component without a script. Expected panel texts
// are put together here so that they change in one place.
class CodetagPanelsTest : public testsupport::ExperienceSceneTest {
protected:
    // "?" means the panel has no text component, which keeps that case apart from "", a panel
    // nothing has been written to yet.
    std::string PanelInfo() {
        auto* text = engine.FindFirst<PanelShowHide>()->PanelInfo.get();
        return text ? text->text : "?";
    }
    // The word "Numeric" is fixed, so this fits markers with numeric IDs only.
    static std::string PanelText(const std::string& id, const std::string& description) {
        return "<color=yellow>Codetag Instance Id: </color>\n" + id +
               " - Numeric\n\n<color=yellow>Codetag Type: </color>\n" + description;
    }
    // Observers that are not instances are passed over, so a match is a marker that appeared with
    // that ID; null when there is none.
    CodetagBehaviour* MarkerWithId(uint64_t id) {
        for (CodetagBehaviour* c : ar().world().ObserversOfType<CodetagBehaviour>())
            if (c->isInstance() && c->InstanceId.NumberValue == id) return c;
        return nullptr;
    }
};

// Markers 12 at 0.4 m and 21 at 0.7 m; the camera moves at 1 s so that they
// swap, at 1.2 s back (before the panel of 21 showed), at 2 s all are lost.
TEST_F(CodetagPanelsTest, TheClosestMarkerShowsHalfASecondAfterItChanged) {
    // With the camera at 0 the distances are 0.4 and 0.7, so 12 is closest. At 0.65 they are 0.25
    // and 0.05, so 21 is.
    ASSERT_TRUE(Open("3-Codetags", TARGETS, R"(
        {"t": 0, "camera": [0, 0, 0, 0, 0, 0, 1], "codetags": {"appear": [
          {"instance": "a", "target": "Codetag", "id": {"type": "numeric", "value": 12}},
          {"instance": "b", "target": "Codetag", "id": {"type": "numeric", "value": 21}}]},
         "observers": {"a": {"status": "TRACKED", "pose": [0, 0, 0.4, 0, 0, 0, 1]},
                       "b": {"status": "TRACKED", "pose": [0, 0, 0.7, 0, 0, 0, 1]}}},
        {"t": 1.0, "camera": [0, 0, 0.65, 0, 0, 0, 1]},
        {"t": 1.2, "camera": [0, 0, 0, 0, 0, 0, 1]},
        {"t": 3.0, "camera": [0, 0, 0.65, 0, 0, 0, 1]},
        {"t": 4.0, "codetags": {"disappear": ["a", "b"]}},
        {"t": 6.0})"));
    auto* ui = engine.FindFirst<CodetagUI>();
    ASSERT_NE(ui, nullptr);
    Frames(1, DT);  // clock 0: both tracked
    // The closest marker changes at once; only the panel waits.
    EXPECT_EQ(ui->closestCodetag(), MarkerWithId(12));
    EXPECT_EQ(PanelInfo(), "");
    PlayTo(0.4);
    EXPECT_EQ(PanelInfo(), "") << "not before half a second";
    PlayTo(0.5);
    EXPECT_EQ(PanelInfo(), PanelText("12", "Oxygen Tank"));
    // The same marker stays the closest: no further routine.
    PlayTo(0.9);
    // A wait started afresh on each frame would still be running here. None is, so the routine
    // ended after the panel was filled.
    EXPECT_EQ(engine.routines().RunningCount(), 0u);

    PlayTo(1.0);
    EXPECT_EQ(ui->closestCodetag(), MarkerWithId(21));
    PlayTo(1.2);  // back to 12 before 21's panel showed: 21's wait is dropped
    EXPECT_EQ(ui->closestCodetag(), MarkerWithId(12));
    // 21 became closest at 1.0 and would have shown at 1.5. The change back at 1.2 starts a new
    // wait for 12, due at 1.7, so the text seen now is still the one written at 0.5.
    PlayTo(1.6);  // 21's panel would have come at 1.5
    EXPECT_EQ(PanelInfo(), PanelText("12", "Oxygen Tank")) << "the panel never showed 21";
    // By now the wait begun at 1.2 is over too, and it wrote the text of 12 again.
    PlayTo(2.5);
    EXPECT_EQ(PanelInfo(), PanelText("12", "Oxygen Tank"));

    // This time the camera stays near 21, so its wait from 3.0 runs out undisturbed at 3.5.
    PlayTo(3.0);
    PlayTo(3.5);
    EXPECT_EQ(PanelInfo(), PanelText("21", "Astronaut"));

    // All lost: no closest marker; the show trigger is cleared every frame.
    PlayTo(4.0);
    EXPECT_EQ(ui->closestCodetag(), nullptr);
    auto* panel = engine.FindFirst<PanelShowHide>();
    // The trigger is set by hand so that there is something to clear; a single frame without
    // markers has to remove it.
    panel->PanelAnimator->SetTrigger(PanelShowHide::ANIMATION_SHOW_PANEL);
    Frames(1, DT);
    EXPECT_FALSE(TriggerSet(panel->PanelAnimator.get(), PanelShowHide::ANIMATION_SHOW_PANEL));
}

TEST_F(CodetagPanelsTest, AMarkerThatGoesWithinHalfASecondNeverReachesThePanel) {
    ASSERT_TRUE(Open("3-Codetags", TARGETS, R"(
        {"t": 0, "camera": [0, 0, 0, 0, 0, 0, 1], "codetags": {"appear": [
          {"instance": "a", "target": "Codetag", "id": {"type": "numeric", "value": 12}}]},
         "observers": {"a": {"status": "TRACKED", "pose": [0, 0, 0.4, 0, 0, 0, 1]}}},
        {"t": 0.2, "codetags": {"disappear": ["a"]}},
        {"t": 2.0})"));
    // The panel was due at 0.5, but the marker went at 0.2. Playing on to 2.0 leaves ample time
    // for a wait that was not dropped to write its text.
    PlayTo(2.0);
    EXPECT_EQ(PanelInfo(), "");
}

TEST_F(CodetagPanelsTest, AmongEquallyNearMarkersTheEnginesFirstIsTheClosest) {
    // Both markers are 0.5 from the camera, the root of 0.3² + 0.4², and they mirror each other on
    // x. The later one must be strictly nearer to take over, so a change to "nearer or equal"
    // would pick 14.
    ASSERT_TRUE(Open("3-Codetags", TARGETS, R"(
        {"t": 0, "camera": [0, 0, 0, 0, 0, 0, 1], "codetags": {"appear": [
          {"instance": "a", "target": "Codetag", "id": {"type": "numeric", "value": 13}},
          {"instance": "b", "target": "Codetag", "id": {"type": "numeric", "value": 14}}]},
         "observers": {"a": {"status": "TRACKED", "pose": [0.3, 0, 0.4, 0, 0, 0, 1]},
                       "b": {"status": "TRACKED", "pose": [-0.3, 0, 0.4, 0, 0, 0, 1]}}},
        {"t": 1.0})"));
    Frames(2, DT);
    EXPECT_EQ(engine.FindFirst<CodetagUI>()->closestCodetag(), MarkerWithId(13));
}

TEST_F(CodetagPanelsTest, TheInfoCanvasFadesWithTheCameraDistance) {
    struct Case {
        bool editor;
        float distance;
        float alpha;
    };
    // The device range runs from 0.9 to 1.0 and the editor's from 0.5 to 0.6. Inside a range alpha
    // falls in a straight line, so 0.95 on a device gives 1 - 0.05 / 0.1 = 0.5; outside it alpha
    // is held at 1 or 0.
    const Case cases[] = {
        {false, 0.5f, 1.0f}, {false, 0.9f, 1.0f}, {false, 0.95f, 0.5f}, {false, 1.0f, 0.0f}, {false, 2.0f, 0.0f},
        {true, 0.5f, 1.0f},  {true, 0.55f, 0.5f}, {true, 0.6f, 0.0f},  {true, 0.9f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.editor ? "editor " : "device ") << c.distance);
        // The mode has to be set before the canvas is attached, because the range is read from the
        // new component straight afterwards, with no frame in between.
        zelto::Application::Of(engine).SetEditorMode(c.editor);
        const zelto::Vector2 range = c.editor ? CodetagContentUI::EDITOR_FADE_RANGE : CodetagContentUI::DEVICE_FADE_RANGE;
        EXPECT_NEAR(CodetagContentUI::FadeAlpha(c.distance, range), c.alpha, 1e-5);
        auto* ui = engine.CreateSceneObject("Canvas")->Attach<CodetagContentUI>();
        EXPECT_EQ(ui->fadeRange(), range);
    }
    // A range of no width would mean dividing by zero, so this case needs its own answer: fully
    // visible, even at a distance beyond both ends.
    EXPECT_EQ(CodetagContentUI::FadeAlpha(5.0f, {1.0f, 1.0f}), 1.0f) << "equal ends: t is 0";
}

TEST_F(CodetagPanelsTest, InfoCanvasOfAMarkerInTheScene) {
    // Marker 21 stands at 0.95, inside the device's fade range, and carries a picture of 2 by 1
    // pixels. Marker 22 has none, to show the other case.
    ASSERT_TRUE(Open("3-Codetags", TARGETS, R"(
        {"t": 0, "camera": [0, 0, 0, 0, 0, 0, 1], "codetags": {"appear": [
          {"instance": "a", "target": "Codetag", "id": {"type": "numeric", "value": 21},
           "image": {"width": 2, "height": 1, "rgba": "/wAA/wD/AP8="}},
          {"instance": "b", "target": "Codetag", "id": {"type": "numeric", "value": 22}}]},
         "observers": {"a": {"status": "TRACKED", "pose": [0, 0, 0.95, 0, 0, 0, 1]},
                       "b": {"status": "TRACKED", "pose": [0, 0, 0.3, 0, 0, 0, 1]}}},
        {"t": 1.0})"));
    Frames(2, DT);
    CodetagBehaviour* a = MarkerWithId(21);
    CodetagBehaviour* b = MarkerWithId(22);
    ASSERT_TRUE(a && b);
    auto* text = a->FindInSubtree<zelto::TextGraphic>();
    EXPECT_EQ(text->text, "<color=yellow>Codetag Instance Id: </color>\n21 - Numeric\n\n"
                          "<color=yellow>Codetag Type: </color>\nAstronaut");
    auto images = a->FindAllInSubtree<zelto::Image>();
    // The third image of the canvas takes the marker's picture, so at least three must exist
    // before index 2 is read.
    ASSERT_GE(images.size(), 3u);
    ASSERT_NE(images[2]->sprite, nullptr);
    EXPECT_EQ(images[2]->sprite->rect().width, 2);
    EXPECT_EQ(b->FindAllInSubtree<zelto::Image>()[2]->sprite, nullptr) << "no instance image, no sprite";
    // The canvas fades with the camera's distance (the canvas sits 8 cm above the marker).
    auto* group = a->FindInSubtree<zelto::CanvasGroup>();
    // The camera is at the origin, so the length of the canvas's own position is its distance.
    // With 0.95 ahead and 0.08 above, that is about 0.953, which gives an alpha of about 0.47.
    const zelto::Vector3 p = a->FindInSubtree<CodetagContentUI>()->transform().position();
    const float d = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
    EXPECT_NEAR(group->alpha, CodetagContentUI::FadeAlpha(d, CodetagContentUI::DEVICE_FADE_RANGE), 1e-4);
    // The formula is written out once more so that a mistake inside FadeAlpha cannot hide behind
    // the same function on both sides.
    EXPECT_NEAR(group->alpha, 1.0f - (d - 0.9f) / 0.1f, 1e-4);

    // A canvas of fewer than three images: a warning, nothing set.
    auto* bare = engine.CreateSceneObject("Bare");
    auto* m = bare->Attach<CodetagBehaviour>();
    engine.CreateSceneObject("Text", &bare->transform())->Attach<zelto::Text>();
    engine.CreateSceneObject("Image", &bare->transform())->Attach<zelto::Image>();
    // The canvas component of one marker is handed another that has a text but a single image. The
    // text must stay empty as well, so the check has to come before anything is written.
    a->FindInSubtree<CodetagContentUI>()->SetCodetagInfoCanvas(m);
    EXPECT_TRUE(Logged(zelto::LogLevel::Warning, "needs a text and at least three images"));
    EXPECT_EQ(bare->FindInSubtree<zelto::Text>()->text, "");
}

TEST_F(CodetagPanelsTest, TheOutlineRunsJustOutsideTheMarkerAndShowsItsStatus) {
    auto* marker = engine.CreateSceneObject("Marker");
    auto* m = marker->Attach<CodetagBehaviour>();
    m->PrintedSize = {0.1f, 0.1f};
    auto* outlineObject = engine.CreateSceneObject("Outline", &marker->transform());
    // Position and scale start away from their defaults so that the set-up has something visible
    // to correct.
    outlineObject->transform().localPosition = {1, 2, 3};
    outlineObject->transform().localScale = {2, 3, 4};
    outlineObject->Attach<zelto::LineRenderer>();
    auto* outline = outlineObject->Attach<CodetagOutline>();
    zelto::LineRenderer* line = outline->lineRenderer();
    ASSERT_NE(line, nullptr);

    // Set-up: local space, the marker's scale undone on x and z, a hidden closed line.
    EXPECT_EQ(outlineObject->transform().localPosition, zelto::Vector3::zero());
    // The scale of 2 and 4 becomes 1/2 and 1/4 on x and z, while y is set to 1 and not to 1/3.
    EXPECT_EQ(outlineObject->transform().localScale, (zelto::Vector3{0.5f, 1.0f, 0.25f}));
    EXPECT_FALSE(line->enabled());
    EXPECT_TRUE(line->loop);
    EXPECT_FALSE(line->pointsInWorldSpace);
    EXPECT_EQ(line->shadowMode, zelto::ShadowMode::Off);
    EXPECT_FALSE(line->takesShadows);
    EXPECT_FLOAT_EQ(line->widthAtStart(), 0.003f);
    EXPECT_FLOAT_EQ(line->widthAtEnd(), 0.003f);
    ASSERT_NE(line->material(), nullptr);
    EXPECT_EQ(line->material()->shader()->name(), "Unlit/Color");
    // The colour starts fully transparent; the first status that shows the line gives it a real
    // one.
    EXPECT_EQ(line->material()->color(), (zelto::Color{0, 0, 0, 0}));

    // A 0.1 x 0.1 marker: corners at +-0.0515, 1 mm above it.
    outline->OnCodetagFound(m);
    ASSERT_EQ(line->pointCount(), 4);
    // Half the marker is 0.05 and half the line's width is 0.0015, so the line's centre lies at
    // 0.0515 and its inner edge meets the marker's edge. The corners run around the marker in
    // order, and the loop flag closes the last side.
    const zelto::Vector3 corners[4] = {
        {-0.0515f, 0.001f, 0.0515f}, {0.0515f, 0.001f, 0.0515f}, {0.0515f, 0.001f, -0.0515f}, {-0.0515f, 0.001f, -0.0515f}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(line->GetPosition(i).x, corners[i].x, 1e-6) << i;
        EXPECT_NEAR(line->GetPosition(i).y, corners[i].y, 1e-6) << i;
        EXPECT_NEAR(line->GetPosition(i).z, corners[i].z, 1e-6) << i;
    }

    // Statuses: on a device only extended tracking shows it (green); in the editor others show cyan.
    struct Case {
        bool editor;
        Status status;
        bool shown;
        zelto::Color color;
    };
    const zelto::Color green{0, 1, 0, 1}, cyan{0, 1, 1, 1};
    // Hidden rows leave the colour empty because it is compared only when the line is shown.
    const Case cases[] = {
        {false, Status::TRACKED, false, {}},        {false, Status::EXTENDED_TRACKED, true, green},
        {false, Status::LIMITED, false, {}},        {false, Status::NO_POSE, false, {}},
        {true, Status::TRACKED, true, cyan},        {true, Status::EXTENDED_TRACKED, true, green},
        {true, Status::DETECTED, true, cyan},       {true, Status::NO_POSE, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.editor << " " << int(c.status));
        // The mode changes after the outline has subscribed, so the outline must look it up at
        // each report and not keep the value from its set-up.
        zelto::Application::Of(engine).SetEditorMode(c.editor);
        // The status is reported to the marker, not to the outline; it arrives through the
        // subscription made in OnCodetagFound.
        m->ReportStatus({c.status, trekora::StatusInfo::NORMAL});
        EXPECT_EQ(line->enabled(), c.shown);
        if (c.shown) EXPECT_EQ(line->material()->color(), c.color);
    }

    // A second found without a lost keeps one subscription; the lost ends it.
    const size_t before = m->OnTargetStatusChanged.size();
    // A second subscription would handle each status twice, and one of the two could remain after
    // the marker is lost.
    outline->OnCodetagFound(m);
    EXPECT_EQ(m->OnTargetStatusChanged.size(), before);
    outline->OnCodetagLost(m);
    EXPECT_EQ(m->OnTargetStatusChanged.size(), before - 1);
    zelto::Application::Of(engine).SetEditorMode(false);
    m->ReportStatus({Status::EXTENDED_TRACKED, trekora::StatusInfo::UNKNOWN});
    m->ReportStatus({Status::TRACKED, trekora::StatusInfo::NORMAL});
    EXPECT_FALSE(line->enabled()) << "from the last report it followed";
}

TEST_F(CodetagPanelsTest, PanelShowsByTriggerAndOnlyChangesItsContentsWhenShown) {
    ASSERT_TRUE(Open("3-Codetags", TARGETS, R"({"t": 1.0})"));
    // Without markers the closest-marker step clears the show trigger every frame: out of the way.
    engine.FindFirst<CodetagUI>()->SetEnabled(false);
    auto* panel = engine.FindFirst<PanelShowHide>();
    zelto::Animator* animator = panel->PanelAnimator.get();
    ASSERT_NE(animator, nullptr);
    // A hide is left pending first, so that Show has one to clear; with both triggers set the
    // panel could open and close again.
    animator->SetTrigger(PanelShowHide::ANIMATION_HIDE_PANEL);
    panel->Show("12", "Numeric", "Oxygen Tank", nullptr);
    EXPECT_FALSE(TriggerSet(animator, PanelShowHide::ANIMATION_HIDE_PANEL)) << "a pending hide is cleared";
    EXPECT_TRUE(TriggerSet(animator, PanelShowHide::ANIMATION_SHOW_PANEL));
    Frames(2, DT);
    // The frames let the animator use up the trigger and enter the shown state. The next Show
    // depends on that state, so the test stops here if it was not reached.
    ASSERT_TRUE(animator->CurrentStateInfo(0).Matches(PanelShowHide::ANIMATION_SHOW_ANIM_NAME));
    panel->Show("21", "Numeric", "Astronaut", nullptr);
    EXPECT_FALSE(TriggerSet(animator, PanelShowHide::ANIMATION_SHOW_PANEL)) << "already shown: contents only";
    EXPECT_EQ(PanelInfo(), PanelText("21", "Astronaut"));
    // Hide only sets its trigger; the animator acts on it in a later frame, so the trigger can be
    // read right away.
    panel->Hide();
    EXPECT_TRUE(TriggerSet(animator, PanelShowHide::ANIMATION_HIDE_PANEL));
    // Mark-up in an ID cannot open a tag.
    panel->Show("<color=red>x", "String", "", nullptr);
    // The search is for the red tag because the panel's own headings contain yellow ones, which
    // must remain.
    EXPECT_EQ(PanelInfo().find("<color=red>"), std::string::npos);
}

TEST_F(CodetagPanelsTest, LookAtTurnsTheForwardAxisAwayFromTheTarget) {
    auto* target = engine.CreateSceneObject("Target");
    target->transform().SetPosition({0, 0, 0});
    auto* look = engine.CreateSceneObject("Look")->Attach<LookAtObject>();
    look->transform().SetPosition({1, 0, 1});
    Frames(1);
    // Without a target the object keeps its starting direction along z, so x is 0.
    EXPECT_NEAR(look->transform().forward().x, 0, 1e-6) << "no target: unchanged";
    look->LookAtTargetTransform = &target->transform();
    Frames(1);
    // The object is at (1, 0, 1) and the target at the origin, so the direction away from it is
    // (1, 0, 1) divided by √2, about 0.707 on both axes. Facing the target would give the same
    // numbers with a minus sign.
    const zelto::Vector3 f = look->transform().forward();
    EXPECT_NEAR(f.x, std::sqrt(0.5f), 1e-5);
    EXPECT_NEAR(f.z, std::sqrt(0.5f), 1e-5);
}

}  // namespace
