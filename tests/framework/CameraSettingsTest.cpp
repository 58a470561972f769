/*
 * Runs the camera settings component against a scripted session to check its autofocus and torch
 * switches, its timed focus runs and its behaviour across an app pause. Build sets up the session,
 * attaches the component and starts the engine, so it has to come first in a test: camera is null
 * until then. The tests then act through direct calls or simulated taps, advance time with Frames,
 * and compare the component's flags with the camera device, the log and the status line. Ten
 * frames of DT make one second, so a focus run of 1.5 s lasts 15 frames.
 */
#include <gtest/gtest.h>

#include <string>

#include "framework/CameraSettings.h"
#include "framework/SettingsTestSupport.h"
#include "trekora/CameraDevice.h"
#include "zelto/Application.h"
#include "zelto/Input.h"

using namespace zelto;
using settingstest::SettingsTest;
using trekora::FocusMode;

namespace {

// A fragment of the session header, handed to UseSession through Build. With CONTINUOUS absent
// from the list, the device refuses that mode and the component has to fall back to normal focus.
constexpr const char* NO_CONTINUOUS = R"("device": {"focusModes": ["NORMAL", "ONE_RUN"]})";
constexpr const char* NO_TORCH = R"("device": {"flash": false})";

class CameraSettingsTest : public SettingsTest {
protected:
    // Attaches the component before StartEngine, because it switches continuous autofocus on when
    // the engine starts. After Build the log therefore already holds a line about autofocus.
    void Build(std::string_view header = "") {
        UseSession(header, "");
        AddCamera();
        camera = engine.CreateSceneObject("CameraSettings")->Attach<CameraSettings>();
        StartEngine();
    }
    FocusMode Mode() { return ar().cameraDevice().focusMode(); }
    // The press frame of a double tap: touch 0 carries a tap count of 2.
    void DoubleTap() {
        input().Tap({540, 1200}, 2);
        // The frame that delivers the tap also advances time by one DT, which the frame counts in
        // the focus tests include.
        Frames(1, DT);
    }

    CameraSettings* camera = nullptr;
};

struct Switch {
    const char* name;
    const char* header;
    enum { Autofocus, Flash } what;
    bool on;
    const char* line;
    bool flag;  // the setting's flag afterwards
};

// Found by argument-dependent lookup, so it must stay in the namespace of Switch; gtest then
// prints a failing case by its name.
void PrintTo(const Switch& c, std::ostream* os) { *os << c.name; }

class SwitchTest : public CameraSettingsTest, public ::testing::WithParamInterface<Switch> {};

TEST_P(SwitchTest, LogsTheOutcomeAndKeepsTheFlag) {
    const Switch& c = GetParam();
    Build(c.header);
    // Drops the lines logged during start-up, since the final check requires exactly one line from
    // the switch itself.
    log->Clear();
    if (c.what == Switch::Autofocus) {
        camera->SwitchAutofocus(c.on);
        EXPECT_EQ(camera->IsAutofocusEnabled(), c.flag);
        // A refused request must leave flag and device agreeing: AutofocusRefused asks for true,
        // yet expects a false flag and NORMAL on the device.
        EXPECT_EQ(Mode(), c.flag ? FocusMode::CONTINUOUS : FocusMode::NORMAL);
    } else {
        camera->SwitchFlashTorch(c.on);
        EXPECT_EQ(camera->IsFlashTorchEnabled(), c.flag);
        EXPECT_EQ(ar().cameraDevice().flash(), c.flag);
    }
    EXPECT_EQ(log->Texts(), (std::vector<std::string>{c.line}));
}

INSTANTIATE_TEST_SUITE_P(
    CameraSettings, SwitchTest,
    ::testing::Values(
        Switch{"AutofocusOn", "", Switch::Autofocus, true, "Successfully enabled continuous autofocus.", true},
        Switch{"AutofocusRefused", NO_CONTINUOUS, Switch::Autofocus, true,
               "Failed to enable continuous autofocus, switching to normal focus mode", false},
        Switch{"AutofocusOff", "", Switch::Autofocus, false,
               "Disabling continuous autofocus (enabling normal focus mode).", false},
        Switch{"TorchOn", "", Switch::Flash, true, "Successfully turned flash True", true},
        Switch{"TorchOff", "", Switch::Flash, false, "Successfully turned flash False", false},
        Switch{"TorchRefused", NO_TORCH, Switch::Flash, true, "Failed to set the flash torch True", false}),
    [](const auto& info) { return info.param.name; });

TEST_F(CameraSettingsTest, EngineStartSwitchesContinuousAutofocusOn) {
    Build();
    EXPECT_TRUE(log->Contains("Successfully enabled continuous autofocus."));
    EXPECT_EQ(Mode(), FocusMode::CONTINUOUS);
}

struct FocusRun {
    const char* name;
    const char* header;
    bool autofocusChosen;
    FocusMode after;
};

void PrintTo(const FocusRun& c, std::ostream* os) { *os << c.name; }

class FocusRunTest : public CameraSettingsTest, public ::testing::WithParamInterface<FocusRun> {};

TEST_P(FocusRunTest, DoubleTapFocusesForOneAndAHalfSecondsThenTheChosenModeComesBack) {
    const FocusRun& c = GetParam();
    Build(c.header);
    // Chosen before the run starts, because the run must return to the mode selected by the user
    // and not simply to continuous focus.
    if (!c.autofocusChosen) camera->SwitchAutofocus(false);

    DoubleTap();
    EXPECT_EQ(Mode(), FocusMode::ONE_RUN);
    EXPECT_TRUE(camera->IsFocusing());
    EXPECT_EQ(StatusLine(), "Manual Focus Triggered");
    EXPECT_TRUE(StatusMessage::Instance(engine)->isFading());

    Frames(4, DT);
    DoubleTap();  // ignored while focusing: the run still ends 1.5 s after the first
    // With 4 frames, the ignored tap's own frame and these 9, 14 frames or 1.4 s have passed since
    // the first tap. The next frame reaches 1.5 s and ends the run; had the second tap restarted
    // it, the run would last until 2.0 s.
    Frames(9, DT);
    EXPECT_EQ(Mode(), FocusMode::ONE_RUN);
    Frames(1, DT);
    EXPECT_EQ(Mode(), c.after);
    EXPECT_FALSE(camera->IsFocusing());

    DoubleTap();  // a new run once idle again
    EXPECT_EQ(Mode(), FocusMode::ONE_RUN);
}

INSTANTIATE_TEST_SUITE_P(
    CameraSettings, FocusRunTest,
    ::testing::Values(FocusRun{"Continuous", "", true, FocusMode::CONTINUOUS},
                      FocusRun{"Normal", "", false, FocusMode::NORMAL},
                      // A refused continuous autofocus fell back to normal focus at the start.
                      FocusRun{"ContinuousRefused", NO_CONTINUOUS, true, FocusMode::NORMAL}),
    [](const auto& info) { return info.param.name; });

TEST_F(CameraSettingsTest, EachTriggerRestoresTheChosenModeOneAndAHalfSecondsAfterItself) {
    Build();
    camera->TriggerAutofocusEvent();  // A, at 0 s
    Frames(10, DT);
    // A direct call is not held back while a run is active, unlike a double tap, so restores from
    // several triggers can overlap.
    camera->TriggerAutofocusEvent();  // B, at 1 s
    EXPECT_EQ(Mode(), FocusMode::ONE_RUN);
    Frames(5, DT);
    EXPECT_EQ(Mode(), FocusMode::CONTINUOUS) << "A restores at 1.5 s although B runs";
    Frames(5, DT);
    camera->TriggerAutofocusEvent();  // C, at 2 s
    EXPECT_EQ(Mode(), FocusMode::ONE_RUN);
    Frames(5, DT);
    EXPECT_EQ(Mode(), FocusMode::CONTINUOUS) << "B restores at 2.5 s although C runs";
    camera->TriggerAutofocusEvent();  // D, at 2.5 s
    // The clock is now at 3.5 s. D would restore only at 4.0 s, so the continuous mode seen here
    // comes from C's restore.
    Frames(10, DT);
    EXPECT_EQ(Mode(), FocusMode::CONTINUOUS) << "C at 3.5 s";
}

TEST_F(CameraSettingsTest, SingleTapsAndDevicesWithoutTouchStartNoRun) {
    Build();
    input().Tap({540, 1200}, 1);
    Frames(2, DT);
    EXPECT_FALSE(camera->IsFocusing());
    input().SetHasTouch(false);
    DoubleTap();
    EXPECT_FALSE(camera->IsFocusing());
    EXPECT_EQ(Mode(), FocusMode::CONTINUOUS);
}

// The pause handler is not attached (see CameraSettings.h): across an app
// pause the flag keeps agreeing with Trekora's camera.
TEST_F(CameraSettingsTest, AppPauseLeavesTheTorchFlagWithTheCamera) {
    Build();
    camera->SwitchFlashTorch(true);
    Application::Of(engine).SetPaused(true);
    Application::Of(engine).SetPaused(false);
    Frames(1, DT);
    EXPECT_TRUE(camera->IsFlashTorchEnabled());
    EXPECT_TRUE(ar().cameraDevice().flash());

    // Were it attached: torch marked off on pause, chosen focus mode set again on resume.
    ar().cameraDevice().SetFocusMode(FocusMode::NORMAL);
    // Called directly to exercise the handler. The device was put in NORMAL just before, so the
    // CONTINUOUS mode seen after resuming can only come from the handler.
    camera->OnPaused(true);
    EXPECT_FALSE(camera->IsFlashTorchEnabled());
    camera->OnPaused(false);
    EXPECT_EQ(Mode(), FocusMode::CONTINUOUS);
}

}  // namespace
