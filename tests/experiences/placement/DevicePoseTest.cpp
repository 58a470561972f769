// Device pose tracking in the placement scenes: the two status readings, the
// relocalization watch and its one reset, the start-up checks, and the hints.

#include <gtest/gtest.h>

#include <string>

#include "experiences/placement/DevicePoseManager.h"
#include "experiences/placement/DevicePoseUI.h"
#include "experiences/placement/PlacementTestSupport.h"
#include "experiences/placement/TargetStatusExtension.h"
#include "framework/MessageBox.h"
#include "trekora/AnchorBehaviour.h"
#include "zelto/ui/Button.h"

using namespace trekora;

namespace {

// Both readings depend on the pair of status and info, so each row fixes one pair. The second is
// not the first plus every limited status: LIMITED passes with UNKNOWN, but fails with NORMAL or
// RELOCALIZING.
TEST(TargetStatusExtensionTest, TrackedAndNormalAndTrackedOrLimited) {
    struct Case {
        Status status;
        StatusInfo info;
        bool trackedAndNormal, trackedOrLimited;
    };
    const Case cases[] = {
        {Status::TRACKED, StatusInfo::NORMAL, true, true},
        {Status::EXTENDED_TRACKED, StatusInfo::NORMAL, true, true},
        {Status::LIMITED, StatusInfo::UNKNOWN, false, true},
        {Status::LIMITED, StatusInfo::RELOCALIZING, false, false},
        {Status::TRACKED, StatusInfo::RELOCALIZING, false, false},
        {Status::TRACKED, StatusInfo::EXCESSIVE_MOTION, false, false},
        {Status::LIMITED, StatusInfo::NORMAL, false, false},
        {Status::DETECTED, StatusInfo::NORMAL, false, false},
        {Status::NO_POSE, StatusInfo::NOT_OBSERVED, false, false},
    };
    for (const Case& c : cases) {
        // The trace puts the pair into a failure message, since the loop would otherwise not tell
        // which row failed.
        SCOPED_TRACE(std::string(ToString(c.status)) + ", " + std::string(ToString(c.info)));
        EXPECT_EQ(TargetStatusExtension::IsTrackedAndNormal({c.status, c.info}), c.trackedAndNormal);
        EXPECT_EQ(TargetStatusExtension::IsTrackedOrLimited({c.status, c.info}), c.trackedOrLimited);
    }
}

class DevicePoseTest : public placementtest::PlacementTest {
protected:
    // Looked up anew on each call and not kept, so that after a Destroy it gives null instead of a
    // stale pointer. The destruction test relies on this.
    DevicePoseManager* manager() { return engine.FindFirst<DevicePoseManager>(); }
    // Counts the entries whose whole text equals the given one; each comparison adds 0 or 1. It
    // serves where a line must come exactly once, which Contains cannot show.
    size_t Lines(const std::string& text) const {
        size_t n = 0;
        for (const auto& e : log->entries()) n += e.text == text;
        return n;
    }
    // The mid-air scene: DevicePoseManager with the drone's anchor, DevicePoseUI.
    void OpenMidAir(std::string_view timeline, std::string_view header = "") { Open("3-MidAir", header, timeline); }
};

// The count starts with the RELOCALIZING report at 1 s, so the reset is due at 1 + 10 = 11 s. The
// event, the device's own counter and the log line are checked separately, because each could go
// missing without the others.
TEST_F(DevicePoseTest, TenSecondsOfRelocalizingGiveExactlyOneResetInTheFrameAfterTheTimerFires) {
    OpenMidAir(R"({"t": 0, "device": {"status": "TRACKED", "info": "NORMAL"}},
                  {"t": 1, "device": {"status": "LIMITED", "info": "RELOCALIZING"}},
                  {"t": 5, "device": {"status": "EXTENDED_TRACKED", "info": "RELOCALIZING"}})");
    int resets = 0;
    manager()->DevicePoseReset.AddListener([&] { ++resets; });
    PlayTo(1.0);
    EXPECT_TRUE(manager()->timerRunning());
    EXPECT_EQ(manager()->TargetStatus, (TargetStatus{Status::LIMITED, StatusInfo::RELOCALIZING}));
    EXPECT_TRUE(log->Contains("DevicePoseManager.OnTargetStatusChanged(LIMITED, RELOCALIZING)"));
    // This is 9.9 s into the count. Had the change of status at 5 s restarted it, the reset would
    // come at 15 s and the checks at 11 s would fail.
    PlayTo(10.9);
    EXPECT_EQ(resets, 0) << "EXTENDED_TRACKED, RELOCALIZING at 5 s does not restart the count";
    EXPECT_EQ(device()->resetCount(), 0);
    PlayTo(11.0);
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(device()->resetCount(), 1);
    EXPECT_EQ(Lines("ResetDevicePose() called."), 1u);
    EXPECT_FALSE(manager()->timerRunning());
    // A count begun again at the reset would end at about 21 s, well inside this stretch.
    PlayTo(30.0);
    EXPECT_EQ(resets, 1) << "a recording's status stays RELOCALIZING, but no new report: no new count";
}

// NORMAL at 9 s must throw away the nine seconds already counted. A timer left running would fire
// at 10 s, and one merely paused would fire at 11 s; both would show by 19.9 s. The new count runs
// from 10 s to 20 s.
TEST_F(DevicePoseTest, NineSecondsThenNormalThenRelocalizingNeedsAFullTenSecondsMore) {
    OpenMidAir(R"({"t": 0, "device": {"status": "LIMITED", "info": "RELOCALIZING"}},
                  {"t": 9, "device": {"status": "TRACKED", "info": "NORMAL"}},
                  {"t": 10, "device": {"status": "LIMITED", "info": "RELOCALIZING"}})");
    PlayTo(19.9);
    EXPECT_EQ(device()->resetCount(), 0);
    PlayTo(20.0);
    EXPECT_EQ(device()->resetCount(), 1);
}

TEST_F(DevicePoseTest, AResetDropsThePlacedAnchorAndWithoutAnAnchorStillResetsTracking) {
    OpenMidAir(R"({"t": 0, "device": {"status": "TRACKED", "info": "NORMAL"}})");
    auto* anchor = Find("MidAirStage")->FindComponent<AnchorBehaviour>();
    // The anchor has to be placed first, otherwise there would be nothing for the reset to drop.
    anchor->PlaceAt("DroneAnchor", {}, zelto::Quaternion::identity());
    engine.Step(DT);
    // Asserted so that NotObserved after the reset is a real change and not the state the anchor
    // had all along.
    ASSERT_EQ(anchor->targetStatus().Status, Status::TRACKED);
    manager()->ResetDevicePose();
    EXPECT_EQ(anchor->targetStatus(), TargetStatus::NotObserved());
    EXPECT_FALSE(anchor->configured());
    EXPECT_EQ(device()->resetCount(), 1);
    // With no anchor assigned, the reset must skip the anchor part and still reach the device,
    // taking its count from 1 to 2.
    manager()->AnchorBehaviour = nullptr;
    manager()->ResetDevicePose();
    EXPECT_EQ(device()->resetCount(), 2);
}

// One start-up situation and its expected outcome: the session header, whether device tracking is
// enabled, whether the dialog must appear, and the log line required. A null line means that none
// is required.
struct StartUpCase {
    const char* header;
    bool tracking;
    bool dialog;
    const char* line;
};

class DevicePoseStartUpTest : public DevicePoseTest {
protected:
    // The session is set before launch, and tracking is switched after the scene loads but before
    // the two frames run, so the start-up check finds the state the case asks for. A failed ASSERT
    // in here leaves Check, not the calling test, which goes on with its next line.
    void Check(const StartUpCase& c) {
        UseSession(c.header, R"({"t": 0, "device": {"status": "TRACKED", "info": "NORMAL"}})");
        ar().Launch();
        ASSERT_TRUE(LoadScene("3-MidAir"));
        device()->SetEnabled(c.tracking);
        Frames(2, DT);
        EXPECT_EQ(Lines("OnTrekoraInitialized() called."), 1u);
        // The null test comes first because a std::string must not be built from a null pointer.
        // The result is compared both ways, so the active line must also be absent when another
        // outcome is expected.
        const bool active = c.line && std::string(c.line) == "DevicePoseBehaviour is Active";
        EXPECT_EQ(log->Contains("DevicePoseBehaviour is Active"), active);
        if (c.line) {
            EXPECT_TRUE(log->Contains(c.line));
        }
        MessageBox* box = engine.FindFirst<MessageBox>();
        ASSERT_EQ(box != nullptr, c.dialog);
        // The assertion above has already settled that a missing box is what the case wants.
        if (!box) return;
        ASSERT_GE(box->textComponents().size(), 2u);
        EXPECT_EQ(box->textComponents()[0]->text, "Unsupported Device");
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test that leaves the rest of the address open.
        EXPECT_EQ(box->textComponents()[1]->text.rfind("This device does not support anchors and hit test functionality. "
                                                       "Please check the list of supported Ground Plane devices on our site: \n\nhttps://", 0),
                  0u);
        EXPECT_EQ(box->FindInSubtree<zelto::Button>(), nullptr) << "no close button: it cannot be dismissed";
        EXPECT_FALSE(log->Contains("The Ground Plane feature requires")) << "the check ends at the dialog";
    }
};

TEST_F(DevicePoseStartUpTest, TrackingOnIsLoggedAsActive) { Check({"", true, false, "DevicePoseBehaviour is Active"}); }

TEST_F(DevicePoseStartUpTest, TrackingOffIsAnErrorLineWithoutADialog) {
    Check({"", false, false,
           "The Ground Plane feature requires the Device Tracking to be started. Please enable it in the Trekora "
           "Configuration or start it at runtime through the scripting API."});
    // Counted by level and not by text, so any second error during start-up fails the test too.
    EXPECT_EQ(log->Count(zelto::LogLevel::Error), 1u);
}

TEST_F(DevicePoseStartUpTest, ADeviceWithoutAnchorsGetsADialogThatCannotBeDismissed) {
    // Tracking is on here, yet Check demands that the active line be absent: the anchor support
    // check must come before the tracking check and end it.
    Check({R"("device": {"anchorsSupported": false})", true, true, nullptr});
}

TEST_F(DevicePoseTest, AFailedStartGetsNeitherALineNorADialogFromThisComponent) {
    OpenMidAir(R"({"t": 0, "device": {"status": "TRACKED", "info": "NORMAL"}})");
    // Drops whatever opening the scene logged, so that the empty log below speaks for the one
    // direct call.
    log->Clear();
    manager()->OnEngineInitialized(InitError::START_FAILED);
    EXPECT_TRUE(log->entries().empty());
    EXPECT_EQ(engine.FindFirst<MessageBox>(), nullptr);
}

TEST_F(DevicePoseTest, DestroyedWhileCountingItStopsItsTimerAndNothingCallsBack) {
    OpenMidAir(R"({"t": 0, "device": {"status": "LIMITED", "info": "RELOCALIZING"}})");
    // Without a running timer at this point, the checks after the destruction would pass for no
    // reason.
    ASSERT_TRUE(manager()->timerRunning());
    engine.Destroy(manager());
    engine.Step(DT);
    EXPECT_EQ(manager(), nullptr);
    EXPECT_EQ(engine.timers().runningCount(), 0u);
    // The reset would have been due at 10 s, so playing to 15 s gives a leftover callback time to
    // show itself.
    PlayTo(15.0);
    EXPECT_EQ(device()->resetCount(), 0);
    EXPECT_FALSE(log->Contains("ResetDevicePose() called."));
}

TEST_F(DevicePoseTest, EachStatusInfoGivesItsHint) {
    OpenMidAir(R"({"t": 0, "device": {"status": "TRACKED", "info": "NORMAL"}})");
    auto* ui = engine.FindFirst<DevicePoseUI>();
    ASSERT_NE(ui, nullptr);
    struct Case {
        StatusInfo info;
        const char* text;
    };
    // The status stays LIMITED throughout, so the info alone picks the text. The rows with empty
    // text follow one with a hint, which means the line has to be cleared and not just left as it
    // was.
    const Case cases[] = {
        {StatusInfo::UNKNOWN, "Limited Status"},
        {StatusInfo::INITIALIZING, "Move to scan"},
        {StatusInfo::RELOCALIZING, "Point back to previously seen area and rescan to relocalize."},
        {StatusInfo::EXCESSIVE_MOTION, "Move slower"},
        {StatusInfo::INSUFFICIENT_FEATURES, "Not enough visual features in the scene"},
        {StatusInfo::INSUFFICIENT_LIGHT, "Not enough light in the scene"},
        {StatusInfo::NORMAL, ""},
        {StatusInfo::NOT_OBSERVED, ""},
        {StatusInfo::RECOMMENDING_GUIDANCE, ""},
        {StatusInfo::WRONG_SCALE, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(ToString(c.info)));
        ui->OnTargetStatusChanged(nullptr, {Status::LIMITED, c.info});
        EXPECT_EQ(StatusLine(), c.text);
    }
}

TEST_F(DevicePoseTest, OnlyATrackedAnchorMakesTheRelocalizingHintNeedless) {
    OpenMidAir(R"({"t": 0, "device": {"status": "TRACKED", "info": "NORMAL"}})");
    auto* ui = engine.FindFirst<DevicePoseUI>();
    auto* anchor = Find("MidAirStage")->FindComponent<AnchorBehaviour>();
    const std::string hint = DevicePoseUI::RELOCALIZING_HINT;
    struct Case {
        Status anchor;
        std::string text;
    };
    for (const Case& c : {Case{Status::TRACKED, ""}, Case{Status::EXTENDED_TRACKED, hint}, Case{Status::LIMITED, hint}}) {
        SCOPED_TRACE(std::string(ToString(c.anchor)));
        // The anchor's status must be in place before the device status is handed on, because the
        // text is read straight after that call.
        anchor->ReportStatus({c.anchor, StatusInfo::NORMAL});
        ui->OnTargetStatusChanged(nullptr, {Status::LIMITED, StatusInfo::RELOCALIZING});
        EXPECT_EQ(StatusLine(), c.text);
    }
    // The last case left the hint on the line, so an empty text here proves that it was cleared.
    ui->OnTargetStatusChanged(nullptr, {Status::TRACKED, StatusInfo::NORMAL});
    EXPECT_EQ(StatusLine(), "") << "tracked and normal clears the line";
}

}  // namespace
