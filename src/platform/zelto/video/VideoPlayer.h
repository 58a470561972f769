#pragma once
// The video player: plays a clip file into a texture that a renderer draws.
//
//   {"type": "VideoPlayer", "fields": {"ClipFile": "video/korvamo-demo.mkv", "Loop": false,
//                                      "TrackOutputs": ["audioA", "audioB"]}}
//
// ClipFile is a path inside the assets folder (or an absolute one). The
// player opens it when its object is made, so the clip's facts (read from
// the file) are there for other components' start steps; prepare-completed
// or the error event follows in the first frame (or at once on Prepare or
// Play). Playing moves the shown frame on with
// game time: frame = seconds played x the clip's frame rate, each frame
// decoded once into frameTexture(), which is also put as the base texture of
// the renderer on the player's object. At the last frame's end the
// loop-point event is raised; with Loop the clip goes on from its start,
// otherwise playback stops there.
//
// Each audio track plays through its TrackOutputs entry (an audio source);
// a track without one is silent. The sources begin, hold and release with
// the picture.
//
// A clip that cannot be opened or decoded raises the error event with the
// library's message; the player then holds no clip and nothing plays.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "zelto/Component.h"
#include "zelto/Event.h"
#include "zelto/Object.h"
#include "zelto/video/AudioSource.h"
#include "zelto/video/VideoDecoder.h"

namespace zelto {

class PixelTexture;

class VideoPlayer : public SwitchableComponent {
public:
    VideoPlayer();
    ~VideoPlayer() override;

    std::string ClipFile;
    bool Loop = false;
    std::vector<Ref<AudioSource>> TrackOutputs;

    // The clip's facts, or null while none is open.
    const VideoClipFacts* clipFacts() const;
    bool Playing() const { return mPlaying; }
    int64_t FrameIndex() const { return mFrame; }
    int64_t FrameTotal() const;
    int TrackTotal() const;
    // The audio source of a track, or null (no source, or no such track).
    AudioSource* TrackOutput(int track) const;
    // The picture of the shown frame.
    const std::shared_ptr<PixelTexture>& frameTexture() const { return mTexture; }
    const std::string& lastError() const { return mLastError; }

    // Opens the clip when it is not open yet, and raises prepare-completed
    // or the error event now if it has not been raised.
    void Prepare();
    // Starts (or goes on with) playback: the started event.
    void Play();
    void Pause();
    // Shows a frame (clamped to the clip), then raises seek-completed.
    void SeekToFrame(int64_t frame);

    Signal<VideoPlayer*> OnBegan;        // started
    Signal<VideoPlayer*> OnReady;        // prepare completed
    Signal<VideoPlayer*> OnSeeked;       // seek completed
    Signal<VideoPlayer*> OnEndReached;   // loop point reached
    Signal<VideoPlayer*, const std::string&> OnFailed;  // error, with the message

    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    enum class Pending { None, Ready, Failed };
    bool Open();
    void RaisePending();
    void Fail(const std::string& message);
    // Decodes up to `frame` (from the start again when it lies behind).
    bool ShowFrame(int64_t frame);
    void PutOnRenderer();
    void SetSources(bool begin);

    std::unique_ptr<VideoDecoder> mDecoder;
    std::shared_ptr<PixelTexture> mTexture;
    std::string mLastError;
    bool mPrepared = false;
    bool mOpenTried = false;
    Pending mPending = Pending::None;
    bool mPlaying = false;
    double mPlayed = 0;  // seconds into the clip
    int64_t mFrame = 0;
    int64_t mStartFrame = -1;  // the engine frame in which playback last started
};

}  // namespace zelto
