/*
 * Runs timer callbacks on one worker thread per TimerService, paced by the engine's clock. Start
 * sets a due tick; Advance picks the earliest due timer under mMutex, hands its callback to
 * WorkerLoop, waits on mCv until it has run and then scans again, since the callback may have
 * started or stopped timers. mEnabledCount follows the enabled flags, which lets a frame without
 * running timers skip the scan. A timer has to be bound before Start.
 */
#include "zelto/WorkerTimer.h"

#include <algorithm>
#include <stdexcept>

namespace zelto {

WorkerTimer::WorkerTimer() = default;
WorkerTimer::WorkerTimer(double intervalMs) : Interval(intervalMs) {}

WorkerTimer::~WorkerTimer() {
    Stop();
    if (mService) mService->Remove(this);
}

void WorkerTimer::Bind(TimerService& service) {
    if (mService == &service) return;
    if (mService) throw std::logic_error("WorkerTimer::Bind: the timer already belongs to another engine");
    mService = &service;
    mService->Add(this);
}

void WorkerTimer::Start() {
    if (!mService) throw std::logic_error("WorkerTimer::Start: Bind the timer to its engine's timers first");
    std::lock_guard lock(mService->mMutex);
    // Starting a running timer again only moves its due tick, without counting it twice: with
    // Interval 250 it becomes mNow plus 0.25 s.
    mDue = mService->mNow + SecondsToTicks(Interval / 1000.0);
    if (!mEnabled.exchange(true)) ++mService->mEnabledCount;
}

void WorkerTimer::Stop() {
    if (!mService) return;
    std::lock_guard lock(mService->mMutex);
    if (mEnabled.exchange(false)) --mService->mEnabledCount;
}

TimerService::TimerService() : mWorker([this] { WorkerLoop(); }) {}

TimerService::~TimerService() {
    {
        std::lock_guard lock(mMutex);
        mQuit = true;
        // Timers may outlive the service: with mService null, their destructors no longer call
        // Remove.
        for (WorkerTimer* t : mTimers) {
            t->mService = nullptr;
            t->mEnabled = false;
        }
        mTimers.clear();
    }
    mCv.notify_all();
    // The lock must be free by now, because the worker needs it to wake up and see mQuit.
    mWorker.join();
}

void TimerService::Add(WorkerTimer* timer) {
    std::lock_guard lock(mMutex);
    mTimers.push_back(timer);
}

void TimerService::Remove(WorkerTimer* timer) {
    std::lock_guard lock(mMutex);
    std::erase(mTimers, timer);
}

size_t TimerService::runningCount() const { return mEnabledCount.load(); }

void TimerService::Advance(double seconds) {
    // The engine's clock is whole ticks, so this lands back on the tick it read.
    const Ticks now = SecondsToTicks(seconds);
    mNow = now;
    if (mEnabledCount.load() == 0) return;  // the common frame: nothing to do
    // Fire in due order, repeating timers once per interval passed.
    for (;;) {
        WorkerTimer* next = nullptr;
        {
            std::lock_guard lock(mMutex);
            for (WorkerTimer* t : mTimers)
                if (t->mEnabled && t->mDue <= now && (!next || t->mDue < next->mDue)) next = t;
            if (!next) return;
            // The next due tick counts from the last one, not from now: a timer started at 0 with
            // Interval 100 fires for 100, 200 and 300 when the clock jumps to 350 ms. The minimum
            // of one tick keeps a tiny interval from staying due forever. A one-shot timer is
            // switched off before its callback, so the callback can start it again.
            if (next->AutoReset && next->Interval > 0)
                next->mDue += std::max<Ticks>(1, SecondsToTicks(next->Interval / 1000.0));
            else if (next->mEnabled.exchange(false))
                --mEnabledCount;
            if (!next->Elapsed) continue;
            mJobs.clear();
            mJobs.push_back(&next->Elapsed);
            mJobsReady = true;
            mJobsDone = false;
        }
        mCv.notify_all();
        std::unique_lock lock(mMutex);
        mCv.wait(lock, [this] { return mJobsDone; });
    }
}

void TimerService::WorkerLoop() {
    std::unique_lock lock(mMutex);
    for (;;) {
        mCv.wait(lock, [this] { return mJobsReady || mQuit; });
        if (mQuit) return;
        mJobsReady = false;
        auto jobs = mJobs;
        // The callback may stop or start timers, which takes the lock.
        lock.unlock();
        for (auto* job : jobs) (*job)();
        lock.lock();
        mJobsDone = true;
        mCv.notify_all();
    }
}

}  // namespace zelto
