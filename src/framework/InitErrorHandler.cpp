/*
 * Listens for the AR engine's initialization result and, for any code but NONE, builds one message
 * that goes to both the error log and a dialog. ShowErrorMessage puts the code's name as a red
 * heading above the text from ExplanationFor, and strips the colour tags again for the log.
 * Closing the dialog quits the application.
 */
#include "framework/InitErrorHandler.h"

#include "framework/MessageBox.h"
#include "trekora/ArEngine.h"
#include "zelto/Application.h"
#include "zelto/Log.h"
#include "zelto/TypeRegistry.h"

using namespace zelto;
using trekora::InitError;

ZELTO_COMPONENT(InitErrorHandler, "InitErrorHandler") {
    t.Operation("OnErrorDialogClose", &InitErrorHandler::OnErrorDialogClose);
}

namespace {

// The search resumes after the inserted text, so a replacement that contains the searched text is
// not replaced again. The searched text must not be empty: an empty string matches at every
// position and the loop would not end.
std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

}  // namespace

void InitErrorHandler::OnCreate() {
    // A late subscriber is called at once, so a start that failed before this scene still reports.
    Ref<InitErrorHandler> self(this);
    // The listener holds a Ref instead of a bare pointer, so a call that comes after the handler
    // is gone does nothing.
    mInitializedListener = trekora::ArEngine::Of(engine()).OnInitialized.Subscribe([self](InitError error) {
        if (InitErrorHandler* handler = self.get()) handler->OnEngineInitError(error);
    });
}

void InitErrorHandler::OnDestroy() {
    // Zero stands for no subscription, so a repeated call returns here.
    if (!mInitializedListener) return;
    if (trekora::ArEngine* ar = trekora::ArEngine::Find(engine())) ar->OnInitialized.Unsubscribe(mInitializedListener);
    mInitializedListener = 0;
}

void InitErrorHandler::OnEngineInitError(InitError error) {
    if (error != InitError::NONE) ShowErrorMessage(error);
}

std::string InitErrorHandler::ExplanationFor(InitError errorCode) const {
    switch (errorCode) {
        case InitError::NONE: return "";
        case InitError::UNSUPPORTED_DEVICE:
            return "Failed to initialize Trekora Engine because this device is not supported.";
        case InitError::MISSING_PERMISSION:
            return "One or more permissions required by Trekora Engine are missing or not granted by user.\n"
                   "For example, the user may have denied camera access to this app.\n"
                   "In this case, you can enable camera access in Settings:\n"
                   "Settings > Privacy > Camera > " +
                   Application::Of(engine()).appName() +
                   "\n"
                   "Also verify that the camera is enabled in:\n"
                   "Settings > General > Restrictions.";
        default: return "Failed to initialize Trekora Engine.";
    }
}

void InitErrorHandler::ShowErrorMessage(InitError errorCode) {
    const std::string name(trekora::ToString(errorCode));
    // A name such as UNSUPPORTED_DEVICE is shown as "UNSUPPORTED DEVICE", followed by an empty
    // line and the explanation.
    mErrorMessage = "<color=red>" + ReplaceAll(name, "_", " ") + "</color>\n\n" + ExplanationFor(errorCode);

    const std::string plain = ReplaceAll(ReplaceAll(mErrorMessage, "<color=red>", ""), "</color>", "");
    Log::Error("Trekora initialization failed: " + name + "\n\n" + plain);

    Ref<InitErrorHandler> self(this);
    // Captured on its own because engine() cannot be called on a handler that no longer exists.
    Engine* engine = &this->engine();
    MessageBox::DisplayMessageBox(*engine, ERROR_TITLE, mErrorMessage, true, [self, engine] {
        // The dialog and this handler share a scene; quit even if the handler went first.
        if (InitErrorHandler* handler = self.get())
            handler->OnErrorDialogClose();
        else
            Application::Of(*engine).Quit();
    });
}

void InitErrorHandler::OnErrorDialogClose() { Application::Of(engine()).Quit(); }
