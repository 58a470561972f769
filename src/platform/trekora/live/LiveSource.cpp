/*
 * Feeds video frames to the engine's AR step in clip time. StartLive loads the calibration, opens
 * the camera or the video and checks that the picture sizes agree, then hands the open frame
 * source to a LiveSource. From there the AR hook drives Step, which fetches the frame due.
 */
#include "trekora/live/LiveSource.h"

#include "zelto/Time.h"
#include "zelto/TypeRegistry.h"

namespace trekora {

LiveSource::LiveSource(zelto::Engine& engine, CameraCalibration calibration,
                       std::unique_ptr<VideoFrameSource> frames)
    : mEngine(&engine), mCalibration(calibration), mFrames(std::move(frames)) {
    mHook = engine.AddHook(zelto::FramePhase::AR, [this] { Step(); });
}

LiveSource::~LiveSource() {
    // The hook captures this, so it goes before the members that Step uses.
    mEngine->RemoveHook(mHook);
    mFrames->Close();  // the worker is joined before its ring goes
}

void LiveSource::Step() {
    if (mEngine->frame() == mSteppedFrame) return;
    mSteppedFrame = mEngine->frame();
    const double now = mEngine->time().time();
    if (!mStarted) {
        mStarted = true;
        mStartTime = now;
    }
    // A first step at engine time 12.5 gives 0, and one at 12.75 gives 0.25.
    mClipTime = now - mStartTime;
    mFrame = mFrames->Take(mClipTime);
}

std::optional<std::string> StartLive(zelto::Engine& engine, const LiveOptions& options) {
    CameraCalibration calibration;
    try {
        calibration = CameraCalibration::Load(options.calibration);
    } catch (const zelto::LoadError& e) {
        return std::string(e.what());
    }
    auto frames = std::make_unique<VideoFrameSource>();
    VideoFrameSource::Options o;
    o.ringSize = options.ringSize;
    o.waitForFrames = options.waitForFrames;
    const bool camera = !options.camera.empty();
    if (auto error = camera ? frames->OpenCamera(options.camera, o) : frames->Open(options.video, o)) return error;
    if (std::string why = calibration.MismatchWith(frames->facts().width, frames->facts().height); !why.empty())
        return options.calibration.string() + ": " + why + " (" + (camera ? options.camera : options.video.string()) +
               ")";
    // Reached only once the checks above have passed, so a failed start leaves an earlier source
    // installed.
    engine.Unset<LiveSource>();
    engine.Set(std::make_shared<LiveSource>(engine, calibration, std::move(frames)));
    return std::nullopt;
}

}  // namespace trekora
