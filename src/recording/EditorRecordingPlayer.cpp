/*
 * Checks at scene creation whether the desktop play mode already matches this component's
 * settings, then either initialises the AR engine or rewrites the play mode and reloads the scene.
 * The original configuration is kept in the app-wide statics because the reload replaces this
 * component, and the new one must still find it. Restoring works on the current scene by
 * restarting the engine, without a reload.
 */
#include "recording/EditorRecordingPlayer.h"

#include "framework/AppStatics.h"
#include "trekora/ArCameraBehaviour.h"
#include "trekora/ArEngine.h"
#include "zelto/Log.h"
#include "zelto/SceneManager.h"
#include "zelto/TypeRegistry.h"

ZELTO_COMPONENT(EditorRecordingPlayer, "EditorRecordingPlayer") {
    t.Field("BasePath", &EditorRecordingPlayer::BasePath);
    t.Field("RecordingName", &EditorRecordingPlayer::RecordingName);
    t.Field("UseWebCam", &EditorRecordingPlayer::UseWebCam);
    t.Operation("RestoreOriginalConfiguration", &EditorRecordingPlayer::RestoreOriginalConfiguration);
}

bool EditorRecordingPlayer::SavedConfiguration(zelto::Engine& engine, SceneConfiguration& out) {
    const auto& saved = AppStatics::Of(engine).recordingPlayerOriginal;
    if (!saved.saved) return false;
    // The statics hold the play mode as an int, so it is cast back here; out is left untouched
    // when nothing was saved.
    out.OriginalPlayModeType = static_cast<trekora::PlayMode>(saved.playModeType);
    out.OriginalSequencePath = saved.sequencePath;
    return true;
}

bool EditorRecordingPlayer::IsConfigurationChanged() const {
    return AppStatics::Of(engine()).recordingPlayerOriginal.saved;
}

void EditorRecordingPlayer::OnCreate() {
    trekora::ArEngine& ar = trekora::ArEngine::Of(engine());
    if (ar.IsPlayingRecording()) {
        // UseWebCam forces the switch even when the paths match. The reloaded scene then finds the
        // live camera in use and goes through the branch below.
        if (ar.desktopPlayMode().sessionPath != BasePath + RecordingName || UseWebCam) {
            ConfigureScene();
            return;
        }
    } else if (!(ar.IsUsingLiveCamera() && IsConfigurationChanged())) {
        // A live camera counts only if a switch by this component selected it; otherwise the
        // engine is left alone.
        return;
    }
    if (!ar.IsInitialized()) ar.Initialize();
}

void EditorRecordingPlayer::ConfigureScene() {
    trekora::ArEngine& ar = trekora::ArEngine::Of(engine());
    // The engine is shut down before its play mode is edited, and the reloaded scene's OnCreate
    // starts it again.
    if (ar.IsInitialized()) ar.Deinitialize();
    trekora::DesktopPlayMode& mode = ar.desktopPlayMode();
    auto& saved = AppStatics::Of(engine()).recordingPlayerOriginal;
    // Only the first switch saves: a later one would save a recording as the "original".
    if (!saved.saved) {
        saved.saved = true;
        saved.playModeType = static_cast<int>(mode.playMode);
        saved.sequencePath = mode.sessionPath;
    }
    const zelto::Scene& scene = engine().activeScene();
    if (UseWebCam) {
        zelto::Log::Warning("Recording and Playback is not supported in scene " + scene.name() +
                            ". Please test this scene on a mobile device for the best experience.");
        mode.playMode = trekora::PlayMode::LIVE_CAMERA;
    } else {
        // playMode needs no change here, since OnCreate calls this only while a recording is being
        // played.
        mode.sessionPath = BasePath + RecordingName;
        zelto::Log::Warning("Selecting recording " + mode.sessionPath + " for playback in scene " + scene.name() + ".");
    }
    zelto::SceneManager& scenes = zelto::SceneManager::Of(engine());
    // A scene with a negative build index cannot be loaded by that index, so it is loaded by its
    // path and name.
    if (scene.buildIndex() >= 0) scenes.LoadScene(scene.buildIndex());
    else scenes.LoadSceneFile(scene.path(), scene.name());
}

void EditorRecordingPlayer::RestoreOriginalConfiguration() {
    trekora::ArEngine& ar = trekora::ArEngine::Of(engine());
    SceneConfiguration original;
    // The saved configuration is read but not cleared, so later switches still do not overwrite
    // it.
    if (!ar.IsPlayModeActive() || !SavedConfiguration(engine(), original)) return;
    trekora::DesktopPlayMode& mode = ar.desktopPlayMode();
    mode.playMode = original.OriginalPlayModeType;
    mode.sessionPath = original.OriginalSequencePath;
    if (ar.IsInitialized()) ar.Deinitialize();
    if (trekora::ArCameraBehaviour* camera = ar.arCamera()) camera->SetEnabled(false);
    // Initialisation comes last, so the engine starts with the restored mode and path already in
    // place.
    ar.Initialize();
}
