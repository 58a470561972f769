#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/EngineTest.h"
#include "trekora/ObserverEventHandler.h"
#include "trekora/TargetBehaviours.h"
#include "zelto/GameObject.h"
#include "zelto/Text.h"
#include "zelto/physics/Collider.h"
#include "zelto/render/Renderer.h"
#include "zelto/ui/Canvas.h"

using namespace trekora;
using Filter = ObserverEventHandler::TrackingStatusFilter;

namespace {

// Records the steps and what the stored status was during each.
class RecordingHandler : public ObserverEventHandler {
public:
    std::vector<std::string>* trace = nullptr;
    std::shared_ptr<zelto::CaptureSink> log;

protected:
    void HandleTargetStatusChanged(Status previous, Status now) override {
        trace->push_back(zelto::Format("changed {0}->{1} stored {2} logged '{3}'", previous, now,
                                       mPreviousTargetStatus.StatusInfo, log->Last() ? log->Last()->text : ""));
        ObserverEventHandler::HandleTargetStatusChanged(previous, now);
    }
    void HandleTargetStatusInfoChanged(StatusInfo info) override {
        trace->push_back(zelto::Format("info {0} stored {1}", info, mPreviousTargetStatus.Status));
        ObserverEventHandler::HandleTargetStatusInfoChanged(info);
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
    template <class H = ObserverEventHandler>
    H* MakeTarget(Filter filter = Filter::Tracked_ExtendedTracked_Limited) {
        target = zelto::GameObject::Create("Target");
        observer = target->AddComponent<ImageTargetBehaviour>();
        observer->TargetName = "Astronaut";
        H* h = target->AddComponent<H>();
        h->StatusFilter = filter;
        h->OnTargetFound.AddListener([this] { events.push_back("OnTargetFound"); });
        h->OnTargetLost.AddListener([this] { events.push_back("OnTargetLost"); });
        return h;
    }
    void Report(Status s, StatusInfo i = StatusInfo::NORMAL) { observer->ReportStatus({s, i}); }

    zelto::GameObject* target = nullptr;
    ImageTargetBehaviour* observer = nullptr;
    std::vector<std::string> events;
};

TEST_F(ObserverEventHandlerTest, TheStatusFilterDecidesWhatCountsAsFound) {
    struct Row {
        Filter filter;
        Status status;
        bool found;
    } rows[] = {
        {Filter::Tracked, Status::TRACKED, true},
        {Filter::Tracked, Status::EXTENDED_TRACKED, false},
        {Filter::Tracked, Status::LIMITED, false},
        {Filter::Tracked_ExtendedTracked, Status::TRACKED, true},
        {Filter::Tracked_ExtendedTracked, Status::EXTENDED_TRACKED, true},
        {Filter::Tracked_ExtendedTracked, Status::LIMITED, false},
        {Filter::Tracked_ExtendedTracked_Limited, Status::LIMITED, true},
        {Filter::Tracked_ExtendedTracked_Limited, Status::EXTENDED_TRACKED, true},
        {Filter::Tracked_ExtendedTracked_Limited, Status::DETECTED, false},
        {Filter::Tracked_ExtendedTracked_Limited, Status::NO_POSE, false},
    };
    for (const Row& r : rows) {
        events.clear();
        auto* handler = MakeTarget(r.filter);
        Frames(1);
        ASSERT_EQ(events, std::vector<std::string>{"OnTargetLost"}) << "content starts hidden";
        events.clear();
        Report(r.status);
        EXPECT_EQ(events, r.found ? std::vector<std::string>{"OnTargetFound"} : std::vector<std::string>{})
            << int(r.filter) << " " << ToString(r.status);
        EXPECT_EQ(handler->PassesFilter(r.status), r.found);
        // Going back to no pose loses only what was found.
        events.clear();
        Report(Status::NO_POSE, StatusInfo::NOT_OBSERVED);
        EXPECT_EQ(events, r.found ? std::vector<std::string>{"OnTargetLost"} : std::vector<std::string>{});
        zelto::DestroyImmediate(target);
    }
}

TEST_F(ObserverEventHandlerTest, AFirstReportThatPassesIsFoundWithoutALostBeforeIt) {
    target = zelto::GameObject::Create("Target");
    observer = target->AddComponent<ImageTargetBehaviour>();
    Report(Status::TRACKED);  // before the handler exists
    auto* h = target->AddComponent<ObserverEventHandler>();
    h->OnTargetFound.AddListener([this] { events.push_back("OnTargetFound"); });
    h->OnTargetLost.AddListener([this] { events.push_back("OnTargetLost"); });
    Frames(1);
    EXPECT_EQ(events, std::vector<std::string>{"OnTargetFound"});
    events.clear();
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
    Report(Status::LIMITED, StatusInfo::WRONG_SCALE);
    ASSERT_EQ(log->Count(zelto::LogLevel::Error), 1u);
    EXPECT_NE(log->Texts(zelto::LogLevel::Error)[0].find("Target 'Astronaut' is wrongly scaled"), std::string::npos);
}

TEST_F(ObserverEventHandlerTest, FoundAndLostSwitchRenderersCollidersAndCanvasesBelowTheTargetOnly) {
    MakeTarget();
    auto* child = zelto::GameObject::Create("Child", &target->transform());
    auto* hidden = zelto::GameObject::Create("Hidden", &child->transform());
    auto* renderer = child->AddComponent<zelto::Renderer>();
    auto* collider = hidden->AddComponent<zelto::BoxCollider>();
    auto* canvas = target->AddComponent<zelto::Canvas>();
    hidden->SetActive(false);  // inactive ones are switched too
    auto* elsewhere = zelto::GameObject::Create("Elsewhere")->AddComponent<zelto::Renderer>();
    Frames(1);
    EXPECT_FALSE(renderer->enabled());
    EXPECT_FALSE(collider->enabled());
    EXPECT_FALSE(canvas->enabled());
    Report(Status::TRACKED);
    EXPECT_TRUE(renderer->enabled());
    EXPECT_TRUE(collider->enabled());
    EXPECT_TRUE(canvas->enabled());
    EXPECT_TRUE(elsewhere->enabled());
    Report(Status::NO_POSE, StatusInfo::NOT_OBSERVED);
    EXPECT_FALSE(renderer->enabled());
    EXPECT_TRUE(elsewhere->enabled());
}

TEST_F(ObserverEventHandlerTest, UnsubscribesWhenTheHandlerOrTheObserverGoes) {
    auto* handler = MakeTarget();
    Frames(1);
    EXPECT_EQ(observer->OnTargetStatusChanged.size(), 1u);
    zelto::DestroyImmediate(handler);
    EXPECT_EQ(observer->OnTargetStatusChanged.size(), 0u);
    EXPECT_EQ(observer->OnBehaviourDestroyed.size(), 0u);

    handler = target->AddComponent<ObserverEventHandler>();
    Frames(1);
    ASSERT_EQ(handler->observer(), observer);
    zelto::DestroyImmediate(observer);
    EXPECT_EQ(handler->observer(), nullptr);
    Frames(1);
}

TEST_F(ObserverEventHandlerTest, WithoutAnObserverTheStartStepLogsAnErrorAndStops) {
    auto* go = zelto::GameObject::Create("Lonely");
    go->AddComponent<ObserverEventHandler>();
    Frames(1);
    EXPECT_TRUE(log->Contains(zelto::LogLevel::Error, "ObserverEventHandler on 'Lonely' needs an observer on the same object."));
}

}  // namespace
