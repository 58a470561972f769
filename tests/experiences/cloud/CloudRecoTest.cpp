// Cloud recognition flow and content: results turned into tracked targets,
// the info text and the augmentation swap, the reset after extended
// tracking, the scan line and the icons.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "experiences/ExperienceSceneTest.h"
#include "experiences/cloud/CloudContentManager.h"
#include "experiences/cloud/CloudObserverEventHandler.h"
#include "experiences/cloud/CloudRecoEventHandler.h"
#include "experiences/cloud/CloudRecoScanLine.h"
#include "trekora/CloudRecognizer.h"
#include "trekora/TargetObservers.h"
#include "zelto/SceneObject.h"
#include "zelto/Screen.h"
#include "zelto/Transform.h"
#include "zelto/render/LayerSet.h"
#include "zelto/render/Renderer.h"
#include "zelto/ui/Canvas.h"
#include "zelto/ui/Text.h"

using trekora::CloudSearchResult;

namespace {

// A and B each have an augmentation in the scene, the astronaut and the drone; C has none, which
// lets a test show what happens to a result without an entry.
const char* TARGETS = R"("targets": [{"name": "A", "kind": "image"}, {"name": "B", "kind": "image"},
                                    {"name": "C", "kind": "image"}])";

// The fixture covers two routes into the content: tests that hand made-up results straight to the
// content manager, and tests that play a script so that recognition, tracking and reset run on the
// scene's clock.
class CloudRecoTest : public testsupport::ExperienceSceneTest {
protected:
    CloudRecoTest() {
        // The keys are set in the constructor so that they are in place before a test opens the
        // scene; the last argument replaces a value that is already there.
        setenv("KORVAMO_CLOUD_ACCESS_KEY", "test-access", 1);
        setenv("KORVAMO_CLOUD_SECRET_KEY", "test-secret", 1);
    }
    ~CloudRecoTest() override {
        // The environment belongs to the whole process, so without this the keys would still be
        // set for tests that run afterwards.
        unsetenv("KORVAMO_CLOUD_ACCESS_KEY");
        unsetenv("KORVAMO_CLOUD_SECRET_KEY");
    }
    CloudContentManager* content() { return engine.FindFirst<CloudContentManager>(); }
    std::string InfoText() { return content()->CloudTargetInfo->text; }
    // Gives the first object of that name, or null when there is none; callers assert on the
    // pointers before using them.
    zelto::SceneObject* Find(const std::string& name) {
        for (auto* t : engine.FindAll<zelto::Transform>(true))
            if (t->sceneObject().name() == name) return &t->sceneObject();
        return nullptr;
    }
    static CloudSearchResult Result(std::string name, std::optional<std::string> meta, int rating) {
        CloudSearchResult r;
        r.TargetName = std::move(name);
        // The ID is built from the stored name because the parameter has just been moved from. "A"
        // gives "id-A".
        r.UniqueTargetId = "id-" + r.TargetName;
        r.MetaData = std::move(meta);
        r.TrackingRating = static_cast<uint8_t>(rating);
        return r;
    }
    // Counts entries whose whole text is equal, not those that merely contain it, so "MetaData: "
    // matches only a line with empty metadata.
    int Count(const std::string& text) {
        int n = 0;
        for (const auto& e : log->entries()) n += e.text == text ? 1 : 0;
        return n;
    }
};

TEST_F(CloudRecoTest, InfoTextStarsAndMarkup) {
    struct Case {
        CloudSearchResult result;
        const char* text;
    };
    // Metadata that is empty and metadata that is absent must both read "No". The number of filled
    // stars is the rating, held at five: 3 gives ★★★☆☆ and 9 gives ★★★★★.
    const Case cases[] = {
        {Result("A", "poster", 0), "Name: A\nRating: ☆☆☆☆☆\nMetaData: poster\nTarget Id: id-A"},
        {Result("A", "poster", 5), "Name: A\nRating: ★★★★★\nMetaData: poster\nTarget Id: id-A"},
        {Result("A", "", 3), "Name: A\nRating: ★★★☆☆\nMetaData: No\nTarget Id: id-A"},
        {Result("A", std::nullopt, 1), "Name: A\nRating: ★☆☆☆☆\nMetaData: No\nTarget Id: id-A"},
        // Out of the table: the best there is.
        {Result("A", "x", 9), "Name: A\nRating: ★★★★★\nMetaData: x\nTarget Id: id-A"},
        // The service's texts cannot open tags.
        {Result("<b>A", "<color=red>m", 2),
         "Name: <\u200Bb>A\nRating: ★★☆☆☆\nMetaData: <\u200Bcolor=red>m\nTarget Id: id-<\u200Bb>A"},
    };
    // InfoText is static and works on the result alone, so no scene is opened here.
    for (const Case& c : cases) EXPECT_EQ(CloudContentManager::InfoText(c.result), c.text);
}

TEST_F(CloudRecoTest, AugmentationsMoveOntoTheTargetAndBack) {
    ASSERT_TRUE(Open("3-CloudReco", TARGETS, R"({"t": 1.0})"));
    CloudContentManager* cm = content();
    zelto::SceneObject* a = Find("AstronautAugmentation");
    zelto::SceneObject* b = Find("DroneAugmentation");
    zelto::SceneObject* target = Find("CloudImageTarget");
    ASSERT_TRUE(a && b && target);
    // The parent has to be noted before the first result, because that result moves the
    // augmentation under the target.
    zelto::Transform* home = a->transform().parent();
    // An offset other than zero makes the reset visible; starting from zero, the position check
    // below would prove nothing.
    a->transform().localPosition = {0.3f, 0.2f, 0.1f};

    cm->HandleTargetFinderResult(Result("A", "poster", 4));
    EXPECT_EQ(a->transform().parent(), &target->transform());
    EXPECT_EQ(a->transform().localPosition, zelto::Vector3::zero());
    EXPECT_EQ(a->layer, zelto::LayerSet::DEFAULT);
    EXPECT_TRUE(a->FindComponent<zelto::Renderer>()->enabled());

    // The same target again: the text is rewritten, the augmentation stays.
    a->transform().localPosition = {0, 0.01f, 0};
    // The offset of 0.01 would fall back to zero if the second result placed the augmentation
    // anew, and the changed metadata shows that the text was still rewritten.
    cm->HandleTargetFinderResult(Result("A", "again", 4));
    EXPECT_EQ(a->transform().localPosition, (zelto::Vector3{0, 0.01f, 0}));
    EXPECT_NE(InfoText().find("again"), std::string::npos);

    // A swap has two halves: A returns to its old parent, at zero and on the UI layer, and B takes
    // its place under the target on the default layer.
    cm->HandleTargetFinderResult(Result("B", "drone", 5));
    EXPECT_EQ(a->transform().parent(), home) << "A back where it came from";
    EXPECT_EQ(a->transform().localPosition, zelto::Vector3::zero());
    EXPECT_EQ(a->layer, zelto::LayerSet::UI);
    EXPECT_EQ(b->transform().parent(), &target->transform());
    EXPECT_EQ(b->layer, zelto::LayerSet::DEFAULT);

    // C has no entry: B stays, the text shows C.
    cm->HandleTargetFinderResult(Result("C", std::nullopt, 2));
    EXPECT_EQ(b->transform().parent(), &target->transform());
    EXPECT_EQ(InfoText(), "Name: C\nRating: ★★☆☆☆\nMetaData: No\nTarget Id: id-C");

    // A rating above the table warns.
    cm->HandleTargetFinderResult(Result("C", "x", 7));
    EXPECT_TRUE(Logged(zelto::LogLevel::Warning, "tracking rating 7"));

    // The info panel is the nearest canvas at or above the text.
    cm->ShowTargetInfo(false);
    EXPECT_FALSE(cm->CloudTargetInfo->FindInAncestors<zelto::Canvas>(true)->enabled());
    cm->ShowTargetInfo(true);
    EXPECT_TRUE(cm->CloudTargetInfo->FindInAncestors<zelto::Canvas>(true)->enabled());
}

TEST_F(CloudRecoTest, AResultLogsItsLinesAndBecomesTheTrackedTarget) {
    // Recognition and tracking are scripted separately: "inView" is what the cloud search finds,
    // "observers" is the status reported once a target named A exists.
    ASSERT_TRUE(Open("3-CloudReco", TARGETS, R"(
        {"t": 0, "cloud": {"inView": [{"name": "A", "uniqueId": "u1", "metadata": "", "rating": 3}]},
         "observers": {"A": {"status": "TRACKED"}}},
        {"t": 3.0})"));
    PlayTo(1.0);
    // Empty metadata still gives the four lines, with an empty one.
    EXPECT_EQ(Count("MetaData: "), 1);
    // A stays in view for the whole second, so a count of one also shows that the result was
    // handled once and not on each frame.
    EXPECT_EQ(Count("TargetName: A"), 1);
    EXPECT_EQ(Count("TrackingRating: 3"), 1);
    EXPECT_EQ(Count("UniqueTargetId: u1"), 1);
    auto* observer = engine.FindFirst<trekora::ImageTargetBehaviour>();
    // The script's target name must reach the scene's observer; the status scripted for "A" can
    // then apply to it.
    EXPECT_EQ(observer->TargetName, "A");
    EXPECT_EQ(observer->targetStatus().Status, trekora::Status::TRACKED);
    EXPECT_EQ(Count("<color=blue>OnTrackingFound()</color>"), 1);
    auto* cloud = engine.FindFirst<trekora::CloudRecognizer>(true);
    EXPECT_FALSE(cloud->enabled()) << "scanning stops while the target is tracked";
    EXPECT_EQ(InfoText(), "Name: A\nRating: ★★★☆☆\nMetaData: No\nTarget Id: u1");
    EXPECT_EQ(Count("<color=blue>OnStateChanged(): </color>False"), 1);
}

// Extended tracking: back to tracked within 3 s cancels the reset; 3 s of it
// resets once; no second reset until tracked again.
TEST_F(CloudRecoTest, ExtendedTrackingResetsOnceAfterThreeSeconds) {
    // The first extended phase lasts from 1 s to 3 s, too short for a reset. The second starts at
    // 4 s and is due at 7 s. The view is emptied at 1 s so that scanning, once resumed, does not
    // find A again and undo the cleared state checked below.
    ASSERT_TRUE(Open("3-CloudReco", TARGETS, R"(
        {"t": 0, "cloud": {"inView": [{"name": "A", "uniqueId": "u1", "rating": 3}]},
         "observers": {"A": {"status": "TRACKED"}}},
        {"t": 1.0, "observers": {"A": {"status": "EXTENDED_TRACKED"}}, "cloud": {"inView": []}},
        {"t": 3.0, "observers": {"A": {"status": "TRACKED"}}},
        {"t": 4.0, "observers": {"A": {"status": "EXTENDED_TRACKED"}}},
        {"t": 12.0})"));
    auto* handler = engine.FindFirst<CloudObserverEventHandler>();
    PlayTo(1.0);
    EXPECT_TRUE(handler->resetPending());
    PlayTo(3.0);
    EXPECT_FALSE(handler->resetPending()) << "tracked again within 3 s";
    // At 6.9 s the second wait has run 2.9 s. A first wait that had not been cancelled would have
    // ended at 4 s, so the zero count rules that out as well.
    PlayTo(6.9);
    EXPECT_EQ(Count("<color=blue>OnReset()</color>"), 0);
    PlayTo(7.1);
    EXPECT_EQ(Count("<color=blue>OnReset()</color>"), 1);
    EXPECT_TRUE(handler->resetPending()) << "stays set until the next tracked status";
    auto* cloud = engine.FindFirst<trekora::CloudRecognizer>(true);
    EXPECT_TRUE(cloud->enabled()) << "scanning resumes";
    EXPECT_TRUE(engine.FindFirst<trekora::ImageTargetBehaviour>()->TargetName.empty()) << "observers cleared";
    // The status stays extended for the remaining five seconds; a wait started again at the reset
    // would have fired at about 10 s.
    PlayTo(12.0);
    EXPECT_EQ(Count("<color=blue>OnReset()</color>"), 1);
}

TEST_F(CloudRecoTest, TheScanLineSweepsWhileScanningAndRestartsFromTheBottom) {
    ASSERT_TRUE(Open("3-CloudReco", TARGETS, R"({"t": 20.0})"));
    auto* line = engine.FindFirst<CloudRecoScanLine>();
    auto* cloud = engine.FindFirst<trekora::CloudRecognizer>(true);
    ASSERT_TRUE(line && cloud);
    // One frame lets the line take up the scanning state before it is read.
    Frames(1, DT);
    ASSERT_TRUE(line->CloudEnabled());
    EXPECT_TRUE(line->ScanLine->enabled());
    const float height = float(zelto::Screen::Of(engine).height());
    // Up a quarter of the screen a second; it turns only after passing the top.
    float top = 0;
    int frames = 0;
    // The frame limit ends the loop if the line never turns. The highest value is kept because the
    // line may already be on its way down when the loop ends.
    while (line->direction() > 0 && frames++ < 100) {
        Frames(1, DT);
        top = std::max(top, line->scanLineYPositionPercentage());
    }
    EXPECT_GT(top, 1.0f);
    // The line may pass the top by one step before it turns. The bound allows 0.1 s of travel,
    // 0.025 at a quarter of the screen a second, plus a margin for rounding.
    EXPECT_LT(top, 1.0f + 0.1f / CloudRecoScanLine::SCAN_DURATION_IN_SECONDS + 1e-4f);
    // The line's position is its fraction of the way up times the screen height, so a fraction of
    // 0.5 lies at half the height.
    EXPECT_NEAR(line->ScanLine->transform().position().y, line->scanLineYPositionPercentage() * height, 0.01f);
    Frames(3, DT);
    EXPECT_LT(line->scanLineYPositionPercentage(), top);

    // Stopped: hidden; started again: from the bottom, moving up.
    cloud->SetEnabled(false);
    Frames(1, DT);
    EXPECT_FALSE(line->ScanLine->enabled());
    cloud->SetEnabled(true);
    // The line was near the top when scanning stopped, so a value below 0.1 after two frames means
    // it began again at the bottom and did not carry on from there.
    Frames(2, DT);
    EXPECT_EQ(line->direction(), 1.0f);
    EXPECT_LT(line->scanLineYPositionPercentage(), 0.1f);
}

TEST_F(CloudRecoTest, TheIconsFollowTheQueriesAndTheScanning) {
    ASSERT_TRUE(Open("3-CloudReco", TARGETS, R"({"t": 20.0})"));
    auto* handler = engine.FindFirst<CloudRecoEventHandler>();
    auto* cloud = engine.FindFirst<trekora::CloudRecognizer>(true);
    Frames(1, DT);
    // Whether a query is running on this frame is up to the recognizer, so the icon is compared
    // with its state and not with a fixed value.
    EXPECT_EQ(handler->CloudActivityIcon->enabled(), cloud->requesting());
    EXPECT_EQ(handler->CloudIdleIcon->color, (zelto::Color{1, 1, 1, 1}));
    cloud->SetEnabled(false);
    Frames(1, DT);
    // The idle icon stays in place and only turns grey when scanning stops, while the activity
    // icon is switched off.
    EXPECT_EQ(handler->CloudIdleIcon->color, (zelto::Color{0.5f, 0.5f, 0.5f, 1}));
    EXPECT_FALSE(handler->CloudActivityIcon->enabled());
}

}  // namespace
