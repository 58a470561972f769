/*
 * A video player, its audio sources, a play button and a progress bar are kept in step here.
 * OnStart finds the player and subscribes to its events, and OnDestroy undoes that. Play and Pause
 * drive picture and sound together, while OnUpdate derives button and bar from the player's state
 * each frame, so they stay right when the player stops by itself. The event handlers log, and the
 * one for the end of the clip also shows the button.
 */
#include "experiences/targets/VideoController.h"

#include <filesystem>

#include "zelto/Log.h"
#include "zelto/SceneObject.h"
#include "zelto/Text.h"
#include "zelto/TypeRegistry.h"
#include "zelto/ui/Image.h"

ZELTO_COMPONENT(VideoController, "VideoController") {
    t.Field("PlayButton", &VideoController::PlayButton);
    t.Field("ProgressBar", &VideoController::ProgressBar);
    t.Operation("Play", &VideoController::Play);
    t.Operation("Pause", &VideoController::Pause);
}

std::string VideoController::ClipName(const zelto::VideoPlayer* player) {
    if (!player) return {};
    if (const zelto::VideoClipFacts* facts = player->clipFacts()) return facts->name;
    // A clip that could not be opened is named by its file.
    return std::filesystem::path(player->ClipFile).stem().string();
}

void VideoController::OnStart() {
    mVideoPlayer = FindComponent<zelto::VideoPlayer>();
    if (zelto::VideoPlayer* p = mVideoPlayer.get()) {
        // The lambdas hold a bare this, so OnDestroy has to end these subscriptions before the
        // object goes. The index of each token must match the event it is given back to there.
        mTokens[0] = p->OnFailed.Subscribe(
            [this](zelto::VideoPlayer* v, const std::string& message) { HandleMVideoError(v, message); });
        mTokens[1] = p->OnBegan.Subscribe([this](zelto::VideoPlayer* v) { HandleStartedEvent(v); });
        mTokens[2] = p->OnReady.Subscribe([this](zelto::VideoPlayer* v) { HandlePrepareCompleted(v); });
        mTokens[3] = p->OnSeeked.Subscribe([this](zelto::VideoPlayer* v) { HandleSeekCompleted(v); });
        mTokens[4] = p->OnEndReached.Subscribe([this](zelto::VideoPlayer* v) { HandleLoopPointReached(v); });
    }
    // Clip facts that are not available yet at this point are not logged later, as nothing here
    // calls this again.
    LogClipInfo();
}

void VideoController::OnDestroy() {
    zelto::VideoPlayer* p = mVideoPlayer.get();
    // The events are members of the player, so a player that is already gone leaves nothing to
    // unsubscribe from.
    if (!p) return;
    p->OnFailed.Unsubscribe(mTokens[0]);
    p->OnBegan.Unsubscribe(mTokens[1]);
    p->OnReady.Unsubscribe(mTokens[2]);
    p->OnSeeked.Unsubscribe(mTokens[3]);
    p->OnEndReached.Unsubscribe(mTokens[4]);
}

void VideoController::OnUpdate() {
    zelto::VideoPlayer* p = mVideoPlayer.get();
    if (!p) return;
    if (!p->Playing()) {
        ShowPlayButton(true);
        return;
    }
    ShowPlayButton(false);
    if (zelto::RectTransform* bar = ProgressBar.get()) {
        const int64_t total = p->FrameTotal();
        // Percent of the frames shown: frame 150 of 600 gives 25. The division is done in double,
        // since whole numbers would give 0 up to the last frame, and a total of 0 gives 0 instead
        // of a division by zero.
        const float progress = total > 0 ? float(double(p->FrameIndex()) / double(total) * 100.0) : 0.0f;
        bar->SetExtraSize({progress, bar->extraSize().y});
    }
}

void VideoController::OnAppPause(bool paused) {
    zelto::Log::Info(std::string("OnApplicationPause(") + (paused ? "True" : "False") + ") called.");
    // Coming back does not play again: the user presses the play button.
    if (paused) Pause();
}

void VideoController::Play() {
    zelto::VideoPlayer* p = mVideoPlayer.get();
    if (!p) return;
    zelto::Log::Info("Play Video");
    // The audio sources are separate objects, so starting the player alone would leave those held
    // by an earlier Pause silent.
    PauseAudio(false);
    p->Play();
    ShowPlayButton(false);
}

void VideoController::Pause() {
    zelto::VideoPlayer* p = mVideoPlayer.get();
    if (!p) return;
    zelto::Log::Info("Pause Video");
    PauseAudio(true);
    p->Pause();
    ShowPlayButton(true);
}

void VideoController::PauseAudio(bool pause) {
    zelto::VideoPlayer* p = mVideoPlayer.get();
    if (!p) return;
    for (int track = 0; track < p->TrackTotal(); ++track) {
        zelto::AudioSource* source = p->TrackOutput(track);
        if (!source) continue;  // a silent track
        pause ? source->Hold() : source->Release();
    }
}

void VideoController::ShowPlayButton(bool enable) {
    zelto::Button* button = PlayButton.get();
    if (!button) {
        // OnUpdate comes through here each frame while there is a player; the flag keeps a missing
        // button to one error instead of one per frame.
        if (!mMissingButtonLogged)
            zelto::Log::Error("VideoController on '" + sceneObject().name() + "' has no PlayButton set.");
        mMissingButtonLogged = true;
        return;
    }
    button->SetEnabled(enable);
    // The image is a component of its own, so it is switched along with the button. A button
    // without one is accepted.
    if (zelto::Image* image = button->FindComponent<zelto::Image>()) image->SetEnabled(enable);
}

void VideoController::LogClipInfo() {
    zelto::VideoPlayer* p = mVideoPlayer.get();
    const zelto::VideoClipFacts* clip = p ? p->clipFacts() : nullptr;
    if (!clip) return;
    zelto::Log::Info("\nName: " + clip->name + "\nAudioTracks: " + zelto::ToString(clip->audioTracks) +
                     "\nFrames: " + zelto::ToString(static_cast<long long>(clip->frames)) +
                     "\nFPS: " + zelto::ToString(clip->frameRate) + "\nHeight: " + zelto::ToString(clip->height) +
                     "\nWidth: " + zelto::ToString(clip->width) + "\nLength: " + zelto::ToString(clip->length) +
                     "\nPath: " + clip->path);
}

void VideoController::HandleMVideoError(zelto::VideoPlayer* player, const std::string& message) {
    zelto::Log::Error("Error: " + ClipName(player) + "\nError Message: " + message);
}

void VideoController::HandleStartedEvent(zelto::VideoPlayer* player) {
    zelto::Log::Info("Started: " + ClipName(player));
}

void VideoController::HandlePrepareCompleted(zelto::VideoPlayer* player) {
    zelto::Log::Info("Prepare Completed: " + ClipName(player));
}

void VideoController::HandleSeekCompleted(zelto::VideoPlayer* player) {
    zelto::Log::Info("Seek Completed: " + ClipName(player));
}

void VideoController::HandleLoopPointReached(zelto::VideoPlayer* player) {
    zelto::Log::Info("Loop Point Reached: " + ClipName(player));
    // If the player goes on playing from the start, the next OnUpdate hides the button again.
    ShowPlayButton(true);
}
