#pragma once
// Reports a failed start of the AR engine: a message box that explains the
// init-error code, and the same text in the error log. Closing the box quits
// the app; a failed start is final.

#include <string>

#include "trekora/ArTypes.h"
#include "zelto/Component.h"
#include "zelto/Event.h"

class InitErrorHandler : public zelto::SwitchableComponent {
public:
    static constexpr const char* ERROR_TITLE = "Trekora Initialization Error";

    // The message box's close action.
    void OnErrorDialogClose();

    // The explanation last built, with its red heading.
    const std::string& errorMessage() const { return mErrorMessage; }

    // The explanation for an init-error code ("" for success).
    std::string ExplanationFor(trekora::InitError errorCode) const;

    void OnCreate() override;
    void OnDestroy() override;

private:
    void OnEngineInitError(trekora::InitError error);
    void ShowErrorMessage(trekora::InitError errorCode);

    std::string mErrorMessage;
    zelto::ListenerId mInitializedListener = 0;
};
