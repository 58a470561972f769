#pragma once
// Tweens stepped by the engine: a value moved linearly from a start to a
// target over a duration, on scaled or unscaled time.
//
// The first step runs inside Start with the current frame's delta, so a fade
// started in a frame already shows in that frame; each later frame adds its
// delta, and the target is applied once more when the duration has passed. A
// new tween with the same key replaces the running one.

#include <cstdint>
#include <functional>
#include <deque>

#include "zelto/Time.h"

namespace zelto {

using TweenId = uint64_t;

class TweenService {
public:
    explicit TweenService(const Time& time) : mTime(time) {}

    // `apply` receives the fraction in [0, 1] of the way done.
    TweenId Start(uint64_t key, float duration, bool unscaled, std::function<void(float)> apply);
    // Convenience: moves a float from `from` to `to`.
    TweenId StartValue(uint64_t key, float from, float to, float duration, bool unscaled,
                       std::function<void(float)> set);
    void Stop(TweenId id);
    void StopKey(uint64_t key);
    bool IsRunning(TweenId id) const;
    bool IsKeyRunning(uint64_t key) const;
    size_t size() const { return mTweens.size(); }

    void Step();  // once per frame, with the routines

private:
    struct Tween {
        TweenId id;
        uint64_t key;
        Ticks duration;
        Ticks elapsed;
        bool unscaled;
        bool finished;
        int64_t startFrame;  // its first step ran inside Start in this frame
        std::function<void(float)> apply;
    };
    bool StepOne(Tween& t);
    const Time& mTime;
    std::deque<Tween> mTweens;  // stable while a step starts another tween
    TweenId mNext = 1;
    int mDepth = 0;
};

}  // namespace zelto
