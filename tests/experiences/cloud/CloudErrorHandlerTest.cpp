// Cloud error reporting: the texts of every code, codes outside the tables,
// the restart decided per dialog, and the restart of the same experience.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "experiences/ExperienceSceneTest.h"
#include "experiences/cloud/CloudErrorHandler.h"
#include "framework/AppStatics.h"
#include "framework/MessageBox.h"
#include "trekora/CloudRecognizer.h"
#include "zelto/SceneManager.h"
#include "zelto/ui/Text.h"

using trekora::CloudInitError;
using trekora::CloudUpdateError;

namespace {

// The fixture drives the handler of an opened cloud scene and checks each report in three places:
// the title, message and restart flag the handler keeps, the texts of the dialog it opened, and
// the log. Most tests call OnUpdateError or OnInitError directly; the last one lets the cloud
// component raise the error. Dialogs stay open until their button is pressed, so tests compare
// counts or pick a dialog by its title. The lookups search the engine again on each call.
class CloudErrorHandlerTest : public testsupport::ExperienceSceneTest {
protected:
    CloudErrorHandler* Handler() { return engine.FindFirst<CloudErrorHandler>(); }
    std::vector<MessageBox*> Boxes() { return engine.FindAll<MessageBox>(); }
    // Title and body are told apart by position alone: text 0 is the title, text 1 the body.
    // Reordering the texts of the dialog breaks the comparisons here.
    std::string Title(MessageBox* box) { return box->textComponents().at(0)->text; }
    std::string Body(MessageBox* box) { return box->textComponents().at(1)->text; }
    // The script's single entry, at 30 s, carries no cloud data, so in these tests the errors come
    // from direct calls to the handler.
    bool OpenCloud() { return Open("3-CloudReco", R"("targets": [{"name": "A", "kind": "image"}])", R"({"t": 30.0})"); }
};

TEST_F(CloudErrorHandlerTest, EveryUpdateCodeHasItsTitleAndText) {
    ASSERT_TRUE(OpenCloud());
    // The code is a plain int so that a row can hold a value the enum does not name, such as 99.
    struct Case {
        int code;
        const char* name;
        const char* title;
        std::string message;
        bool restart;
    };
    // The frame number is known only when the row runs, so the table holds the text up to it and
    // the loop appends the rest.
    const std::string frame = "Error Event Received on Frame: ";
    const Case cases[] = {
        {1, "AUTHORIZATION FAILED", "Authorization Error",
         "The cloud recognition service access keys are incorrect or have expired.", false},
        {2, "PROJECT SUSPENDED", "Authorization Error", "The cloud recognition service has been suspended.", false},
        {3, "NO NETWORK CONNECTION", "Network Unavailable", "Please check your Internet connection and try again.", true},
        {4, "SERVICE NOT AVAILABLE", "Service Unavailable", "The service is unavailable, please try again later.", false},
        {5, "BAD FRAME QUALITY", "Bad Frame Quality", "Low-frame quality has been continuously observed.\n\n" + frame, false},
        {6, "UPDATE SDK", "Unsupported Version", "The application is using an unsupported version of Trekora.", false},
        {7, "TIMESTAMP OUT OF RANGE", "Clock Sync Error", "Please update the date and time and try again.", false},
        {8, "REQUEST TIMEOUT", "Request Timeout",
         "The network request has timed out, please check your Internet connection and try again.", false},
        // Outside the table: a title of its own, the code's name, nothing of the error before.
        {99, "UNKNOWN ERROR", CloudErrorHandler::GENERIC_TITLE, CloudErrorHandler::GENERIC_MESSAGE, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        Handler()->OnUpdateError(static_cast<CloudUpdateError>(c.code));
        std::string message = c.message;
        // No frame runs between the report and this line, so the number read here is the one the
        // handler put in its text.
        if (c.code == 5) message += std::to_string(engine.frame());
        const std::string body = "<color=red>" + std::string(c.name) + "</color>\n\n" + message;
        EXPECT_EQ(Handler()->errorTitle(), c.title);
        EXPECT_EQ(Handler()->errorMessage(), body);
        EXPECT_EQ(Handler()->restartNeeded(), c.restart);
        // Nothing closes the dialogs of earlier rows, so they pile up; the check relies on the
        // newest one being last.
        MessageBox* box = Boxes().back();
        EXPECT_EQ(Title(box), c.title);
        EXPECT_EQ(Body(box), body);
        std::string name = c.name;
        // The log line holds the name twice, first with underscores and then with spaces:
        // "BAD_FRAME_QUALITY" in the heading, "BAD FRAME QUALITY" below it.
        for (char& ch : name) ch = ch == ' ' ? '_' : ch;
        EXPECT_TRUE(Logged(zelto::LogLevel::Error, "OnUpdateError() - Update Error: " + name + "\n\n" +
                                                       std::string(c.name) + "\n\n" + message));
    }
    // Code 0 is no error: no dialog.
    const size_t open = Boxes().size();
    // The dialogs of the table are still open, so the proof is an unchanged count rather than an
    // empty list.
    Handler()->OnUpdateError(CloudUpdateError::NONE);
    EXPECT_EQ(Boxes().size(), open);
}

TEST_F(CloudErrorHandlerTest, InitCodesAndTheCodesOutsideTheTable) {
    ASSERT_TRUE(OpenCloud());
    struct Case {
        int code;
        const char* title;
        std::string body;
        bool restart;
    };
    // The order of the rows matters. The first one asks for a restart and the next must not, so a
    // flag carried over would show; code 1 follows a row with a title of its own, so a kept title
    // would show too.
    const Case cases[] = {
        {5, "Network Unavailable",
         "<color=red>NO NETWORK CONNECTION</color>\n\nPlease check your Internet connection and try again.", true},
        {6, "Service Unavailable",
         "<color=red>SERVICE NOT AVAILABLE</color>\n\nFailed to initialize app because the service is not available.",
         false},
        // The first error with code 1: a generic title, not the previous error's (and no stacked names).
        {1, CloudErrorHandler::GENERIC_TITLE,
         std::string("<color=red>INTERNAL</color>\n\n") + CloudErrorHandler::GENERIC_MESSAGE, false},
        {4, CloudErrorHandler::GENERIC_TITLE,
         std::string("<color=red>SERVICE MISSING AUTHENTICATION</color>\n\n") + CloudErrorHandler::GENERIC_MESSAGE,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        Handler()->OnInitError(static_cast<CloudInitError>(c.code));
        EXPECT_EQ(Handler()->errorTitle(), c.title);
        EXPECT_EQ(Handler()->errorMessage(), c.body);
        EXPECT_EQ(Handler()->restartNeeded(), c.restart) << "decided by this report alone";
    }
    // INTERNAL has no space, so both forms of the name look the same here. The expected text stops
    // where the generic message begins.
    EXPECT_TRUE(Logged(zelto::LogLevel::Error, "OnInitError() - Initialization Error: INTERNAL\n\nINTERNAL\n\n"));
    const size_t open = Boxes().size();
    Handler()->OnInitError(CloudInitError::NONE);
    EXPECT_EQ(Boxes().size(), open) << "success is not an error";
}

TEST_F(CloudErrorHandlerTest, EachDialogDecidesItsOwnRestart) {
    ASSERT_TRUE(OpenCloud());
    Handler()->OnUpdateError(CloudUpdateError::NO_NETWORK_CONNECTION);
    Handler()->OnUpdateError(CloudUpdateError::REQUEST_TIMEOUT);
    auto boxes = Boxes();
    // The lines below index both dialogs, so any other count has to end the test here.
    ASSERT_EQ(boxes.size(), 2u);
    // The timeout's dialog closes without a restart, though a network error came before.
    MessageBox* timeout = Title(boxes[0]) == "Request Timeout" ? boxes[0] : boxes[1];
    // The dialogs are told apart by title, so this test does not depend on the order in which the
    // search returns them.
    MessageBox* network = timeout == boxes[0] ? boxes[1] : boxes[0];
    timeout->MessageBoxButton();
    // A scene change started by the button would get two frames to show itself before the check.
    Frames(2, DT);
    EXPECT_EQ(scenes().ActiveScene().name(), "3-CloudReco");
    // The network dialog restarts the same experience through the loading scene.
    network->MessageBoxButton();
    EXPECT_EQ(scenes().ActiveScene().name(), "2-Loading");
    EXPECT_EQ(AppStatics::Of(engine).sceneToLoad, "3-CloudReco");
    // The limit of 100 frames turns a loading scene that never finishes into a failed check below
    // instead of an endless loop.
    for (int i = 0; i < 100 && scenes().ActiveScene().name() != "3-CloudReco"; ++i) Frames(1, DT);
    EXPECT_EQ(scenes().ActiveScene().name(), "3-CloudReco");
}

TEST_F(CloudErrorHandlerTest, TheBooksExperienceRestartsItself) {
    ASSERT_TRUE(Open("3-Books", R"("targets": [{"name": "A", "kind": "image"}])", R"({"t": 30.0})"));
    // The same error in another scene shows that the restart takes the name of the running
    // experience, not a fixed one.
    Handler()->OnInitError(CloudInitError::NO_NETWORK_CONNECTION);
    Boxes().back()->MessageBoxButton();
    EXPECT_EQ(AppStatics::Of(engine).sceneToLoad, "3-Books");
    EXPECT_EQ(scenes().ActiveScene().name(), "2-Loading");
}

TEST_F(CloudErrorHandlerTest, ErrorsOfTheCloudComponentReachIt) {
    ASSERT_TRUE(Open("3-CloudReco", R"("targets": [{"name": "A", "kind": "image"}])",
                     R"({"t": 0, "cloud": {"updateError": "SERVICE_NOT_AVAILABLE"}}, {"t": 5.0})"));
    // Here the error travels from the script through the cloud component. It is set at 0 s and the
    // clock runs on to 1 s, so a report repeated on later frames would give more than the one
    // dialog expected.
    PlayTo(1.0);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Title(Boxes()[0]), "Service Unavailable");
}

}  // namespace
