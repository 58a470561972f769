/*
 * Plays scripted tracking reports to check how the device observer settings react to
 * relocalization, how their switches behave, and how model target settings build on them. Start
 * loads the timeline, attaches the component and starts the engine; PlayTo then moves to chosen
 * times at which the status line and the device's reset count are read. Two delays run in
 * sequence: one second from a relocalizing report to the hint, then ten more to the reset. Any
 * other status info clears the line and stops what is pending. The model target tests reuse the
 * same settings component, so they call Start before creating theirs.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/DeviceObserverSettings.h"
#include "framework/ModelTargetSettings.h"
#include "framework/SettingsTestSupport.h"
#include "trekora/TargetObservers.h"
#include "zelto/Application.h"
#include "zelto/Engine.h"

using namespace zelto;
using settingstest::SettingsTest;

namespace {

const std::string HINT = DeviceObserverSettings::RELOCALIZATION_HINT;
const std::string OTHER = "Move to scan";  // as another component would write it

// Device tracked until 1 s, then relocalizing.
constexpr const char* RELOCALIZING_AT_ONE =
    R"({"t": 0, "device": {"status": "TRACKED", "info": "NORMAL"}},
       {"t": 1, "device": {"status": "LIMITED", "info": "RELOCALIZING"}})";

class DeviceObserverSettingsTest : public SettingsTest {
protected:
    // Fills settings, which is null before this call. By default the device starts relocalizing at
    // 1 s, so the hint is due at 2 s and the reset at 12 s; tests that need no reports pass an
    // empty timeline.
    DeviceObserverSettings* Start(std::string_view timeline = RELOCALIZING_AT_ONE, std::string_view header = "") {
        UseSession(header, timeline);
        AddCamera();
        settings = engine.CreateSceneObject("Settings")->Attach<DeviceObserverSettings>();
        StartEngine();
        return settings;
    }
    // Puts a foreign text on the line, so a check can tell three outcomes apart: left alone
    // (OTHER), replaced by the hint (HINT) or cleared (empty).
    void ShowOther() { StatusMessage::Instance(engine)->Display(OTHER, false); }

    DeviceObserverSettings* settings = nullptr;
};

struct Sample {
    // Times are absolute session seconds and must rise within a case, because the test only plays
    // forward from one sample to the next.
    double t;
    std::string line;
    int resets;
};

struct Relocalization {
    const char* name;
    std::string laterEntries;  // after the relocalizing report at 1 s
    double otherTextAt;        // another text is put on the line then; 0 for none
    std::vector<Sample> samples;
};

void PrintTo(const Relocalization& c, std::ostream* os) { *os << c.name; }

class RelocalizationTest : public DeviceObserverSettingsTest, public ::testing::WithParamInterface<Relocalization> {};

TEST_P(RelocalizationTest, HintsAfterOneSecondAndResetsElevenSecondsAfterRelocalizingBegan) {
    const Relocalization& c = GetParam();
    std::string timeline = RELOCALIZING_AT_ONE;
    // The timeline is a comma-separated list of entries, so a separator is needed before the added
    // ones; an empty string must add nothing at all.
    if (!c.laterEntries.empty()) timeline += ",\n" + c.laterEntries;
    Start(timeline);
    // Half a second is before the relocalizing report at 1 s, so the foreign text is already on
    // the line when the first delay begins.
    PlayTo(0.5);
    ShowOther();
    for (const Sample& s : c.samples) {
        // Stops once on the way to a sample to overwrite the line. In TwelveSeconds the player
        // stands at 2.0 and the next sample is 11.9, so it halts at 3, shows OTHER and goes on.
        // Once the time has reached otherTextAt the condition stays false, so the text is not
        // written again.
        if (c.otherTextAt > 0 && ar().player().time() < c.otherTextAt && s.t >= c.otherTextAt) {
            PlayTo(c.otherTextAt);
            ShowOther();
        }
        PlayTo(s.t);
        EXPECT_EQ(StatusLine(), s.line) << "at " << s.t << " s";
        EXPECT_EQ(device()->resetCount(), s.resets) << "at " << s.t << " s";
    }
}

// Late samples such as 14 and 30 lie beyond the reset time of 12 s, so they show that a cancelled
// reset stays away and that a completed one does not repeat. In TwelveSeconds the line keeps OTHER
// through the reset, which means the reset leaves the text alone. In FurtherReportWhileHinting the
// report at 5 s brings the hint back at 6 s, but the reset still comes at 12 s and not at 16 s.
INSTANTIATE_TEST_SUITE_P(
    DeviceObserverSettings, RelocalizationTest,
    ::testing::Values(
        Relocalization{"HalfASecondThenNormal",
                       R"({"t": 1.5, "device": {"status": "TRACKED", "info": "NORMAL"}})",
                       0,
                       {{1.4, OTHER, 0}, {1.5, "", 0}, {14, "", 0}}},
        Relocalization{"FiveSeconds", "", 0, {{1.9, OTHER, 0}, {2.0, HINT, 0}, {6.0, HINT, 0}}},
        Relocalization{"TwelveSeconds", "", 3, {{2.0, HINT, 0}, {11.9, OTHER, 0}, {12.0, OTHER, 1}, {30, OTHER, 1}}},
        // The 1 s timer runs again and shows the hint again; the 10 s timer keeps running.
        Relocalization{"FurtherReportWhileHinting",
                       R"({"t": 5, "device": {"status": "EXTENDED_TRACKED", "info": "RELOCALIZING"}})",
                       3,
                       {{3.0, OTHER, 0}, {5.9, OTHER, 0}, {6.0, HINT, 0}, {11.9, HINT, 0}, {12.0, HINT, 1}, {30, HINT, 1}}},
        Relocalization{"NormalWhileHinting",
                       R"({"t": 4, "device": {"status": "TRACKED", "info": "NORMAL"}})",
                       0,
                       {{3.9, HINT, 0}, {4.0, "", 0}, {30, "", 0}}},
        // The delay ends in the frame whose AR step brings the other report.
        Relocalization{"NormalInTheFrameTheDelayEnds",
                       R"({"t": 2.0, "device": {"status": "TRACKED", "info": "NORMAL"}})",
                       0,
                       {{2.0, "", 0}, {30, "", 0}}}),
    [](const auto& info) { return info.param.name; });

TEST_F(DeviceObserverSettingsTest, EveryOtherStatusInfoClearsTheLineEvenWhenNothingWasShown) {
    const char* infos[] = {"NORMAL", "UNKNOWN", "INITIALIZING", "EXCESSIVE_MOTION", "INSUFFICIENT_FEATURES",
                           "INSUFFICIENT_LIGHT", "RECOMMENDING_GUIDANCE", "WRONG_SCALE", "NOT_OBSERVED"};
    std::string timeline = R"({"t": 0, "device": {"status": "LIMITED", "info": "RELOCALIZING"}})";
    // Report i arrives at i + 1 seconds, after the relocalizing one at 0. The bound of 9 here and
    // in the loop below must match the number of names in infos.
    for (int i = 0; i < 9; ++i)
        timeline += ",\n{\"t\": " + std::to_string(i + 1) + R"(, "device": {"info": ")" + infos[i] + "\"}}";
    Start(timeline);
    for (int i = 0; i < 9; ++i) {
        // Refilled before every report, so each empty line is the work of that report and not left
        // over from the previous one.
        ShowOther();
        PlayTo(i + 1);
        EXPECT_EQ(StatusLine(), "") << infos[i];
    }
}

TEST_F(DeviceObserverSettingsTest, ResetIsSkippedWhenDeviceTrackingIsOffWhenTheTenSecondsPass) {
    Start();
    PlayTo(5);
    // At 5 s the hint has been showing since 2 s and the reset is pending for 12 s. Playing to 13
    // s passes that moment, so a count of 0 means the switch is consulted when the delay ends.
    settings->ToggleDeviceObserver(false);
    PlayTo(13);
    EXPECT_EQ(device()->resetCount(), 0);
}

// Destroyed while waiting for the hint, and while hinting with the reset pending.
// Run once under ThreadSanitizer too: the worker thread must not touch a destroyed component.
class DestroyedWhilePendingTest : public DeviceObserverSettingsTest, public ::testing::WithParamInterface<double> {};

TEST_P(DestroyedWhilePendingTest, PendingTimersNeverActOnADestroyedComponent) {
    const double destroyAt = GetParam();
    Start();
    PlayTo(destroyAt);
    const std::string lineBefore = StatusLine();
    // From here on settings points to an object being destroyed and must not be used; the checks
    // below go through the engine and the device instead.
    engine.Destroy(&settings->sceneObject());
    Frames(1, DT);
    // The frame just run completes the destruction, after which no timer may be left. Playing 15 s
    // further, to 16.5 s or 20 s, passes both the hint time and the reset time.
    EXPECT_EQ(engine.timers().runningCount(), 0u);
    PlayTo(destroyAt + 15);
    EXPECT_EQ(StatusLine(), lineBefore);
    EXPECT_EQ(device()->resetCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(DeviceObserverSettings, DestroyedWhilePendingTest, ::testing::Values(1.5, 5.0));

TEST_F(DeviceObserverSettingsTest, DeviceTrackingSwitchFollowsTheObserver) {
    Start("");
    EXPECT_TRUE(settings->IsDeviceObserverEnabled());
    settings->ToggleDeviceObserver(false);
    EXPECT_FALSE(device()->enabled());
    EXPECT_FALSE(settings->IsDeviceObserverEnabled());
    // Contrast with the timed reset, which is skipped while tracking is off: this explicit call
    // raises the count although the observer was disabled just above.
    settings->ResetDeviceObserver();  // always asks, whatever the switch says
    EXPECT_EQ(device()->resetCount(), 1);
}

struct StaticCase {
    const char* name;
    bool mainEnabled;
    bool deviceAccepts;
};

void PrintTo(const StaticCase& c, std::ostream* os) { *os << c.name; }

class StaticModeTest : public DeviceObserverSettingsTest, public ::testing::WithParamInterface<StaticCase> {};

// Covers all four combinations of main component state and device answer. The enabled state must
// come out as it went in even when the device refuses, and the return value must match what
// IsStaticDeviceTrackerEnabled reports afterwards.
TEST_P(StaticModeTest, KeepsTheMainComponentsStateAndReportsWhetherTheEngineAccepted) {
    const StaticCase& c = GetParam();
    Start("", c.deviceAccepts ? "" : R"("device": {"staticMode": false})");
    auto* main = trekora::ArCameraBehaviour::Instance(engine);
    main->SetEnabled(c.mainEnabled);

    EXPECT_EQ(settings->ToggleStaticDeviceTracker(true), c.deviceAccepts);
    EXPECT_EQ(main->enabled(), c.mainEnabled);
    EXPECT_EQ(settings->IsStaticDeviceTrackerEnabled(), c.deviceAccepts);
}

INSTANTIATE_TEST_SUITE_P(DeviceObserverSettings, StaticModeTest,
                         ::testing::Values(StaticCase{"EnabledAccepted", true, true},
                                           StaticCase{"DisabledAccepted", false, true},
                                           StaticCase{"EnabledRefused", true, false},
                                           StaticCase{"DisabledRefused", false, false}),
                         [](const auto& info) { return info.param.name; });

class ModelTargetSettingsTest : public DeviceObserverSettingsTest {
protected:
    void AddTargets() {
        for (int i = 0; i < 4; ++i) {
            auto* go = engine.CreateSceneObject("Model" + std::to_string(i));
            auto* target = go->Attach<trekora::ModelTargetObserver>();
            target->TargetName = "Model" + std::to_string(i);
            targets.push_back(target);
        }
        // One target is off from the start, so a toggle that simply enabled everything afterwards
        // would be caught.
        targets[3]->SetEnabled(false);
    }
    std::vector<bool> Enabled() const {
        std::vector<bool> out;
        for (auto* t : targets) out.push_back(t->enabled());
        return out;
    }
    ModelTargetSettings* AddModelTargetSettings() {
        auto* mts = engine.CreateSceneObject("ModelTargetSettings")->Attach<ModelTargetSettings>();
        // Wired by hand, with the pointer that Start stored; calling this helper before Start
        // would pass on null.
        mts->DeviceObserverSettings = settings;
        return mts;
    }
    std::vector<trekora::ModelTargetObserver*> targets;
};

class ToggleStaticDTTest : public ModelTargetSettingsTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ToggleStaticDTTest, ReenablesExactlyTheTargetsItDisabledAndLogsARefusalInRed) {
    const bool accepts = GetParam();
    Application::Of(engine).SetEditorMode(true);  // so the log line shows its colour
    Start("", accepts ? "" : R"("device": {"staticMode": false})");
    AddTargets();
    auto* mts = AddModelTargetSettings();
    log->Clear();

    mts->ToggleStaticDT(true);
    // The same result is expected for acceptance and refusal: targets 0 to 2 come back on, and
    // target 3 stays off.
    EXPECT_EQ(Enabled(), (std::vector<bool>{true, true, true, false}));
    // Compares for equality with !accepts, so the red line must appear on a refusal and must be
    // absent on success.
    EXPECT_EQ(log->Contains("<color=red>Unable to set the Device Tracker Static to True</color>"), !accepts);
    EXPECT_TRUE(trekora::ArCameraBehaviour::Instance(engine)->enabled());
}

INSTANTIATE_TEST_SUITE_P(ModelTargetSettings, ToggleStaticDTTest, ::testing::Bool());

TEST_F(ModelTargetSettingsTest, ResetModelTargetsResetsTheEnabledOnes) {
    Start("");
    AddTargets();
    AddModelTargetSettings()->ResetModelTargets();
    std::vector<int> resets;
    for (auto* t : targets) resets.push_back(t->resetCount());
    EXPECT_EQ(resets, (std::vector<int>{1, 1, 1, 0}));
}

}  // namespace
