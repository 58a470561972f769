#pragma once
// The engine's time: one clock read by everything. Headless runs and tests
// advance it by a fixed step; nothing reads the host clock behind its back.
//
// The clock counts whole ticks, not fractional seconds: steps of 1/25 s or
// 1/90 s are not exact in binary, and adding them up lands a frame short of a
// whole second often enough to end timed waits one frame late. A tick is
// fine enough that a frame of every common rate (24, 25, 30, 48, 50, 60, 72,
// 90, 96, 100, 120, 144, 240 a second) and every whole millisecond is a whole
// number of ticks, and coarse enough that a step of up to a few seconds, given
// as a float, rounds to the very tick it stands for.

#include <cstdint>
#include <string>

namespace zelto {

using Ticks = int64_t;
inline constexpr Ticks kTicksPerSecond = 1'512'000;  // 2^6 * 3^3 * 5^3 * 7

// To the nearest tick; not-a-number is 0, and huge spans stop at a far bound.
Ticks SecondsToTicks(double seconds);
constexpr double TicksToSeconds(Ticks ticks) { return double(ticks) / double(kTicksPerSecond); }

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
    double time() const { return TicksToSeconds(mTime); }    // scaled game time
    double unscaledGameTime() const { return TicksToSeconds(mRealtime); }
    double realTime() const { return TicksToSeconds(mRealtime); }
    int64_t frameCount() const { return mFrameCount; }
    // The same in ticks, for anything that compares spans of time.
    Ticks timeTicks() const { return mTime; }
    Ticks realTimeTicks() const { return mRealtime; }
    Ticks frameTicks() const { return mFrameTicks; }  // scaled
    Ticks unscaledFrameTicks() const { return mUnscaledFrameTicks; }
    float timeScale() const { return mTimeScale; }
    void SetTimeScale(float scale) { mTimeScale = scale > 0 ? scale : 0; }
    // Local wall-clock time: the start time plus the time the clock has run.
    CalendarTime Now() const { return CalendarTime::FromSeconds(mWallStart + realTime()); }
    void SetWallClockStart(CalendarTime start) { mWallStart = start.ToSeconds(); }
    void SetWallClockStartToHost();

    // --- advanced by the engine at the start of each frame ---
    void Advance(float unscaledDelta);

    // Stable addresses for the routine scheduler.
    const Ticks* timePtr() const { return &mTime; }
    const Ticks* realtimePtr() const { return &mRealtime; }
    const int64_t* framePtr() const { return &mFrameCount; }

private:
    float mFrameTime = 0;
    float mUnscaledFrameTime = 0;
    Ticks mFrameTicks = 0;
    Ticks mUnscaledFrameTicks = 0;
    Ticks mTime = 0;      // scaled game time
    Ticks mRealtime = 0;  // unscaled: game time without the scale, and real time since start
    int64_t mFrameCount = 0;
    float mTimeScale = 1;
    double mWallStart = 946684800.0;  // 2000-01-01 00:00:00
};

}  // namespace zelto
