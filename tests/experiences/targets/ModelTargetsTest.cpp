// Guide-view cycling and the wrong-scale popup of the model-target scenes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "experiences/targets/GuideViewCycler.h"
#include "experiences/targets/MTObserverEventHandler.h"
#include "support/EngineTest.h"
#include "trekora/TargetObservers.h"
#include "zelto/SceneObject.h"

using trekora::Status;
using trekora::StatusInfo;

namespace {

// A model-target observer is the input of both features, and the log or a popup's active flag is
// the result. The cycler is called directly: it reads the view count and active index from the
// observer on its own object, moves the index if it can and logs the outcome. The popup handler is
// driven by the statuses the observer reports, once a first frame has run its start step.
class GuideViewCyclerTest : public testsupport::EngineTest {};

TEST_F(GuideViewCyclerTest, CyclesOnlyWhenThereIsAViewToMoveTo) {
    struct Case {
        const char* name;
        int count, active;
        int expectedActive;
        std::string yellowLine;
    };
    const std::vector<Case> cases = {
        {"last wraps to first", 3, 2, 0, "MarsLander: Activating Guide View Index 0 of 3 total Guide Views."},
        {"middle to next", 3, 0, 1, "MarsLander: Activating Guide View Index 1 of 3 total Guide Views."},
        {"one view", 1, 0, 0, "GuideView was not cycled.\nActive Guide View Index = 0\nNumber of Guide Views = 1"},
        {"none active", 3, -1, -1, "GuideView was not cycled.\nActive Guide View Index = -1\nNumber of Guide Views = 3"},
        {"no views", 0, -1, -1, "GuideView was not cycled.\nActive Guide View Index = -1\nNumber of Guide Views = 0"},
    };
    for (const Case& c : cases) {
        // The whole log is compared below, so lines from the case before must go.
        log->Clear();
        auto* go = engine.CreateSceneObject(c.name);
        auto* target = go->Attach<trekora::ModelTargetObserver>();
        target->TargetName = "MarsLander";
        target->GuideViewCount = c.count;
        target->ActiveGuideView = c.active;
        auto* cycler = go->Attach<GuideViewCycler>();
        // The next index is the active one plus one, wrapping at the count: 2 of 3 goes to 0. An
        // index of -1 stays as it is and does not become 0. No frame has run since the attach, so
        // this must work without a start step.
        cycler->CycleGuideView();
        EXPECT_EQ(target->activeGuideView(), c.expectedActive) << c.name;
        // Outside the editor the coloured log writes plain lines.
        EXPECT_EQ(log->Texts(), (std::vector<std::string>{"CycleGuideView() called.", c.yellowLine})) << c.name;
    }
}

TEST_F(GuideViewCyclerTest, WithoutAModelTargetOnlyTheCallIsLogged) {
    auto* cycler = engine.CreateSceneObject("Lone")->Attach<GuideViewCycler>();
    // With no observer beside it the cycler stops after its first line, without even the "not
    // cycled" text.
    cycler->CycleGuideView();
    EXPECT_EQ(log->Texts(), std::vector<std::string>{"CycleGuideView() called."});
}

class ScaleWarningTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        auto* go = engine.CreateSceneObject("MarsLander");
        observer = go->Attach<trekora::ModelTargetObserver>();
        observer->TargetName = "MarsLander";
        handler = go->Attach<MTObserverEventHandler>();
        popup = engine.CreateSceneObject("ScaleWarningPopup");
        // Hidden before the handler knows it, so an active popup in a test means that the handler
        // showed it.
        popup->SetActive(false);
        handler->ScaleWarningPopup = popup;
        Frames(1);  // the handler's start step
    }
    trekora::ModelTargetObserver* observer = nullptr;
    MTObserverEventHandler* handler = nullptr;
    zelto::SceneObject* popup = nullptr;
};

TEST_F(ScaleWarningTest, ThePopupComesWithTheReportThatCarriesTheWrongScale) {
    observer->ReportStatus({Status::LIMITED, StatusInfo::NORMAL});
    EXPECT_FALSE(popup->selfActive());
    // The status stays LIMITED and only the info changes, so the handler must look at the info and
    // not at the status alone.
    observer->ReportStatus({Status::LIMITED, StatusInfo::WRONG_SCALE});
    EXPECT_TRUE(popup->selfActive()) << "shown with the wrong-scale report, not one report later";
    EXPECT_EQ(log->Count(zelto::LogLevel::Error), 1u) << "the base still logs the error";
    // The found and lost steps are the base's.
    observer->ReportStatus({Status::NO_POSE, StatusInfo::NOT_OBSERVED});
    EXPECT_TRUE(popup->selfActive()) << "nothing here hides it again";
}

TEST_F(ScaleWarningTest, AFixedScaleAfterAWrongOneDoesNotBringThePopup) {
    observer->ReportStatus({Status::TRACKED, StatusInfo::NORMAL});
    observer->ReportStatus({Status::TRACKED, StatusInfo::NORMAL});
    EXPECT_FALSE(popup->selfActive());
    popup->SetActive(false);
    observer->ReportStatus({Status::LIMITED, StatusInfo::WRONG_SCALE});
    ASSERT_TRUE(popup->selfActive());
    popup->SetActive(false);  // the user closes it
    // A handler that went by the info of the previous report would show the popup here, one report
    // late.
    observer->ReportStatus({Status::TRACKED, StatusInfo::NORMAL});
    EXPECT_FALSE(popup->selfActive()) << "the report after the fix must not bring it back";
}

TEST_F(ScaleWarningTest, WithoutAPopupAWrongScaleOnlyLogs) {
    // The reference is cleared after the start step, so it has to be checked at the report itself.
    // The popup object still exists, which lets the last check show that it was left alone.
    handler->ScaleWarningPopup = nullptr;
    observer->ReportStatus({Status::LIMITED, StatusInfo::WRONG_SCALE});
    EXPECT_EQ(log->Count(zelto::LogLevel::Error), 1u);
    EXPECT_FALSE(popup->selfActive());
}

}  // namespace
