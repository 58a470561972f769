#pragma once
// Makes a scene play its own recording when the AR engine runs in the
// recording play mode on the desktop: it saves the play-mode configuration
// once, selects BasePath + RecordingName (or the webcam) and reloads the scene,
// which then finds its recording configured and only initialises the engine.
// RestoreOriginalConfiguration brings the saved configuration back. On a device
// (no play mode) it does nothing.
//
// The configuration is saved only when none is saved yet, so however many
// scenes switch in a row, the restore brings back what the app started with;
// the paths compared are the configured strings as written, never resolved
// ones, so a switched scene never finds a difference and reloads again.

#include <string>

#include "trekora/ArTypes.h"
#include "zelto/Component.h"

class EditorRecordingPlayer : public zelto::SwitchableComponent {
public:
    struct SceneConfiguration {
        trekora::PlayMode OriginalPlayModeType = trekora::PlayMode::RECORDED_SESSION;
        std::string OriginalSequencePath;
    };

    std::string BasePath = "Assets/SamplesResources/Recordings/";
    std::string RecordingName;
    bool UseWebCam = false;

    void RestoreOriginalConfiguration();

    // The saved configuration, if one was saved.
    static bool SavedConfiguration(zelto::Engine& engine, SceneConfiguration& out);

    void OnCreate() override;

private:
    void ConfigureScene();
    bool IsConfigurationChanged() const;
};
