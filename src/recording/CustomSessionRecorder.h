#pragma once
// The recording experience's UI over the AR engine's session recorder on the
// same object: swaps the record and stop buttons, runs the elapsed-time
// display while recording, and opens the information pop-up with each
// result (with the share button after a saved recording).
//
// The timer counts the engine's real time (monotonic, unscaled), so it runs
// on through paused game time and cannot go backwards when the wall clock is
// set; past a day it shows the total hours ("25:00:00"), not the hours of the day.

#include <string>

#include "trekora/SessionRecorder.h"
#include "zelto/Component.h"
#include "zelto/Object.h"
#include "zelto/SceneObject.h"
#include "zelto/Time.h"
#include "zelto/ui/Text.h"

class CustomSessionRecorder : public zelto::SwitchableComponent {
public:
    zelto::Ref<zelto::SceneObject> RecordButton;
    zelto::Ref<zelto::SceneObject> StopButton;
    zelto::Ref<zelto::SceneObject> ShareButton;
    zelto::Ref<zelto::SceneObject> InfoPopup;
    zelto::Ref<zelto::Text> Timer;
    zelto::Ref<zelto::Text> InfoText;

    // Bound to the recorder's four events.
    void RecordingStarted(int status);
    void RecordingStopped(int status);
    void StorageCleaned(bool cleaned);
    void ShareRequested(bool success);
    // Bound to the pop-up's close button.
    void CloseInfoPopup();

    // The elapsed-time text: "mm:ss" under an hour, else total hours "hh:mm:ss".
    static std::string FormatElapsed(zelto::Ticks elapsed);
    // The pop-up texts of a failed start or stop.
    static std::string StartFailureText(int status);
    static std::string StopFailureText(int status);

    static constexpr const char* TIMER_ZERO = "00:00";
    static constexpr const char* INFO_RECORDING_SAVED = "Trekora session recording saved.";
    static constexpr const char* INFO_EXITING_RECORDING_DELETED = "All the existing recordings have been deleted.";
    static constexpr const char* INFO_RUNNING_RECORDING_KEPT = " The recording in progress was kept.";
    static constexpr const char* INFO_COULD_NOT_DELETE_RECORDING =
        "Could not delete previous recordings. Please check the log for more info.";
    static constexpr const char* ERROR_SHARE_FAILED = "Error while sharing the recording.";

    void OnCreate() override;
    void OnUpdate() override;

private:
    void ShowInfoPopup(const std::string& message);
    void ShowShareDialog();
    void StartTimer();
    void UpdateTimer();
    void StopTimer();

    zelto::Ref<trekora::SessionRecorder> mRecorder;
    zelto::Ticks mStartTime = 0;  // the engine's real time at the start of the recording
};
