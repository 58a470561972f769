#pragma once
// Plays the clip of the video player on its own object on request, pauses
// its sound with the picture, shows the play button whenever the video is
// not playing, draws the progress bar (0 to 100 units wide), pauses when the
// app goes to the background, and logs the player's events.
//
// Every use of the player is guarded: without one, Play, Pause and the
// per-frame step do nothing.

#include <string>

#include "zelto/Component.h"
#include "zelto/Event.h"
#include "zelto/Object.h"
#include "zelto/ui/Button.h"
#include "zelto/ui/RectTransform.h"
#include "zelto/video/VideoPlayer.h"

class VideoController : public zelto::Component {
public:
    zelto::Ref<zelto::Button> PlayButton;
    zelto::Ref<zelto::RectTransform> ProgressBar;  // may be empty

    void OnStart() override;
    void OnUpdate() override;
    void OnAppPause(bool paused) override;
    void OnDestroy() override;

    void Play();
    void Pause();
    void PauseAudio(bool pause);
    void ShowPlayButton(bool enable);
    void LogClipInfo();

    void HandleMVideoError(zelto::VideoPlayer* player, const std::string& message);
    void HandleStartedEvent(zelto::VideoPlayer* player);
    void HandlePrepareCompleted(zelto::VideoPlayer* player);
    void HandleSeekCompleted(zelto::VideoPlayer* player);
    void HandleLoopPointReached(zelto::VideoPlayer* player);

private:
    static std::string ClipName(const zelto::VideoPlayer* player);

    zelto::Ref<zelto::VideoPlayer> mVideoPlayer;
    zelto::ListenerId mTokens[5] = {};
    bool mMissingButtonLogged = false;
};
