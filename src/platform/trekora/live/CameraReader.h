#pragma once
// A V4L2 camera read through FFmpeg's device library (its "video4linux2"
// input): pictures as they come, converted to grey. Reading blocks until the
// camera delivers; Interrupt (from another thread) makes a blocked read
// return false, so the frame source's worker can be stopped at any time.
// Nothing here throws: a failure is a message naming the device.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace trekora {

class CameraReader {
public:
    CameraReader();
    ~CameraReader();
    CameraReader(const CameraReader&) = delete;
    CameraReader& operator=(const CameraReader&) = delete;

    // Opens the device (a path such as /dev/video0); false with error() set
    // when it is missing or is not a camera.
    bool Open(const std::string& device);
    void Close();
    int width() const { return mWidth; }
    int height() const { return mHeight; }
    double frameRate() const { return mFrameRate; }
    const std::string& error() const { return mError; }

    // The next picture, `width` x `height` grey bytes, top row first.
    bool ReadNext(std::vector<uint8_t>& gray);
    void Interrupt() { mInterrupted = true; }

private:
    struct State;
    bool Fail(const std::string& what, int code);
    static int InterruptCallback(void* self);
    std::unique_ptr<State> mState;
    std::string mDevice;
    std::string mError;
    int mWidth = 0, mHeight = 0;
    double mFrameRate = 0;
    std::atomic<bool> mInterrupted{false};
};

}  // namespace trekora
