#pragma once
// Explains cloud recognition's failures: a message box with a title and a
// text for each initialization or query error, the same text in the error
// log, and, after a network failure, a fresh start of the same experience
// when the user dismisses the dialog.

#include <optional>
#include <string>

#include "trekora/CloudRecognizer.h"
#include "zelto/Component.h"
#include "zelto/Event.h"
#include "zelto/Object.h"

class CloudErrorHandler : public zelto::SwitchableComponent {
public:
    // The title of codes that have no text of their own.
    static constexpr const char* GENERIC_TITLE = "Cloud Recognition Error";
    static constexpr const char* GENERIC_MESSAGE = "Cloud recognition failed.";

    void OnInitError(trekora::CloudInitError code);
    void OnUpdateError(trekora::CloudUpdateError code);
    void CloseDialog();
    // Starts the experience of this scene afresh, through the loading scene.
    void RestartApplication();

    const std::string& errorTitle() const { return mErrorTitle; }
    const std::string& errorMessage() const { return mErrorMessage; }
    bool restartNeeded() const { return mIsRestartNeeded; }

    void OnStart() override;
    void OnDestroy() override;

private:
    void Report(const char* logPrefix, const std::string& name, std::string title, std::string message, bool restart);

    bool mIsRestartNeeded = false;
    std::string mErrorTitle;
    std::string mErrorMessage;
    zelto::Ref<trekora::CloudRecognizer> mCloudRecoBehaviour;
    zelto::ListenerId mInitErrorListener = 0;
    zelto::ListenerId mUpdateErrorListener = 0;
};
