#pragma once
// One-shot (or repeating) timers whose callback runs on a worker thread.
//
// They fire against the engine's clock: when a frame's clock advance passes a
// timer's due time, the main thread hands the callback to the worker thread and
// waits until it has run. With the simulated clock a 10 s timer therefore fires
// exactly when 10 s of simulated time have passed, without sleeping, and still
// off the main thread. Callbacks only ever run while the main thread waits, so
// Stop() on the main thread guarantees that no callback runs afterwards.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "zelto/Time.h"

namespace zelto {

class TimerService;

class WorkerTimer {
public:
    WorkerTimer();
    explicit WorkerTimer(double intervalMs);
    ~WorkerTimer();
    WorkerTimer(const WorkerTimer&) = delete;
    WorkerTimer& operator=(const WorkerTimer&) = delete;

    double Interval = 100.0;  // milliseconds
    bool AutoReset = true;
    std::function<void()> Elapsed;  // runs on the worker thread

    // Joins an engine's timer service; once, before the first Start.
    void Bind(TimerService& service);
    void Start();
    void Stop();
    bool Enabled() const { return mEnabled.load(); }

private:
    friend class TimerService;
    TimerService* mService = nullptr;
    std::atomic<bool> mEnabled{false};
    Ticks mDue = 0;  // engine real time
};

class TimerService {
public:
    TimerService();
    ~TimerService();

    // Main thread: the clock has advanced to `now` seconds of real time.
    void Advance(double now);
    double now() const { return TicksToSeconds(mNow); }
    size_t runningCount() const;
    bool OnWorkerThread() const { return std::this_thread::get_id() == mWorker.get_id(); }

private:
    friend class WorkerTimer;
    void Add(WorkerTimer* timer);
    void Remove(WorkerTimer* timer);
    void WorkerLoop();

    mutable std::mutex mMutex;
    std::condition_variable mCv;
    std::vector<WorkerTimer*> mTimers;
    std::vector<WorkerTimer*> mDueScratch;
    std::atomic<size_t> mEnabledCount{0};
    Ticks mNow = 0;

    // Hand-off to the worker.
    std::vector<std::function<void()>*> mJobs;
    bool mJobsReady = false;
    bool mJobsDone = false;
    bool mQuit = false;
    std::thread mWorker;
};

}  // namespace zelto
