/*
 * Decodes a video or camera on a worker thread into a ring of grey frames, from which Take picks
 * the one due at a clip time. A slot normally goes Free, Writing, Ready, Held and back to Free;
 * mMutex guards the states, and a slot's state tells which side may touch its pixels. mFreed wakes
 * the worker when a slot opens, mFilled wakes Take when a picture arrives or the worker ends. A
 * video worker waits for room, while a camera worker writes over the oldest unread picture.
 */
#include "trekora/live/FrameSource.h"

#include <algorithm>
#include <cmath>

#include "zelto/DataFile.h"
#include "zelto/render/Texture.h"

namespace trekora {

VideoFrameSource::~VideoFrameSource() { Close(); }

std::optional<std::string> VideoFrameSource::Open(const std::filesystem::path& file, Options options) {
    Close();
    try {
        zelto::CheckDataFile(file, "the video", zelto::limits::kVideoFileBytes);
    } catch (const zelto::LoadError& e) {
        return std::string(e.what());
    }
    if (!mDecoder.Open(file)) return file.string() + ": " + mDecoder.error();
    mFacts = mDecoder.facts();
    Start(options);
    return std::nullopt;
}

std::optional<std::string> VideoFrameSource::OpenCamera(const std::string& device, Options options) {
    Close();
    auto camera = std::make_unique<CameraReader>();
    if (!camera->Open(device)) return camera->error();
    mFacts = {};
    mFacts.path = device;
    mFacts.name = std::filesystem::path(device).filename().string();
    mFacts.width = camera->width();
    mFacts.height = camera->height();
    mFacts.frameRate = camera->frameRate();
    mCamera = std::move(camera);
    options.waitForFrames = false;  // a camera is real time
    Start(options);
    return std::nullopt;
}

void VideoFrameSource::Start(Options options) {
    mOptions = options;
    // Three is the least that works: one slot held, one ready but short of the frame wanted, and
    // one for the worker to fill while Take waits.
    mOptions.ringSize = std::max(3, options.ringSize);
    mSlots.assign(size_t(mOptions.ringSize), Slot{});
    mQuit = mWorkerDone = false;
    mError.clear();
    mHeld = -1;
    mFresh = mEnded = false;
    mTaken = mDropped = 0;
    mOverwritten = 0;
    // Started last, because the fields above are set without the lock.
    mWorker = std::thread([this] { WorkerLoop(); });
}

void VideoFrameSource::Close() {
    if (mWorker.joinable()) {
        {
            std::lock_guard lock(mMutex);
            // Set under the lock, so the worker cannot miss it between testing its condition and
            // going to sleep.
            mQuit = true;
        }
        if (mCamera) mCamera->Interrupt();  // a read may be waiting for the camera
        mFreed.notify_all();
        // Only after the join may the decoder, camera and slots go, as the worker uses them
        // without the lock.
        mWorker.join();
    }
    mDecoder.Close();
    mCamera.reset();
    mSlots.clear();
    mHeld = -1;
}

std::string VideoFrameSource::error() const {
    std::lock_guard lock(mMutex);
    return mError;
}

int VideoFrameSource::FreeSlotLocked() const {
    for (size_t i = 0; i < mSlots.size(); ++i)
        if (mSlots[i].state == SlotState::Free) return int(i);
    return -1;
}

// Compares frame indices, not positions, as slots are refilled in whatever order they come free.
// The caller holds mMutex.
int VideoFrameSource::OldestReadyLocked() const {
    int oldest = -1;
    for (size_t i = 0; i < mSlots.size(); ++i)
        if (mSlots[i].state == SlotState::Ready &&
            (oldest < 0 || mSlots[i].frame.index < mSlots[size_t(oldest)].frame.index))
            oldest = int(i);
    return oldest;
}

void VideoFrameSource::WorkerLoop() {
    zelto::PixelTexture picture(1, 1, false);  // the decoder's RGBA, rows from the bottom
    int64_t cameraIndex = 0;
    for (;;) {
        int slot;
        {
            std::unique_lock lock(mMutex);
            if (mCamera) {
                // Never wait for the main thread: write over the oldest unread picture.
                mFreed.wait(lock, [&] { return mQuit || FreeSlotLocked() >= 0 || OldestReadyLocked() >= 0; });
                if (mQuit) return;
                slot = FreeSlotLocked();
                if (slot < 0) {
                    // At most one slot is held and the worker has none in hand here, so a ready
                    // one exists when none is free.
                    slot = OldestReadyLocked();
                    ++mOverwritten;
                }
            } else {
                mFreed.wait(lock, [&] { return mQuit || FreeSlotLocked() >= 0; });
                if (mQuit) return;
                slot = FreeSlotLocked();
            }
            mSlots[size_t(slot)].state = SlotState::Writing;
        }
        // The slot is Writing: the main thread leaves it alone until it is Ready.
        LiveFrame& f = mSlots[size_t(slot)].frame;
        bool ok;
        if (mCamera) {
            ok = mCamera->ReadNext(f.gray);
            if (ok) {
                f.index = cameraIndex++;
                f.width = mCamera->width();
                f.height = mCamera->height();
            }
        } else {
            ok = mDecoder.DecodeNext(&picture);
        }
        if (ok && !mCamera) {
            const int w = picture.width(), h = picture.height();
            f.index = mDecoder.decodedIndex();
            f.width = w;
            f.height = h;
            f.gray.resize(size_t(w) * size_t(h));
            const zelto::ColorBytes* px = picture.pixelData();
            for (int y = 0; y < h; ++y) {
                // Turns the picture over: for a height of 480, output row 0 comes from texture row
                // 479.
                const zelto::ColorBytes* row = px + size_t(h - 1 - y) * size_t(w);
                uint8_t* out = f.gray.data() + size_t(y) * size_t(w);
                // The weights sum to 256 and the 128 rounds: white gives (255 * 256 + 128) >> 8 =
                // 255, which still fits the byte.
                for (int x = 0; x < w; ++x)
                    out[x] = uint8_t((77u * row[x].r + 150u * row[x].g + 29u * row[x].b + 128u) >> 8);
            }
        }
        {
            std::lock_guard lock(mMutex);
            if (ok) {
                mSlots[size_t(slot)].state = SlotState::Ready;
            } else {
                mSlots[size_t(slot)].state = SlotState::Free;
                mError = mCamera ? mCamera->error() : mDecoder.error();
                mWorkerDone = true;
            }
        }
        mFilled.notify_all();
        if (!ok) return;
    }
}

// At 30 frames a second, 0.5 s asks for frame 15. With only 13 and 14 ready, 13 is dropped; then a
// video told to wait holds out for 15, and one that is not takes 14. The pointer returned stays
// good until a later Take changes frames or the source is closed.
const LiveFrame* VideoFrameSource::Take(double clipTime) {
    mFresh = false;
    if (mSlots.empty()) return nullptr;
    // A hair of slack so that time i / rate lands on frame i despite rounding.
    const double due = std::floor(std::max(0.0, clipTime) * mFacts.frameRate + 1e-6);
    // A camera's newest picture is always the one due.
    const int64_t want = mCamera || due >= double(INT64_MAX / 2) ? INT64_MAX / 2 : int64_t(due);
    std::unique_lock lock(mMutex);
    for (;;) {
        // A clip time that goes back also stops here: the held frame is kept and the video does
        // not rewind.
        if (mHeld >= 0 && mSlots[size_t(mHeld)].frame.index >= want) break;  // the held one is still due
        // The newest ready frame that is due; older due ones are dropped.
        int best = -1;
        for (size_t i = 0; i < mSlots.size(); ++i) {
            const Slot& s = mSlots[i];
            if (s.state != SlotState::Ready || s.frame.index > want) continue;
            if (best < 0 || s.frame.index > mSlots[size_t(best)].frame.index) best = int(i);
        }
        bool freed = false;
        for (size_t i = 0; i < mSlots.size(); ++i) {
            Slot& s = mSlots[i];
            if (int(i) != best && s.state == SlotState::Ready && s.frame.index < want) {
                s.state = SlotState::Free;
                ++mDropped;
                freed = true;
            }
        }
        // Without this, a worker waiting for room and a Take waiting for pictures would block each
        // other.
        if (freed) mFreed.notify_all();
        const bool exact = best >= 0 && mSlots[size_t(best)].frame.index == want;
        // Once the worker is done no closer frame can come, so the best one left is taken even
        // when waiting was asked for.
        if (exact || !mOptions.waitForFrames || mWorkerDone) {
            if (best >= 0) {
                if (mHeld >= 0) mSlots[size_t(mHeld)].state = SlotState::Free;
                mSlots[size_t(best)].state = SlotState::Held;
                mHeld = best;
                mFresh = true;
                ++mTaken;
                mFreed.notify_all();
                continue;  // loop once more: nothing newer is due, so this breaks or ends
            }
            break;
        }
        mFilled.wait(lock);
    }
    if (mWorkerDone && mHeld >= 0) {
        bool more = false;
        for (const Slot& s : mSlots) more = more || s.state == SlotState::Ready;
        // Ready frames that are not yet due keep the source from counting as ended.
        mEnded = !more;
    } else if (mWorkerDone && mHeld < 0) {
        mEnded = true;
    }
    return mHeld >= 0 ? &mSlots[size_t(mHeld)].frame : nullptr;
}

}  // namespace trekora
