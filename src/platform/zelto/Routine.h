#pragma once
// Timed routines as C++20 coroutines.
//
//   zelto::Routine Fade() {
//       while (alpha > 0) { ...; co_await zelto::NextFrame{}; }
//       co_await zelto::WaitSeconds{1.0f};
//       co_await OtherRoutine();   // nested: runs to its end first
//   }
//
// A routine belongs to the component that starts it (Component::StartRoutine).
// Its first step runs inside that call; the scheduler resumes it later in the
// frame (next frame and timed waits after the per-frame step, end-of-frame
// waits after rendering). It stops with StopRoutine, StopAllRoutines, or when
// its owner's object is deactivated or destroyed.

#include <coroutine>
#include <cstdint>
#include <deque>
#include <functional>
#include <utility>
#include <vector>

#include "zelto/Object.h"
#include "zelto/Time.h"

namespace zelto {

class Component;
class RoutineScheduler;

struct RoutineSlotKind;
// Like every handle kind: index 0 means none (record 0 is never used).
using RoutineHandle = SlotId<RoutineSlotKind>;

enum class WaitKind : uint8_t { None, NextFrame, Seconds, RealSeconds, Until, EndOfFrame, Nested };

class Routine {
public:
    struct promise_type;
    using handle_type = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        std::coroutine_handle<> await_suspend(handle_type h) noexcept;
        void await_resume() noexcept {}
    };

    struct promise_type {
        RoutineScheduler* scheduler = nullptr;
        uint32_t record = 0;                 // index of the scheduler record
        std::coroutine_handle<> parent;      // set when awaited by another routine
        bool finished = false;

        Routine get_return_object() { return Routine(handle_type::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };

    Routine() = default;
    explicit Routine(handle_type h) : mHandle(h) {}
    Routine(Routine&& o) noexcept : mHandle(std::exchange(o.mHandle, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Reset();
            mHandle = std::exchange(o.mHandle, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    explicit operator bool() const { return bool(mHandle); }
    handle_type release() { return std::exchange(mHandle, {}); }

    // Awaiting a routine from another routine runs it as a nested step.
    struct NestedAwaiter {
        Routine& child;
        bool await_ready() const noexcept { return !child.mHandle || child.mHandle.done(); }
        std::coroutine_handle<> await_suspend(handle_type parent) noexcept;
        void await_resume() const noexcept {}
    };
    NestedAwaiter operator co_await() & { return NestedAwaiter{*this}; }
    NestedAwaiter operator co_await() && { return NestedAwaiter{*this}; }

private:
    void Reset() {
        if (mHandle) mHandle.destroy();
        mHandle = {};
    }
    handle_type mHandle;
};

// --- awaitables ---

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::handle_type h) const noexcept;
    void await_resume() const noexcept {}
};

struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::handle_type h) const noexcept;
    void await_resume() const noexcept {}
};

// Seconds of scaled game time.
struct WaitSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::handle_type h) const noexcept;
    void await_resume() const noexcept {}
};

// Seconds of unscaled real time.
struct WaitRealSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::handle_type h) const noexcept;
    void await_resume() const noexcept {}
};

// Checked once per frame after the per-frame step; resumes when it holds.
// Await it as a named local:
//   zelto::WaitCondition ready{[&] { return op->isFinished(); }};
//   co_await ready;
// g++ 12 destroys the temporaries of a co_await expression twice when the
// routine is stopped while suspended in it, so awaiting a temporary (and the
// lambda it holds) is refused at compile time.
struct WaitCondition {
    std::function<bool()> condition;

    struct Awaiter {
        const WaitCondition* wait;
        bool await_ready() const { return wait->condition(); }
        void await_suspend(Routine::handle_type h) const noexcept;
        void await_resume() const noexcept {}
    };
    Awaiter operator co_await() const& { return Awaiter{this}; }
    Awaiter operator co_await() && = delete;
};

// The engine's scheduler of routines. One per engine.
class RoutineScheduler {
public:
    struct Clock {
        const Ticks* time = nullptr;      // scaled game time
        const Ticks* realtime = nullptr;  // unscaled time since start
        const int64_t* frame = nullptr;
    };
    explicit RoutineScheduler(Clock clock) : mClock(clock) { mRecords.emplace_back(); }
    ~RoutineScheduler();

    RoutineHandle Start(Component* owner, Routine routine);
    void Stop(RoutineHandle handle);
    void StopAll(const Component* owner);
    bool IsRunning(RoutineHandle handle) const;
    size_t RunningCount() const { return mActive.size() - mHoles; }

    // Frame phases: after the per-frame step, and at the end of the frame.
    void ResumeTimed();
    void ResumeEndOfFrame();

private:
    friend class Routine;
    friend struct NextFrame;
    friend struct EndOfFrame;
    friend struct WaitSeconds;
    friend struct WaitRealSeconds;
    friend struct WaitCondition;
    friend struct WaitCondition::Awaiter;

    struct Record {
        uint32_t generation = 1;
        bool alive = false;
        bool running = false;
        bool stopRequested = false;
        WaitKind wait = WaitKind::None;
        Component* owner = nullptr;
        Routine::handle_type root;
        Routine::handle_type leaf;  // innermost routine, the one to resume
        Ticks until = 0;
        int64_t frame = 0;          // earliest frame to resume in
        const WaitCondition* condition = nullptr;
        int32_t activeIndex = -1;
    };

    static Record& RecordOf(Routine::handle_type h) {
        auto& p = h.promise();
        return p.scheduler->mRecords[p.record];
    }
    void Resume(uint32_t index);
    void Finish(uint32_t index);
    void Compact();

    Clock mClock;
    std::deque<Record> mRecords;  // stable addresses while routines start routines
    std::vector<uint32_t> mFree;
    std::vector<int32_t> mActive;  // record indices in start order, -1 for holes
    size_t mHoles = 0;
    int mDepth = 0;
    bool mInEndOfFrame = false;
};

}  // namespace zelto
