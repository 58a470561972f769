/*
 * Turns the results of the session recorder into button states, a running timer and pop-up
 * messages. OnCreate looks up the recorder, and the handlers registered below receive each result.
 * A successful start swaps the buttons and stamps the start time, OnUpdate then redraws the timer
 * while the recorder reports RUNNING, and a stop of either kind swaps the buttons back and hides
 * the timer. Plain messages and the share dialog use the same pop-up and the same text, so the
 * latest result replaces the one before it.
 */
#include "recording/CustomSessionRecorder.h"

#include <fmt/format.h>

#include "zelto/Engine.h"
#include "zelto/TypeRegistry.h"

// The registered names are strings separate from the C++ identifiers, so renaming a member does
// not change the name it is registered under.
ZELTO_COMPONENT(CustomSessionRecorder, "CustomSessionRecorder") {
    t.Field("RecordButton", &CustomSessionRecorder::RecordButton);
    t.Field("StopButton", &CustomSessionRecorder::StopButton);
    t.Field("ShareButton", &CustomSessionRecorder::ShareButton);
    t.Field("InfoPopup", &CustomSessionRecorder::InfoPopup);
    t.Field("Timer", &CustomSessionRecorder::Timer);
    t.Field("InfoText", &CustomSessionRecorder::InfoText);
    t.Operation("RecordingStarted", &CustomSessionRecorder::RecordingStarted);
    t.Operation("RecordingStopped", &CustomSessionRecorder::RecordingStopped);
    t.Operation("StorageCleaned", &CustomSessionRecorder::StorageCleaned);
    t.Operation("ShareRequested", &CustomSessionRecorder::ShareRequested);
    t.Operation("CloseInfoPopup", &CustomSessionRecorder::CloseInfoPopup);
}

namespace {

using trekora::RecordingStatus;

// The prefixes end in a space and the reasons start in lower case and end with a full stop, so the
// two join into one sentence: "Could not start recording: sources not available."
constexpr const char* ERROR_PREFIX_COULD_NOT_START_RECORDING = "Could not start recording: ";
constexpr const char* ERROR_PREFIX_RECORDING_SHUTDOWN = "Recording stopped: ";
constexpr const char* ERROR_SOURCE_NOT_AVAILABLE = "sources not available.";
constexpr const char* ERROR_NO_VALID_PATH = "unable to retrieve a valid path to store recording data.";
constexpr const char* ERROR_SOURCE_OPERATION = "source operation error.";
constexpr const char* ERROR_NO_DISC_SPACE = "insufficient free disk space.";
constexpr const char* ERROR_UNKNOWN_ORIENTATION = "unknown device orientation.";
constexpr const char* ERROR_ORIENTATION_CHANGED = "cannot change orientation while recording.";
constexpr const char* ERROR_ANOTHER_RECORDING_RUNNING = "another recording is in progress.";
constexpr const char* ERROR_EDITOR_PLAY_MODE = "recording is not supported from Zelto Editor Play Mode.";
constexpr const char* ERROR_UNKNOWN = "unknown error. Please check the log for more info.";

// An empty reference is skipped, so a scene without one of the buttons still gets the rest of each
// handler.
void Show(const zelto::Ref<zelto::SceneObject>& go, bool shown) {
    if (zelto::SceneObject* o = go.get()) o->SetActive(shown);
}

}  // namespace

std::string CustomSessionRecorder::FormatElapsed(zelto::Ticks elapsed) {
    if (elapsed < 0) elapsed = 0;
    // Integer division drops the fraction, so 59.9 seconds still shows as "00:59".
    const int64_t seconds = elapsed / zelto::kTicksPerSecond;
    // For 3725 seconds: hours = 1, minutes = 62 % 60 = 2, secs = 5, giving "01:02:05". Hours are
    // not wrapped.
    const int64_t hours = seconds / 3600, minutes = seconds / 60 % 60, secs = seconds % 60;
    if (hours <= 0) return fmt::format("{:02}:{:02}", minutes, secs);
    return fmt::format("{:02}:{:02}:{:02}", hours, minutes, secs);
}

std::string CustomSessionRecorder::StartFailureText(int status) {
    const char* reason = ERROR_UNKNOWN;
    // The status arrives as a plain int; a value that matches no case keeps the unknown-error
    // reason set above.
    switch (static_cast<RecordingStatus>(status)) {
        case RecordingStatus::SOURCES_NOT_AVAILABLE: reason = ERROR_SOURCE_NOT_AVAILABLE; break;
        case RecordingStatus::STORAGE_LOCATION_NOT_FOUND: reason = ERROR_NO_VALID_PATH; break;
        case RecordingStatus::SOURCE_OPERATION_ERROR: reason = ERROR_SOURCE_OPERATION; break;
        case RecordingStatus::INSUFFICIENT_FREE_SPACE: reason = ERROR_NO_DISC_SPACE; break;
        case RecordingStatus::ORIENTATION_NOT_SUPPORTED: reason = ERROR_UNKNOWN_ORIENTATION; break;
        // This case and the next are reported only for a start; StopFailureText gives them the
        // unknown-error reason.
        case RecordingStatus::ANOTHER_RECORDING_RUNNING: reason = ERROR_ANOTHER_RECORDING_RUNNING; break;
        case RecordingStatus::EDITOR_PLAY_MODE_NOT_SUPPORTED: reason = ERROR_EDITOR_PLAY_MODE; break;
        default: break;
    }
    return std::string(ERROR_PREFIX_COULD_NOT_START_RECORDING) + reason;
}

std::string CustomSessionRecorder::StopFailureText(int status) {
    const char* reason = ERROR_UNKNOWN;
    switch (static_cast<RecordingStatus>(status)) {
        case RecordingStatus::SOURCES_NOT_AVAILABLE: reason = ERROR_SOURCE_NOT_AVAILABLE; break;
        case RecordingStatus::STORAGE_LOCATION_NOT_FOUND: reason = ERROR_NO_VALID_PATH; break;
        case RecordingStatus::SOURCE_OPERATION_ERROR: reason = ERROR_SOURCE_OPERATION; break;
        case RecordingStatus::INSUFFICIENT_FREE_SPACE: reason = ERROR_NO_DISC_SPACE; break;
        // The same status reads differently here: at a start it means an unknown orientation,
        // during a recording that the orientation changed.
        case RecordingStatus::ORIENTATION_NOT_SUPPORTED: reason = ERROR_ORIENTATION_CHANGED; break;
        default: break;
    }
    return std::string(ERROR_PREFIX_RECORDING_SHUTDOWN) + reason;
}

void CustomSessionRecorder::OnCreate() { mRecorder = zelto::Ref<trekora::SessionRecorder>(FindComponent<trekora::SessionRecorder>()); }

void CustomSessionRecorder::OnUpdate() {
    // The recorder is asked every frame instead of keeping a flag here, so the timer stops
    // redrawing as soon as the status leaves RUNNING, even if RecordingStopped has not been called
    // yet.
    const trekora::SessionRecorder* recorder = mRecorder.get();
    if (recorder && recorder->status() == RecordingStatus::RUNNING) UpdateTimer();
}

void CustomSessionRecorder::RecordingStarted(int status) {
    if (status != static_cast<int>(RecordingStatus::RUNNING)) {
        // A failed start leaves the buttons and the timer as they were.
        ShowInfoPopup(StartFailureText(status));
        return;
    }
    Show(RecordButton, false);
    Show(StopButton, true);
    StartTimer();
}

void CustomSessionRecorder::RecordingStopped(int status) {
    // Only COMPLETED offers sharing; any other status is shown as a failure with its reason.
    if (status == static_cast<int>(RecordingStatus::COMPLETED)) ShowShareDialog();
    else ShowInfoPopup(StopFailureText(status));
    // These steps follow a failed stop as well, so the user can start a new recording whatever the
    // result was.
    Show(RecordButton, true);
    Show(StopButton, false);
    StopTimer();
}

void CustomSessionRecorder::StorageCleaned(bool cleaned) {
    if (!cleaned) {
        ShowInfoPopup(INFO_COULD_NOT_DELETE_RECORDING);
        return;
    }
    // Cleaning never takes the recording being written; the pop-up says it stayed.
    const trekora::SessionRecorder* recorder = mRecorder.get();
    const bool kept = recorder && recorder->recording();
    // The second text begins with a space, so it can be appended straight after the first
    // sentence.
    ShowInfoPopup(std::string(INFO_EXITING_RECORDING_DELETED) + (kept ? INFO_RUNNING_RECORDING_KEPT : ""));
}

void CustomSessionRecorder::ShareRequested(bool success) {
    // Success opens nothing and leaves the pop-up as it was.
    if (!success) ShowInfoPopup(ERROR_SHARE_FAILED);
}

void CustomSessionRecorder::CloseInfoPopup() { Show(InfoPopup, false); }

void CustomSessionRecorder::ShowInfoPopup(const std::string& message) {
    if (zelto::Text* text = InfoText.get()) text->SetText(message);
    // The pop-up may last have been used for a saved recording, so the share button has to be
    // hidden again for a plain message.
    Show(ShareButton, false);
    Show(InfoPopup, true);
}

void CustomSessionRecorder::ShowShareDialog() {
    if (zelto::Text* text = InfoText.get()) text->SetText(INFO_RECORDING_SAVED);
    Show(ShareButton, true);
    Show(InfoPopup, true);
}

void CustomSessionRecorder::StartTimer() {
    // The start is stamped even when no Timer text is set; UpdateTimer measures from this value.
    mStartTime = engine().time().realTimeTicks();
    if (zelto::Text* text = Timer.get()) {
        text->sceneObject().SetActive(true);
        text->SetText(TIMER_ZERO);
    }
}

void CustomSessionRecorder::UpdateTimer() {
    if (zelto::Text* text = Timer.get()) text->SetText(FormatElapsed(engine().time().realTimeTicks() - mStartTime));
}

void CustomSessionRecorder::StopTimer() {
    if (zelto::Text* text = Timer.get()) {
        text->sceneObject().SetActive(false);
        // Resetting the text here keeps the old recording's time from being there when the timer
        // is next shown.
        text->SetText(TIMER_ZERO);
    }
}
