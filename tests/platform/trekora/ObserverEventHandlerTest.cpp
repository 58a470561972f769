/*
 * Checks how a target's status reports become found and lost events, log entries and switched
 * content. Each test builds a scene object with an image target observer and a handler on it, runs
 * a frame so the handler starts, then feeds statuses straight into the observer. The handler
 * reacts inside that call, so the expectations follow a report without another frame. Listeners
 * append event names to a shared list, which tests clear between steps to see what one report
 * alone caused. A recording subclass also exposes the order of the handler's inner steps.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/EngineTest.h"
#include "trekora/ObserverEventHandler.h"
#include "trekora/TargetObservers.h"
#include "zelto/SceneObject.h"
#include "zelto/Text.h"
#include "zelto/physics/Collider.h"
#include "zelto/render/Renderer.h"
#include "zelto/ui/Canvas.h"

using namespace trekora;
using Filter = ObserverEventHandler::FoundFilter;

namespace {

// Records the steps and what the stored status was during each.
class RecordingHandler : public ObserverEventHandler {
public:
    // Both pointers must be set before the first frame: the overrides use them unchecked, and the
    // handler's start step already calls them.
    std::vector<std::string>* trace = nullptr;
    std::shared_ptr<zelto::CaptureSink> log;

protected:
    // Each override records first and calls the base afterwards, so an entry shows the state on
    // arrival at that step, before the base has done its work.
    void HandleTargetStatusChanged(Status previous, Status now) override {
        trace->push_back(zelto::Format("changed {0}->{1} stored {2} logged '{3}'", previous, now,
                                       mPreviousTargetStatus.StatusInfo, log->Last() ? log->Last()->text : ""));
        ObserverEventHandler::HandleTargetStatusChanged(previous, now);
    }
    void HandleStatusInfo(StatusInfo info) override {
        trace->push_back(zelto::Format("info {0} stored {1}", info, mPreviousTargetStatus.Status));
        ObserverEventHandler::HandleStatusInfo(info);
    }
    void OnTrackingFound() override {
        trace->push_back("found");
        ObserverEventHandler::OnTrackingFound();
    }
    void OnTrackingLost() override {
        trace->push_back("lost");
        ObserverEventHandler::OnTrackingLost();
    }
};

class ObserverEventHandlerTest : public testsupport::EngineTest {
protected:
    // The handler type is a parameter so that a test can slip in the recording subclass. Listeners
    // are added before any frame runs, which lets the list catch the lost event raised by the
    // handler's start step.
    template <class H = ObserverEventHandler>
    H* MakeTarget(Filter filter = Filter::TrackedExtendedOrLimited) {
        target = engine.CreateSceneObject("Target");
        observer = target->Attach<ImageTargetBehaviour>();
        observer->TargetName = "Astronaut";
        H* h = target->Attach<H>();
        h->StatusFilter = filter;
        h->OnTargetFound.AddListener([this] { events.push_back("OnTargetFound"); });
        h->OnTargetLost.AddListener([this] { events.push_back("OnTargetLost"); });
        return h;
    }
    // Bypasses any session and hands the status to the observer directly; subscribers have run by
    // the time it returns.
    void Report(Status s, StatusInfo i = StatusInfo::NORMAL) { observer->ReportStatus({s, i}); }

    zelto::SceneObject* target = nullptr;
    ImageTargetBehaviour* observer = nullptr;
    std::vector<std::string> events;
};

TEST_F(ObserverEventHandlerTest, TheStatusFilterDecidesWhatCountsAsFound) {
    struct Row {
        Filter filter;
        Status status;
        bool found;
    } rows[] = {
        {Filter::TrackedOnly, Status::TRACKED, true},
        {Filter::TrackedOnly, Status::EXTENDED_TRACKED, false},
        {Filter::TrackedOnly, Status::LIMITED, false},
        {Filter::TrackedOrExtended, Status::TRACKED, true},
        {Filter::TrackedOrExtended, Status::EXTENDED_TRACKED, true},
        {Filter::TrackedOrExtended, Status::LIMITED, false},
        {Filter::TrackedExtendedOrLimited, Status::LIMITED, true},
        {Filter::TrackedExtendedOrLimited, Status::EXTENDED_TRACKED, true},
        {Filter::TrackedExtendedOrLimited, Status::DETECTED, false},
        {Filter::TrackedExtendedOrLimited, Status::NO_POSE, false},
    };
    for (const Row& r : rows) {
        // A row that was found leaves its closing OnTargetLost in the list, which would spoil the
        // next row's check of the starting state.
        events.clear();
        auto* handler = MakeTarget(r.filter);
        Frames(1);
        ASSERT_EQ(events, std::vector<std::string>{"OnTargetLost"}) << "content starts hidden";
        events.clear();
        Report(r.status);
        EXPECT_EQ(events, r.found ? std::vector<std::string>{"OnTargetFound"} : std::vector<std::string>{})
            << int(r.filter) << " " << ToString(r.status);
        // The query must agree with the events: for TrackedOnly and LIMITED it answers false, and
        // the report raised nothing.
        EXPECT_EQ(handler->PassesFilter(r.status), r.found);
        // Going back to no pose loses only what was found.
        events.clear();
        Report(Status::NO_POSE, StatusInfo::NOT_OBSERVED);
        EXPECT_EQ(events, r.found ? std::vector<std::string>{"OnTargetLost"} : std::vector<std::string>{});
        engine.DestroyNow(target);
    }
}

TEST_F(ObserverEventHandlerTest, AFirstReportThatPassesIsFoundWithoutALostBeforeIt) {
    target = engine.CreateSceneObject("Target");
    observer = target->Attach<ImageTargetBehaviour>();
    Report(Status::TRACKED);  // before the handler exists
    // The handler starts on an observer that is already TRACKED. It has to take up that status at
    // its start, since no further report comes to tell it.
    auto* h = target->Attach<ObserverEventHandler>();
    h->OnTargetFound.AddListener([this] { events.push_back("OnTargetFound"); });
    h->OnTargetLost.AddListener([this] { events.push_back("OnTargetLost"); });
    Frames(1);
    EXPECT_EQ(events, std::vector<std::string>{"OnTargetFound"});
    events.clear();
    // Two reports but a single lost event: once the target counts as lost, another failing status
    // must not raise the event again.
    Report(Status::LIMITED, StatusInfo::UNKNOWN);
    Report(Status::DETECTED);
    EXPECT_EQ(events, std::vector<std::string>{"OnTargetLost"}) << "one lost when it stops passing";
}

TEST_F(ObserverEventHandlerTest, StepsRunInOrderAndTheStatusIsStoredLast) {
    std::vector<std::string> trace;
    auto* h = MakeTarget<RecordingHandler>();
    h->trace = &trace;
    h->log = log;
    Frames(1);
    Report(Status::TRACKED, StatusInfo::NORMAL);
    Report(Status::TRACKED, StatusInfo::EXCESSIVE_MOTION);  // a change of the info alone counts
    // The stored values lag on purpose. In the second report the info step still sees NO_POSE
    // although found has already run, so storing comes after it. The third report goes TRACKED to
    // TRACKED: the change and info steps run, but neither found nor lost, because the filter's
    // answer stayed the same.
    EXPECT_EQ(trace, (std::vector<std::string>{
                         "changed NO_POSE->NO_POSE stored NOT_OBSERVED logged 'Target status: Astronaut NO_POSE -- NOT_OBSERVED'",
                         "lost",
                         "info NOT_OBSERVED stored NO_POSE",
                         "changed NO_POSE->TRACKED stored NOT_OBSERVED logged 'Target status: Astronaut TRACKED -- NORMAL'",
                         "found",
                         "info NORMAL stored NO_POSE",
                         "changed TRACKED->TRACKED stored NORMAL logged 'Target status: Astronaut TRACKED -- EXCESSIVE_MOTION'",
                         "info EXCESSIVE_MOTION stored TRACKED",
                     }));
    EXPECT_EQ(h->previousTargetStatus(), (TargetStatus{Status::TRACKED, StatusInfo::EXCESSIVE_MOTION}));
}

TEST_F(ObserverEventHandlerTest, AWronglyScaledTargetLogsAnError) {
    MakeTarget();
    Frames(1);
    Report(Status::LIMITED, StatusInfo::RECOMMENDING_GUIDANCE);
    EXPECT_EQ(log->Count(zelto::LogLevel::Error), 0u);
    // The status stays LIMITED here, so the changed info alone must bring about the error.
    Report(Status::LIMITED, StatusInfo::WRONG_SCALE);
    ASSERT_EQ(log->Count(zelto::LogLevel::Error), 1u);
    EXPECT_NE(log->Texts(zelto::LogLevel::Error)[0].find("Target 'Astronaut' is wrongly scaled"), std::string::npos);
}

TEST_F(ObserverEventHandlerTest, FoundAndLostSwitchRenderersCollidersAndCanvasesBelowTheTargetOnly) {
    MakeTarget();
    auto* child = engine.CreateSceneObject("Child", &target->transform());
    auto* hidden = engine.CreateSceneObject("Hidden", &child->transform());
    auto* renderer = child->Attach<zelto::Renderer>();
    auto* collider = hidden->Attach<zelto::BoxShape>();
    // The three components sit at three depths, on the target itself, its child and its
    // grandchild, so the switch has to cover the target as well as the whole tree below it.
    auto* canvas = target->Attach<zelto::Canvas>();
    hidden->SetActive(false);  // inactive ones are switched too
    auto* elsewhere = engine.CreateSceneObject("Elsewhere")->Attach<zelto::Renderer>();
    Frames(1);
    EXPECT_FALSE(renderer->enabled());
    EXPECT_FALSE(collider->enabled());
    EXPECT_FALSE(canvas->enabled());
    Report(Status::TRACKED);
    EXPECT_TRUE(renderer->enabled());
    EXPECT_TRUE(collider->enabled());
    EXPECT_TRUE(canvas->enabled());
    // A renderer outside the target's tree keeps its enabled state through the start, the found
    // and the lost step.
    EXPECT_TRUE(elsewhere->enabled());
    Report(Status::NO_POSE, StatusInfo::NOT_OBSERVED);
    EXPECT_FALSE(renderer->enabled());
    EXPECT_TRUE(elsewhere->enabled());
}

TEST_F(ObserverEventHandlerTest, UnsubscribesWhenTheHandlerOrTheObserverGoes) {
    auto* handler = MakeTarget();
    Frames(1);
    EXPECT_EQ(observer->OnTargetStatusChanged.size(), 1u);
    // The handler goes first while the observer lives on. Both subscriptions must be gone, or the
    // observer would later call into a destroyed handler.
    engine.DestroyNow(handler);
    EXPECT_EQ(observer->OnTargetStatusChanged.size(), 0u);
    EXPECT_EQ(observer->OnDestroyed.size(), 0u);

    handler = target->Attach<ObserverEventHandler>();
    Frames(1);
    ASSERT_EQ(handler->observer(), observer);
    // Now the other order: the observer goes first, and the handler must drop its pointer at once.
    // The frame run afterwards exercises the handler with no observer left.
    engine.DestroyNow(observer);
    EXPECT_EQ(handler->observer(), nullptr);
    Frames(1);
}

TEST_F(ObserverEventHandlerTest, WithoutAnObserverTheStartStepLogsAnErrorAndStops) {
    auto* go = engine.CreateSceneObject("Lonely");
    // Attaching alone is accepted; the missing observer is noticed in the start step, hence the
    // frame before the log is read.
    go->Attach<ObserverEventHandler>();
    Frames(1);
    EXPECT_TRUE(log->Contains(zelto::LogLevel::Error, "ObserverEventHandler on 'Lonely' needs an observer on the same object."));
}

}  // namespace
