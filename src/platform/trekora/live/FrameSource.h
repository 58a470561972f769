#pragma once
// Live frames from a video file, decoded on a worker thread into a small
// ring of grey pictures. The main thread takes, at each AR step, the newest
// frame due at the clip's time; frames it never took (a slow detector, or an
// app stepping slower than the clip) are dropped and counted, so tracking
// falls behind by frames, never by time.
//
// With `waitForFrames` (the simulated clock) a step waits for the frame due
// at its time, so a run gives the same frames whatever the machine's speed;
// without it (a real-time run) a step takes the newest frame decoded so far
// and never waits for the decoder.
//
// A camera (OpenCamera, a V4L2 device) is real time whatever the options: a
// step takes the newest picture decoded and never waits, and when the ring is
// full the worker writes over its oldest unread picture (dropped, counted),
// so the frames taken are never stale.
//
// The worker is stopped and joined by Close() and by the destructor, before
// the ring it writes is freed.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "trekora/live/CameraReader.h"
#include "zelto/video/VideoDecoder.h"

namespace trekora {

// One decoded picture: 8-bit grey, top row first, `width` bytes a row.
struct LiveFrame {
    int64_t index = -1;  // the picture's number in the clip, from 0
    int width = 0, height = 0;
    std::vector<uint8_t> gray;
};

class VideoFrameSource {
public:
    struct Options {
        int ringSize = 4;  // at least 3: the frame held, the newest ready one, one being decoded
        bool waitForFrames = true;
    };

    VideoFrameSource() = default;
    ~VideoFrameSource();
    VideoFrameSource(const VideoFrameSource&) = delete;
    VideoFrameSource& operator=(const VideoFrameSource&) = delete;

    // Checks the path as a data file (docs/data-files.md), opens the clip and
    // starts the worker. The cause when it cannot, naming the file.
    std::optional<std::string> Open(const std::filesystem::path& file, Options options);
    // Opens a V4L2 camera (a device path) and starts the worker. The cause
    // when it cannot (a missing device, or one that is not a camera), naming it.
    // The facts: its picture size and frame rate, no frame count.
    std::optional<std::string> OpenCamera(const std::string& device, Options options);
    bool isCamera() const { return mCamera != nullptr; }
    void Close();
    bool isOpen() const { return mWorker.joinable(); }
    const zelto::VideoClipFacts& facts() const { return mFacts; }

    // Main thread: the newest frame due at `clipTime` seconds (frame
    // floor(clipTime x frame rate)), or the one held when none newer is due.
    // Null before the first. The frame stays valid until the next Take or Close.
    const LiveFrame* Take(double clipTime);
    // Whether the last Take gave a frame the previous one did not.
    bool fresh() const { return mFresh; }

    int64_t taken() const { return mTaken; }      // distinct frames handed out
    int64_t dropped() const { return mDropped + mOverwritten.load(); }  // decoded frames never handed out
    // True once every picture of the clip was decoded and the last one taken.
    bool ended() const { return mEnded; }
    // The decoder's failure, when one stopped the clip early.
    std::string error() const;

private:
    enum class SlotState { Free, Writing, Ready, Held };
    struct Slot {
        SlotState state = SlotState::Free;
        LiveFrame frame;
    };
    void WorkerLoop();
    void Start(Options options);
    int FreeSlotLocked() const;
    int OldestReadyLocked() const;

    zelto::VideoDecoder mDecoder;  // the worker's alone while it runs
    std::unique_ptr<CameraReader> mCamera;  // instead of the decoder, for a camera
    std::atomic<int64_t> mOverwritten{0};   // camera pictures written over unread
    zelto::VideoClipFacts mFacts;
    Options mOptions;

    mutable std::mutex mMutex;
    std::condition_variable mFilled;  // a slot became Ready, or the worker finished
    std::condition_variable mFreed;   // a slot became Free, or quit
    std::vector<Slot> mSlots;
    bool mQuit = false;
    bool mWorkerDone = false;
    std::string mError;
    std::thread mWorker;

    // Main thread only.
    int mHeld = -1;
    bool mFresh = false;
    bool mEnded = false;
    int64_t mTaken = 0;
    int64_t mDropped = 0;
};

}  // namespace trekora
