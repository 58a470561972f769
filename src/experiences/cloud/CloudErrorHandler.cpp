/*
 * Turns cloud recognition error codes into a dialog and a log entry. OnStart subscribes to the
 * recognizer's two error events, whose handlers pick a title, a message and a restart choice and
 * pass them to Report. Report stores them, logs them and opens the message box, whose callback
 * runs CloseDialog and, if the choice was to restart, RestartApplication. Only a missing network
 * connection asks for a restart.
 */
#include "experiences/cloud/CloudErrorHandler.h"

#include "framework/LoadingScreen.h"
#include "framework/MessageBox.h"
#include "zelto/Engine.h"
#include "zelto/Log.h"
#include "zelto/SceneManager.h"
#include "zelto/TypeRegistry.h"

using trekora::CloudInitError;
using trekora::CloudUpdateError;

ZELTO_COMPONENT(CloudErrorHandler, "CloudErrorHandler") {
    t.Operation("CloseDialog", &CloudErrorHandler::CloseDialog);
    t.Operation("RestartApplication", &CloudErrorHandler::RestartApplication);
}

namespace {

// Replaces each occurrence from left to right. The search resumes behind the inserted text, so a
// replacement that contains the pattern is not replaced again. The pattern must not be empty,
// because an empty one matches everywhere.
std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// What a code means to the user; restart says whether dismissing the dialog reloads the
// experience.
struct Explanation {
    const char* title;
    std::string message;
    bool restart;
};

}  // namespace

void CloudErrorHandler::OnStart() {
    trekora::CloudRecognizer* cloud = engine().FindFirst<trekora::CloudRecognizer>(true);
    mCloudRecoBehaviour = cloud;
    // Without a recognizer nothing is subscribed, but OnInitError and OnUpdateError still work
    // when called directly.
    if (!cloud) return;
    // The listeners hold a Ref and test it on each event instead of relying on a raw this pointer.
    zelto::Ref<CloudErrorHandler> self(this);
    mInitErrorListener = cloud->InitErrorReported.Subscribe([self](CloudInitError code) {
        if (CloudErrorHandler* h = self.get()) h->OnInitError(code);
    });
    mUpdateErrorListener = cloud->UpdateErrorReported.Subscribe([self](CloudUpdateError code) {
        if (CloudErrorHandler* h = self.get()) h->OnUpdateError(code);
    });
}

void CloudErrorHandler::OnDestroy() {
    // The recognizer may be gone before this handler, so it is looked up through the Ref again.
    if (trekora::CloudRecognizer* cloud = mCloudRecoBehaviour.get()) {
        cloud->InitErrorReported.Unsubscribe(mInitErrorListener);
        cloud->UpdateErrorReported.Unsubscribe(mUpdateErrorListener);
    }
    mInitErrorListener = mUpdateErrorListener = 0;
}

void CloudErrorHandler::OnInitError(CloudInitError code) {
    // Success is no error.
    if (code == CloudInitError::NONE) return;
    // Stays empty for a code without a case of its own, which then gets the generic title and
    // message and no restart.
    std::optional<Explanation> e;
    switch (code) {
        case CloudInitError::NO_NETWORK_CONNECTION:
            e = Explanation{"Network Unavailable", "Please check your Internet connection and try again.", true};
            break;
        case CloudInitError::SERVICE_NOT_AVAILABLE:
            e = Explanation{"Service Unavailable", "Failed to initialize app because the service is not available.",
                            false};
            break;
        default: break;
    }
    if (!e) e = Explanation{GENERIC_TITLE, GENERIC_MESSAGE, false};
    Report("OnInitError() - Initialization Error: ", std::string(trekora::ToString(code)), e->title,
           std::move(e->message), e->restart);
}

void CloudErrorHandler::OnUpdateError(CloudUpdateError code) {
    // As with initialization, NONE produces neither a dialog nor a log entry.
    if (code == CloudUpdateError::NONE) return;
    std::optional<Explanation> e;
    switch (code) {
        case CloudUpdateError::AUTHORIZATION_FAILED:
            e = Explanation{"Authorization Error",
                            "The cloud recognition service access keys are incorrect or have expired.", false};
            break;
        case CloudUpdateError::PROJECT_SUSPENDED:
            e = Explanation{"Authorization Error", "The cloud recognition service has been suspended.", false};
            break;
        case CloudUpdateError::NO_NETWORK_CONNECTION:
            // The one update error that restarts; a request timeout also mentions the connection
            // but only informs.
            e = Explanation{"Network Unavailable", "Please check your Internet connection and try again.", true};
            break;
        case CloudUpdateError::SERVICE_NOT_AVAILABLE:
            e = Explanation{"Service Unavailable", "The service is unavailable, please try again later.", false};
            break;
        case CloudUpdateError::BAD_FRAME_QUALITY:
            // The frame number is read when the error is handled, so the dialog keeps that number
            // while frames go on.
            e = Explanation{"Bad Frame Quality",
                            "Low-frame quality has been continuously observed.\n\nError Event Received on Frame: " +
                                std::to_string(engine().frame()),
                            false};
            break;
        case CloudUpdateError::UPDATE_SDK:
            e = Explanation{"Unsupported Version", "The application is using an unsupported version of Trekora.",
                            false};
            break;
        case CloudUpdateError::TIMESTAMP_OUT_OF_RANGE:
            e = Explanation{"Clock Sync Error", "Please update the date and time and try again.", false};
            break;
        case CloudUpdateError::REQUEST_TIMEOUT:
            e = Explanation{"Request Timeout",
                            "The network request has timed out, please check your Internet connection and try again.",
                            false};
            break;
        default: break;
    }
    if (!e) e = Explanation{GENERIC_TITLE, GENERIC_MESSAGE, false};
    // Only the message is moved out of the explanation; title and restart are separate members and
    // stay valid in the same call.
    Report("OnUpdateError() - Update Error: ", std::string(trekora::ToString(code)), e->title, std::move(e->message),
           e->restart);
}

// The common end of both error paths. The name is the code's text form: the log line carries it
// unchanged, while the message shows it in red with spaces for underscores, so REQUEST_TIMEOUT
// reads REQUEST TIMEOUT.
void CloudErrorHandler::Report(const char* logPrefix, const std::string& name, std::string title,
                               std::string message, bool restart) {
    // Each report stands alone: nothing of an earlier error carries over.
    mErrorTitle = std::move(title);
    mErrorMessage = "<color=red>" + ReplaceAll(name, "_", " ") + "</color>\n\n" + message;
    mIsRestartNeeded = restart;
    // The log gets the same message without its colour tags, which are markup for the dialog.
    const std::string plain = ReplaceAll(ReplaceAll(mErrorMessage, "<color=red>", ""), "</color>", "");
    zelto::Log::Error(logPrefix + name + "\n\n" + plain);

    zelto::Ref<CloudErrorHandler> self(this);
    // The restart choice is captured by value. If a network error is followed by a bad frame
    // report, the member is false by then, yet closing the network dialog still restarts.
    MessageBox::DisplayMessageBox(engine(), mErrorTitle, mErrorMessage, true, [self, restart] {
        // The dialog decides for itself: an older dialog does not take a newer one's restart.
        if (CloudErrorHandler* h = self.get()) {
            h->mIsRestartNeeded = restart;
            h->CloseDialog();
        }
    });
}

void CloudErrorHandler::CloseDialog() {
    // Called directly rather than from a dialog, this follows the choice stored last.
    if (mIsRestartNeeded) RestartApplication();
}

void CloudErrorHandler::RestartApplication() {
    auto& scenes = zelto::SceneManager::Of(engine());
    // The name is copied while this scene is still the active one, and handed over before the
    // loading scene is requested.
    const std::string experience = scenes.ActiveScene().name();
    LoadingScreen::SetSceneToLoad(engine(), experience);
    scenes.LoadScene(LoadingScreen::LOADING_SCENE);
}
