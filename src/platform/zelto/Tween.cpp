/*
 * Runs timed callbacks that receive progress from 0 to 1, counted in whole clock ticks. Start
 * applies the first step at once and Step, meant to run once a frame after the clock has advanced,
 * applies the rest; stopping only marks a tween, and Step removes it.
 */
#include "zelto/Tween.h"

#include <algorithm>

#include "zelto/Time.h"

namespace zelto {

// Reaching the end still returns false; the next step applies 1 again and reports done. At 60
// frames a second, 0.1 s is 151200 ticks in steps of 25200, so the sixth call reaches 1 and the
// seventh finishes.
bool TweenService::StepOne(Tween& t) {
    if (t.elapsed < t.duration) {
        t.elapsed += t.unscaled ? mTime.unscaledFrameTicks() : mTime.frameTicks();
        const float p = t.elapsed >= t.duration ? 1.0f : static_cast<float>(double(t.elapsed) / double(t.duration));
        t.apply(p);
        return false;
    }
    t.apply(1.0f);
    return true;
}

TweenId TweenService::Start(uint64_t key, float duration, bool unscaled, std::function<void(float)> apply) {
    StopKey(key);
    Tween t{mNext++, key, SecondsToTicks(duration), 0, unscaled, false, mTime.frameCount(), std::move(apply)};
    ++mDepth;
    bool done = StepOne(t);
    --mDepth;
    // A duration of zero or less has already applied 1 and is not stored.
    if (done) return t.id;
    TweenId id = t.id;
    mTweens.push_back(std::move(t));
    return id;
}

TweenId TweenService::StartValue(uint64_t key, float from, float to, float duration, bool unscaled,
                                 std::function<void(float)> set) {
    return Start(key, duration, unscaled,
                 [from, to, set = std::move(set)](float p) { set(from + (to - from) * p); });
}

void TweenService::Stop(TweenId id) {
    for (auto& t : mTweens)
        if (t.id == id) t.finished = true;
}

// The value stays where it was; no final 1 is applied.
void TweenService::StopKey(uint64_t key) {
    for (auto& t : mTweens)
        if (t.key == key) t.finished = true;
}

bool TweenService::IsRunning(TweenId id) const {
    return std::any_of(mTweens.begin(), mTweens.end(), [&](const Tween& t) { return t.id == id && !t.finished; });
}

bool TweenService::IsKeyRunning(uint64_t key) const {
    return std::any_of(mTweens.begin(), mTweens.end(), [&](const Tween& t) { return t.key == key && !t.finished; });
}

void TweenService::Step() {
    if (mTweens.empty()) return;
    ++mDepth;
    const size_t n = mTweens.size();
    for (size_t i = 0; i < n; ++i) {
        // Start already gave this frame's step.
        if (mTweens[i].finished || mTweens[i].startFrame == mTime.frameCount()) continue;
        if (StepOne(mTweens[i])) mTweens[i].finished = true;
    }
    --mDepth;
    std::erase_if(mTweens, [](const Tween& t) { return t.finished; });
}

}  // namespace zelto
