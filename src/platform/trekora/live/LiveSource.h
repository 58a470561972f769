#pragma once
// The engine's live source: a video file seen through a calibrated camera.
// One per zelto engine, kept as its service once StartLive has opened it. At
// each AR step (FramePhase::AR) it takes the newest frame due at the clip's
// time, which starts at 0 at the first AR step after StartLive; the trackers
// read that frame and the calibration from here.
//
//   trekora::LiveOptions live{"walk.mkv", "camera.json"};
//   if (auto error = trekora::StartLive(engine, live)) { std::cerr << *error; return 3; }

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "trekora/live/CameraCalibration.h"
#include "trekora/live/FrameSource.h"
#include "zelto/Engine.h"

namespace trekora {

struct LiveOptions {
    std::filesystem::path video;
    std::filesystem::path calibration;
    // Wait at each step for the frame due (the simulated clock: the same
    // frames on any machine); off for a real-time run.
    bool waitForFrames = true;
    int ringSize = 4;
    // A V4L2 camera (a device path) instead of the video; always real time.
    std::string camera{};
};

class LiveSource {
public:
    LiveSource(zelto::Engine& engine, CameraCalibration calibration, std::unique_ptr<VideoFrameSource> frames);
    ~LiveSource();
    LiveSource(const LiveSource&) = delete;
    LiveSource& operator=(const LiveSource&) = delete;

    static LiveSource* Find(zelto::Engine& engine) { return engine.Get<LiveSource>(); }

    const CameraCalibration& calibration() const { return mCalibration; }
    const VideoFrameSource& frames() const { return *mFrames; }
    // The frame of this AR step (null before the first); valid until the next step.
    const LiveFrame* frame() const { return mFrame; }
    // Seconds of the clip at this AR step.
    double clipTime() const { return mClipTime; }

    // The AR step; the engine's FramePhase::AR hook calls it, and so does
    // the live feed before it reads the frame: once a frame, whoever comes first.
    void Step();

private:
    zelto::Engine* mEngine;
    CameraCalibration mCalibration;
    std::unique_ptr<VideoFrameSource> mFrames;
    zelto::Engine::HookId mHook = 0;
    bool mStarted = false;
    int64_t mSteppedFrame = -1;
    double mStartTime = 0;
    double mClipTime = 0;
    const LiveFrame* mFrame = nullptr;
};

// Reads the calibration, opens the video (or the camera) and installs the
// engine's live source. The cause when it cannot (naming the file or the
// device): a missing or bad calibration or video, a device that is missing
// or not a camera, or a calibration made for another picture size.
std::optional<std::string> StartLive(zelto::Engine& engine, const LiveOptions& options);

}  // namespace trekora
