/*
 * Runs coroutines from a table of records, one for each started routine, by resuming the innermost
 * coroutine when its wait is due. Start stores the root and runs its first step; each co_await
 * then writes into the record what it waits for and the earliest frame, which ResumeTimed and
 * ResumeEndOfFrame read back. Awaiting another routine moves the record's leaf to the child, and
 * the child's end moves it back to the parent. Finish frees the record and destroys the coroutine;
 * a running one cannot be destroyed, so a stop in that state is only flagged and Resume acts on
 * it.
 */
#include "zelto/Routine.h"

#include <exception>

#include "zelto/Log.h"

namespace zelto {

void Routine::promise_type::unhandled_exception() {
    // A routine that throws stops; the failure reaches the log, not the caller.
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Error(std::string("Routine stopped by an exception: ") + e.what());
    } catch (...) {
        Log::Error("Routine stopped by an unknown exception");
    }
}

// The ended coroutine stays suspended here, so its promise can still be read. A nested one hands
// control straight to its parent, which goes on within the same Resume call.
std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(handle_type h) noexcept {
    auto& p = h.promise();
    p.finished = true;
    if (p.parent) {
        auto& rec = RoutineScheduler::RecordOf(h);
        rec.leaf = handle_type::from_address(p.parent.address());
        return p.parent;
    }
    // A root has no parent, so control returns to Resume, which sees `finished` and frees the
    // record.
    return std::noop_coroutine();
}

std::coroutine_handle<> Routine::NestedAwaiter::await_suspend(handle_type parent) noexcept {
    auto& pp = parent.promise();
    auto& cp = child.mHandle.promise();
    // The child shares its parent's record, so a wait inside the child is written where the
    // scheduler looks for it.
    cp.scheduler = pp.scheduler;
    cp.record = pp.record;
    cp.parent = parent;
    auto& rec = RoutineScheduler::RecordOf(parent);
    rec.leaf = child.mHandle;
    rec.wait = WaitKind::Nested;
    return child.mHandle;  // the child's first step runs now
}

void NextFrame::await_suspend(Routine::handle_type h) const noexcept {
    auto& rec = RoutineScheduler::RecordOf(h);
    auto* s = h.promise().scheduler;
    rec.wait = WaitKind::NextFrame;
    // The next frame at the earliest, so a routine that waits again while ResumeTimed runs is not
    // resumed twice in one pass.
    rec.frame = *s->mClock.frame + 1;
}

void EndOfFrame::await_suspend(Routine::handle_type h) const noexcept {
    auto& rec = RoutineScheduler::RecordOf(h);
    auto* s = h.promise().scheduler;
    rec.wait = WaitKind::EndOfFrame;
    // In frame 10 a wait made before the end-of-frame pass ends in frame 10; one made during that
    // pass gets 11, or a loop over EndOfFrame could run twice in a frame.
    rec.frame = *s->mClock.frame + (s->mInEndOfFrame ? 1 : 0);
}

void WaitSeconds::await_suspend(Routine::handle_type h) const noexcept {
    auto& rec = RoutineScheduler::RecordOf(h);
    auto* s = h.promise().scheduler;
    rec.wait = WaitKind::Seconds;
    rec.until = *s->mClock.time + SecondsToTicks(seconds);
    // Both limits must be met, so a wait of 0 seconds still lasts until the next frame.
    rec.frame = *s->mClock.frame + 1;
}

void WaitRealSeconds::await_suspend(Routine::handle_type h) const noexcept {
    auto& rec = RoutineScheduler::RecordOf(h);
    auto* s = h.promise().scheduler;
    rec.wait = WaitKind::RealSeconds;
    rec.until = *s->mClock.realtime + SecondsToTicks(seconds);
    rec.frame = *s->mClock.frame + 1;
}

void WaitCondition::Awaiter::await_suspend(Routine::handle_type h) const noexcept {
    auto& rec = RoutineScheduler::RecordOf(h);
    auto* s = h.promise().scheduler;
    rec.wait = WaitKind::Until;
    rec.condition = wait;  // a named local of the awaiting coroutine's frame
    rec.frame = *s->mClock.frame + 1;
}

RoutineScheduler::~RoutineScheduler() {
    for (auto& r : mRecords)
        if (r.alive && r.root) r.root.destroy();
}

RoutineHandle RoutineScheduler::Start(Component* owner, Routine routine) {
    auto h = routine.release();
    if (!h) return {};
    uint32_t index;
    if (!mFree.empty()) {
        index = mFree.back();
        mFree.pop_back();
    } else {
        index = static_cast<uint32_t>(mRecords.size());
        mRecords.emplace_back();
    }
    Record& rec = mRecords[index];
    rec.alive = true;
    rec.running = false;
    rec.stopRequested = false;
    rec.wait = WaitKind::None;
    rec.owner = owner;
    rec.root = h;
    rec.leaf = h;
    rec.condition = nullptr;
    h.promise().scheduler = this;
    h.promise().record = index;
    rec.activeIndex = static_cast<int32_t>(mActive.size());
    mActive.push_back(static_cast<int32_t>(index));
    // Taken before the first step runs. If the routine ends in that step, Finish moves the
    // generation on, say from 3 to 4, and the returned handle with 3 reads as not running.
    RoutineHandle handle{index, rec.generation};
    Resume(index);
    return handle;
}

void RoutineScheduler::Resume(uint32_t index) {
    Record& rec = mRecords[index];
    rec.running = true;
    rec.wait = WaitKind::None;
    // While the depth is above 0 Compact does nothing, so the positions in mActive that an outer
    // pass is walking stay put.
    ++mDepth;
    rec.leaf.resume();
    --mDepth;
    Record& after = mRecords[index];
    after.running = false;
    if (after.root.promise().finished || after.stopRequested) Finish(index);
}

void RoutineScheduler::Finish(uint32_t index) {
    Record& rec = mRecords[index];
    if (!rec.alive) return;
    // The record is cleared and freed before the coroutine is destroyed, so a destructor in its
    // frame that calls the scheduler finds this routine already gone.
    auto root = rec.root;
    rec.alive = false;
    rec.root = {};
    rec.leaf = {};
    rec.owner = nullptr;
    rec.condition = nullptr;
    // After the largest value the generation would wrap to 0, which no live slot may have.
    if (++rec.generation == 0) rec.generation = 1;
    if (rec.activeIndex >= 0) {
        // A hole instead of an erase, because a pass may be walking the list; Compact closes it
        // later.
        mActive[rec.activeIndex] = -1;
        ++mHoles;
        rec.activeIndex = -1;
    }
    mFree.push_back(index);
    // Destroying the root also destroys the nested routines it awaits.
    if (root) root.destroy();
}

void RoutineScheduler::Stop(RoutineHandle handle) {
    if (!IsRunning(handle)) return;
    Record& rec = mRecords[handle.index];
    if (rec.running)
        rec.stopRequested = true;  // it stops at its next wait
    else
        Finish(handle.index);
}

void RoutineScheduler::StopAll(const Component* owner) {
    for (size_t i = 0; i < mActive.size(); ++i) {
        int32_t idx = mActive[i];
        if (idx < 0) continue;
        Record& rec = mRecords[idx];
        if (rec.owner != owner) continue;
        if (rec.running)
            rec.stopRequested = true;
        else
            Finish(static_cast<uint32_t>(idx));
    }
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
    if (!handle || handle.index >= mRecords.size()) return false;
    const Record& rec = mRecords[handle.index];
    return rec.alive && rec.generation == handle.generation;
}

void RoutineScheduler::ResumeTimed() {
    const int64_t frame = *mClock.frame;
    const Ticks time = *mClock.time;
    const Ticks realtime = *mClock.realtime;
    // Routines started during this pass wait for a later frame, so a snapshot of
    // the count is enough.
    const size_t n = mActive.size();
    for (size_t i = 0; i < n; ++i) {
        int32_t idx = mActive[i];
        if (idx < 0) continue;
        Record& rec = mRecords[idx];
        // The frame check comes first, so a condition is not called again in the frame in which it
        // was awaited.
        if (rec.running || rec.frame > frame) continue;
        bool due = false;
        switch (rec.wait) {
            case WaitKind::NextFrame: due = true; break;
            case WaitKind::Seconds: due = time >= rec.until; break;
            case WaitKind::RealSeconds: due = realtime >= rec.until; break;
            case WaitKind::Until: due = rec.condition->condition(); break;
            default: break;
        }
        if (due) Resume(static_cast<uint32_t>(idx));
    }
    Compact();
}

void RoutineScheduler::ResumeEndOfFrame() {
    const int64_t frame = *mClock.frame;
    mInEndOfFrame = true;
    const size_t n = mActive.size();
    for (size_t i = 0; i < n; ++i) {
        int32_t idx = mActive[i];
        if (idx < 0) continue;
        Record& rec = mRecords[idx];
        if (!rec.running && rec.wait == WaitKind::EndOfFrame && rec.frame <= frame) Resume(static_cast<uint32_t>(idx));
    }
    mInEndOfFrame = false;
    Compact();
}

// Closes the holes and keeps the start order: records [4, -1, 7] become [4, 7], and the
// activeIndex of record 7 goes from 2 to 1.
void RoutineScheduler::Compact() {
    if (mHoles == 0 || mDepth > 0) return;
    size_t out = 0;
    for (size_t i = 0; i < mActive.size(); ++i) {
        int32_t idx = mActive[i];
        if (idx < 0) continue;
        mRecords[idx].activeIndex = static_cast<int32_t>(out);
        mActive[out++] = idx;
    }
    mActive.resize(out);
    mHoles = 0;
}

}  // namespace zelto
