/*
 * Turns game time into a frame index and has the decoder run forward to that frame, always into
 * the same texture. Open only notes its outcome in mPending; RaisePending, called from Prepare and
 * OnUpdate, turns it into the ready or failed event. After that mPlayed is the clock: playing adds
 * to it, seeking sets it, and the shown frame follows from it. State is changed before an event is
 * raised, since handlers may call back into the player.
 */
#include "zelto/video/VideoPlayer.h"

#include <cmath>

#include "zelto/AssetStore.h"
#include "zelto/DataFile.h"
#include "zelto/Engine.h"
#include "zelto/TypeRegistry.h"
#include "zelto/render/Material.h"
#include "zelto/render/Renderer.h"
#include "zelto/render/Texture.h"

namespace zelto {

namespace {
// Frame times are floats: a frame due "now" must not slip on rounding.
constexpr double FRAME_EPSILON = 1e-6;
}  // namespace

// A 1 x 1 placeholder until the first picture resizes it. The object is never replaced, so a
// material that was given it keeps showing the current frame.
VideoPlayer::VideoPlayer() : mTexture(std::make_shared<PixelTexture>(1, 1, false)) { mTexture->name = "video"; }
VideoPlayer::~VideoPlayer() = default;

const VideoClipFacts* VideoPlayer::clipFacts() const {
    return mPrepared && mDecoder ? &mDecoder->facts() : nullptr;
}

int64_t VideoPlayer::FrameTotal() const { return mPrepared ? mDecoder->facts().frames : 0; }

int VideoPlayer::TrackTotal() const { return mPrepared ? mDecoder->facts().audioTracks : 0; }

// A track must exist both in the clip and in the list: with two tracks and three outputs, track 2
// gives null.
AudioSource* VideoPlayer::TrackOutput(int track) const {
    if (track < 0 || track >= TrackTotal() || track >= static_cast<int>(TrackOutputs.size())) return nullptr;
    return TrackOutputs[static_cast<size_t>(track)].get();
}

// The facts are read when the object is made, so that components can look at
// the clip in their start steps; the prepare-completed (or error) event comes
// in the first frame, once every component had its start step to subscribe.
void VideoPlayer::OnCreate() {
    if (!ClipFile.empty()) Open();
}

// Catches a ClipFile that was set after OnCreate found it empty. mOpenTried keeps a failed opening
// from being repeated here.
void VideoPlayer::OnStart() {
    if (!ClipFile.empty() && !mOpenTried) Open();
}

// Everything is reset before the event, so a handler sees an unprepared, stopped player. With
// mPending cleared, a later Prepare tries to open the clip again.
void VideoPlayer::Fail(const std::string& message) {
    mLastError = message;
    mPrepared = false;
    mPlaying = false;
    mDecoder.reset();
    mPending = Pending::None;
    SetSources(false);
    OnFailed.Invoke(this, message);
}

bool VideoPlayer::Open() {
    mOpenTried = true;
    // Assumed failed until the end, so each early return leaves an error event to be raised.
    mPending = Pending::Failed;
    if (ClipFile.empty()) {
        mLastError = "the video player has no clip file";
        return false;
    }
    std::filesystem::path path(ClipFile);
    if (path.is_relative()) path = AssetStore::Of(engine()).root() / path;
    try {
        CheckDataFile(path, "the video clip", limits::kVideoFileBytes);
    } catch (const LoadError& e) {
        mLastError = e.what();
        return false;
    }
    auto decoder = std::make_unique<VideoDecoder>();
    if (!decoder->Open(path)) {
        mLastError = path.string() + ": " + decoder->error();
        return false;
    }
    mDecoder = std::move(decoder);
    mPlayed = 0;
    mFrame = 0;
    // The first picture is decoded right away, so the texture has the clip's size and shows frame
    // 0 before playback starts.
    if (!mDecoder->DecodeNext(mTexture.get())) {
        mLastError = path.string() + ": " + (mDecoder->error().empty() ? "the video has no pictures" : mDecoder->error());
        mDecoder.reset();
        return false;
    }
    mPrepared = true;
    mPending = Pending::Ready;
    PutOnRenderer();
    return true;
}

void VideoPlayer::RaisePending() {
    const Pending pending = mPending;
    // Cleared before the event, so a handler that calls Prepare or Play does not raise it a second
    // time.
    mPending = Pending::None;
    if (pending == Pending::Ready) OnReady.Invoke(this);
    else if (pending == Pending::Failed) Fail(mLastError);
}

// A clip already opened by OnCreate only has its event raised. A pending failure is reported
// rather than tried again.
void VideoPlayer::Prepare() {
    if (!mPrepared && mPending == Pending::None) Open();
    RaisePending();
}

void VideoPlayer::PutOnRenderer() {
    // Without a renderer or a slot material the clip still plays, only into frameTexture().
    if (Renderer* r = FindComponent<Renderer>(); r && r->slotMaterial()) r->material()->SetBaseTexture(mTexture);
}

// From frame 10 to 13, frames 11 and 12 are passed over and 13 is converted. Going from 10 to 4
// rewinds first and passes over 0 to 3. Asking for the current frame decodes nothing.
bool VideoPlayer::ShowFrame(int64_t frame) {
    if (!mDecoder) return false;
    if (frame < mDecoder->decodedIndex() && !mDecoder->Rewind()) {
        Fail(mDecoder->facts().path + ": " + mDecoder->error());
        return false;
    }
    while (mDecoder->decodedIndex() < frame) {
        // Frames passed over on the way are decoded but not converted.
        const bool last = mDecoder->decodedIndex() + 1 == frame;
        if (!mDecoder->DecodeNext(last ? mTexture.get() : nullptr)) {
            if (!mDecoder->error().empty()) {
                Fail(mDecoder->facts().path + ": " + mDecoder->error());
                return false;
            }
            break;  // fewer pictures than counted: the last one stays
        }
    }
    // Taken from the decoder and not from the request, as the stream may have ended earlier.
    mFrame = std::max<int64_t>(mDecoder->decodedIndex(), 0);
    return true;
}

void VideoPlayer::SetSources(bool begin) {
    for (auto& ref : TrackOutputs)
        if (AudioSource* s = ref.get()) begin ? s->Begin() : s->End();
}

void VideoPlayer::Play() {
    if (!mPrepared) Prepare();
    // Checked after Prepare, because a ready handler may already have called Play.
    if (!mPrepared || mPlaying) return;
    const VideoClipFacts& facts = mDecoder->facts();
    // With 300 frames at 30 per second, 10 s played gives 300 and starts over, while a pause at
    // 9.9 s gives 297 and goes on from there.
    if (mPlayed * facts.frameRate >= double(facts.frames) - FRAME_EPSILON) {
        // Stopped at the end: play again from the start.
        mPlayed = 0;
        if (!ShowFrame(0)) return;
    }
    mPlaying = true;
    mStartFrame = engine().frame();
    SetSources(true);
    OnBegan.Invoke(this);
}

// mPlayed is kept, so Play continues from the same place.
void VideoPlayer::Pause() {
    if (!mPlaying) return;
    mPlaying = false;
    SetSources(false);
}

void VideoPlayer::SeekToFrame(int64_t frame) {
    if (!mPrepared) return;
    const VideoClipFacts& facts = mDecoder->facts();
    // With 300 frames, -5 becomes 0 and 900 becomes 299. Open refuses a clip without pictures, so
    // the upper bound is at least 0.
    frame = std::clamp<int64_t>(frame, 0, facts.frames - 1);
    // Moves the clock as well, so playback goes on from the sought frame: frame 45 at 30 per
    // second is 1.5 s.
    mPlayed = double(frame) / facts.frameRate;
    if (!ShowFrame(frame)) return;
    OnSeeked.Invoke(this);
}

void VideoPlayer::OnUpdate() {
    RaisePending();
    // Time starts to count in the frame after the one that started playback.
    if (!mPlaying || !mDecoder || engine().frame() == mStartFrame) return;
    const double dt = engine().time().frameTime();
    for (auto& ref : TrackOutputs)
        if (AudioSource* s = ref.get()) s->Advance(dt);
    const VideoClipFacts& facts = mDecoder->facts();
    mPlayed += dt;
    const double position = mPlayed * facts.frameRate;
    if (position + FRAME_EPSILON < double(facts.frames)) {
        // Summed frame times can give 2.9999995 where 3 is meant; the epsilon lifts it to frame 3
        // instead of showing frame 2 again.
        ShowFrame(static_cast<int64_t>(std::floor(position + FRAME_EPSILON)));
        return;
    }
    // The last frame has had its time: the loop point.
    if (!ShowFrame(facts.frames - 1)) return;
    if (Loop) {
        // Keeps the time beyond the end, so loops do not drift: 10.05 s of a 10 s clip becomes
        // 0.05 s, which is frame 1 at 30 per second.
        mPlayed = std::fmod(mPlayed, facts.length);
        OnEndReached.Invoke(this);
        // The handler may have paused the player, in which case the last frame stays.
        if (mPlaying && mDecoder) ShowFrame(static_cast<int64_t>(std::floor(mPlayed * facts.frameRate + FRAME_EPSILON)));
        return;
    }
    // Exactly the length, by which the next Play recognises the end and starts over.
    mPlayed = facts.length;
    mPlaying = false;
    SetSources(false);
    OnEndReached.Invoke(this);
}

// Nothing here resumes playback on enabling; Play has to be called again.
void VideoPlayer::OnDisable() { Pause(); }

void VideoPlayer::OnDestroy() {
    mPlaying = false;
    mDecoder.reset();
}

}  // namespace zelto

using zelto::AudioSource;
using zelto::VideoPlayer;

ZELTO_COMPONENT(AudioSource, "AudioSource") {}

ZELTO_COMPONENT(VideoPlayer, "VideoPlayer") {
    // These names are the keys used in the clip's scene data, as in the header's example, so they
    // must stay in step with it.
    t.Field("ClipFile", &VideoPlayer::ClipFile);
    t.Field("Loop", &VideoPlayer::Loop);
    t.Field("TrackOutputs", &VideoPlayer::TrackOutputs);
    t.Operation("Prepare", &VideoPlayer::Prepare);
    t.Operation("Play", &VideoPlayer::Play);
    t.Operation("Pause", &VideoPlayer::Pause);
}
