#pragma once
// The engine's time: one clock read by everything. Headless runs and tests
// advance it by a fixed step; nothing reads the host clock behind its back.

#include <cstdint>
#include <string>

namespace zelto {

// A local date and time.
struct CalendarTime {
    int year = 2000, month = 1, day = 1;
    int hour = 0, minute = 0, second = 0, millisecond = 0;
    // Seconds since the Unix epoch, as local time without zone arithmetic.
    double ToSeconds() const;
    static CalendarTime FromSeconds(double seconds);
    bool operator==(const CalendarTime&) const = default;
};

class Time {
public:
    // --- values read by components ---
    float frameTime() const { return mFrameTime; }            // scaled
    float unscaledFrameTime() const { return mUnscaledFrameTime; }
    double time() const { return mTime; }                    // scaled game time
    double unscaledGameTime() const { return mUnscaledGameTime; }
    double realTime() const { return mRealtime; }
    int64_t frameCount() const { return mFrameCount; }
    float timeScale() const { return mTimeScale; }
    void SetTimeScale(float scale) { mTimeScale = scale < 0 ? 0 : scale; }
    // Local wall-clock time: the start time plus the time the clock has run.
    CalendarTime Now() const { return CalendarTime::FromSeconds(mWallStart + mRealtime); }
    void SetWallClockStart(CalendarTime start) { mWallStart = start.ToSeconds(); }
    void SetWallClockStartToHost();

    // --- advanced by the engine at the start of each frame ---
    void Advance(float unscaledDelta);

    // Stable addresses for the routine scheduler.
    const double* timePtr() const { return &mTime; }
    const double* realtimePtr() const { return &mRealtime; }
    const int64_t* framePtr() const { return &mFrameCount; }

private:
    float mFrameTime = 0;
    float mUnscaledFrameTime = 0;
    double mTime = 0;
    double mUnscaledGameTime = 0;
    double mRealtime = 0;
    int64_t mFrameCount = 0;
    float mTimeScale = 1;
    double mWallStart = 946684800.0;  // 2000-01-01 00:00:00
};

}  // namespace zelto
