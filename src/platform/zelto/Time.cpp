/*
 * Converts between calendar fields and seconds since 1970, and moves the frame clocks forward.
 * Advance takes one frame's delta, derives a scaled and an unscaled step, and adds both as whole
 * ticks. No time zone is involved in the conversions.
 */
#include "zelto/Time.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>

namespace zelto {

namespace {
// Days from 1970-01-01 to a civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, which puts the leap day last; January and February belong to
    // the year before.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1970-01-01 the era is 4 and the day within it 135080; 4 * 146097 + 135080 - 719468 is 0.
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}
}  // namespace

double CalendarTime::ToSeconds() const {
    int64_t days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    return double(days) * 86400.0 + hour * 3600.0 + minute * 60.0 + second + millisecond / 1000.0;
}

CalendarTime CalendarTime::FromSeconds(double seconds) {
    // Floor, not truncation, keeps times before 1970 right: -0.5 becomes 23:59:59 and 500 ms on
    // 1969-12-31.
    std::chrono::sys_seconds whole{std::chrono::seconds(static_cast<int64_t>(std::floor(seconds)))};
    auto days = std::chrono::floor<std::chrono::days>(whole);
    std::chrono::year_month_day ymd{days};
    std::chrono::hh_mm_ss hms{whole - days};
    CalendarTime dt;
    dt.year = int(ymd.year());
    dt.month = int(unsigned(ymd.month()));
    dt.day = int(unsigned(ymd.day()));
    dt.hour = int(hms.hours().count());
    dt.minute = int(hms.minutes().count());
    dt.second = int(hms.seconds().count());
    dt.millisecond = int(std::floor((seconds - std::floor(seconds)) * 1000.0));
    return dt;
}

void Time::SetWallClockStartToHost() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    CalendarTime dt{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, 0};
    // Local clock fields are converted as they stand, so FromSeconds gives the same local reading
    // back.
    mWallStart = dt.ToSeconds();
}

Ticks SecondsToTicks(double seconds) {
    // About 190 years each way: far beyond any wait, and no overflow when added to the clock.
    constexpr double kBound = 9.0e15;
    const double ticks = seconds * double(kTicksPerSecond);
    if (std::isnan(ticks)) return 0;
    return static_cast<Ticks>(std::llround(std::clamp(ticks, -kBound, kBound)));
}

void Time::Advance(float unscaledDelta) {
    // Written as a negation so that NaN, like a negative delta, becomes 0.
    if (!(unscaledDelta > 0)) unscaledDelta = 0;
    mUnscaledFrameTime = unscaledDelta;
    mFrameTime = unscaledDelta * mTimeScale;
    mUnscaledFrameTicks = SecondsToTicks(unscaledDelta);
    // Scaled from the rounded ticks, so at a scale of 1 both clocks take exactly the same step.
    mFrameTicks = static_cast<Ticks>(std::llround(double(mUnscaledFrameTicks) * mTimeScale));
    mRealtime += mUnscaledFrameTicks;
    mTime += mFrameTicks;
    ++mFrameCount;
}

}  // namespace zelto
