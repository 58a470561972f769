/*
 * Launches the AR engine with a chosen start result and checks what the error handler makes of it:
 * the message, the dialog, the entry in the error log, and whether closing the dialog quits the
 * app. Load fixes the order most tests rely on: build the objects, launch the engine with the
 * configuration found among them, then release the objects. One test leaves the handler out at
 * first, to show that a failure already past is still reported.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/InitErrorHandler.h"
#include "framework/MessageBox.h"
#include "support/AppTest.h"
#include "trekora/ArEngine.h"
#include "zelto/SceneLoader.h"
#include "zelto/ui/Button.h"
#include "zelto/ui/Text.h"

using namespace zelto;

namespace {

// An AR camera whose start fails with `code`, an error handler, and an event system for taps.
std::string FailingStartScene(int code) {
    // The code is spliced in as a bare JSON number, so 2 becomes "InitErrorCode": 2 and not a
    // string.
    return R"({"objects": [
      {"name": "EventSystem", "components": [{"type": "EventSystem"}]},
      {"name": "ARCamera", "tag": "PrimaryCamera",
       "components": [{"type": "Camera"}, {"type": "ArCameraBehaviour"},
                      {"type": "ArConfiguration", "fields": {"InitErrorCode": )" +
           std::to_string(code) + R"(}}]},
      {"name": "InitErrorHandler", "components": [{"type": "InitErrorHandler"}]}
    ]})";
}

class InitErrorHandlerTest : public testsupport::AppTest {
protected:
    // The scene, then the AR engine's launch with the scene's configuration.
    void Load(int code) {
        auto roots = SceneDocument::Parse(FailingStartScene(code), "init-error.json")->Build(engine);
        trekora::ArEngine::Of(engine).Launch();
        // The objects are let go after the launch, so the start result is already settled when
        // they begin to run.
        for (SceneObject* r : roots) r->SetHeld(false);
    }
    std::vector<MessageBox*> Boxes() { return engine.FindAll<MessageBox>(); }
    // Index 0 is the title and 1 the body. With at() a missing text throws and fails the test
    // instead of reading past the end.
    static std::string TextAt(MessageBox& box, size_t i) { return box.textComponents().at(i)->text; }
};

const char* const kPermissionText =
    "One or more permissions required by Trekora Engine are missing or not granted by user.\n"
    "For example, the user may have denied camera access to this app.\n"
    "In this case, you can enable camera access in Settings:\n"
    "Settings > Privacy > Camera > Korvamo AR\n"
    "Also verify that the camera is enabled in:\n"
    "Settings > General > Restrictions.";

TEST_F(InitErrorHandlerTest, ExplainsEachCodeInABoxAndInTheErrorLog) {
    struct Case {
        int code;
        const char* name;     // the engine's name for the code
        const char* heading;  // with spaces for underscores
        const char* text;
    };
    // Codes 1 and 2 have a text of their own. 7 and 99 share the general sentence and differ in
    // their heading alone, and 99 is reported under the name UNKNOWN_ERROR.
    const Case cases[] = {
        {1, "UNSUPPORTED_DEVICE", "UNSUPPORTED DEVICE",
         "Failed to initialize Trekora Engine because this device is not supported."},
        {2, "MISSING_PERMISSION", "MISSING PERMISSION", kPermissionText},
        {7, "DRIVER_LIBRARY_MISSING", "DRIVER LIBRARY MISSING", "Failed to initialize Trekora Engine."},
        {99, "UNKNOWN_ERROR", "UNKNOWN ERROR", "Failed to initialize Trekora Engine."},
    };
    auto& ar = trekora::ArEngine::Of(engine);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // One engine serves all the cases, so it is taken back to its uninitialized state before
        // the next launch.
        ar.Deinitialize();
        // A fresh scene drops the objects of the case before, its dialog included, so that the
        // count of one below speaks for this case.
        engine.ReplaceActiveScene(std::make_unique<Scene>("case"));
        log->Clear();
        Load(c.code);
        Frames(2);

        // The dialog body has the heading inside a colour tag. The log entry further down carries
        // the same words without mark-up and with the engine's own name for the code in front.
        const std::string body = std::string("<color=red>") + c.heading + "</color>\n\n" + c.text;
        auto* handler = engine.FindFirst<InitErrorHandler>();
        EXPECT_EQ(handler->errorMessage(), body);
        auto boxes = Boxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(TextAt(*boxes[0], 0), "Trekora Initialization Error");
        EXPECT_EQ(TextAt(*boxes[0], 1), body);
        EXPECT_NE(boxes[0]->FindInSubtree<Button>(), nullptr);
        EXPECT_EQ(log->Texts(LogLevel::Error),
                  std::vector<std::string>{std::string("Trekora initialization failed: ") + c.name + "\n\n" +
                                           c.heading + "\n\n" + c.text});
    }
}

TEST_F(InitErrorHandlerTest, SuccessShowsAndLogsNothing) {
    Load(0);
    Frames(3);
    EXPECT_TRUE(trekora::ArEngine::Of(engine).IsInitialized());
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(log->Count(LogLevel::Error), 0u);
    EXPECT_EQ(engine.FindFirst<InitErrorHandler>()->errorMessage(), "");
}

TEST_F(InitErrorHandlerTest, HandlerMadeAfterTheFailureStillReports) {
    auto roots = SceneDocument::Parse(R"({"objects": [
      {"name": "ARCamera", "components": [{"type": "Camera"}, {"type": "ArCameraBehaviour"},
                                          {"type": "ArConfiguration", "fields": {"InitErrorCode": 1}}]}]})",
                                      "camera.json")
                     ->Build(engine);
    trekora::ArEngine::Of(engine).Launch();
    for (SceneObject* r : roots) r->SetHeld(false);
    Frames(2);
    // The failure alone brings up no dialog, so the one counted below comes from the late handler.
    ASSERT_TRUE(Boxes().empty());
    engine.CreateSceneObject("Late")->Attach<InitErrorHandler>();
    // No frame runs after the attach: the handler has to pick up the stored failure at once, as it
    // can no longer be told of it by the launch.
    EXPECT_EQ(Boxes().size(), 1u);
}

TEST_F(InitErrorHandlerTest, PermissionErrorShowsTheProductNameAndClosingTheBoxQuits) {
    Load(2);
    Frames(2);
    auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(TextAt(*boxes[0], 0), "Trekora Initialization Error");
    // The line break is part of the search, so the app's name must be the end of the settings path
    // and not just the start of a longer name.
    EXPECT_NE(TextAt(*boxes[0], 1).find("Settings > Privacy > Camera > " + Application::Of(engine).appName() + "\n"),
              std::string::npos);
    // Checked while the dialog is still up, so the request seen after the tap can be put down to
    // closing it.
    EXPECT_FALSE(engine.quitRequested());

    Tap("MessageBox(Clone)/Dialog/CloseButton");
    EXPECT_TRUE(engine.quitRequested());
    EXPECT_EQ(engine.exitCode(), 0);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(InitErrorHandlerTest, InTheEditorClosingTheBoxDoesNotQuit) {
    // Set before the load, so the editor mode already holds when the handler reports the failure
    // and when the dialog is closed.
    Application::Of(engine).SetEditorMode(true);
    Load(2);
    Frames(2);
    ASSERT_EQ(Boxes().size(), 1u);
    Boxes()[0]->MessageBoxButton();
    Frames(1);
    EXPECT_FALSE(engine.quitRequested());
}

}  // namespace
