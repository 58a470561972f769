#pragma once
// Events.
//
// Signal<Args...>: engine-style events; Subscribe returns a token that
// Unsubscribe takes. Event<Args...>: editor-bindable events with persistent
// calls (loaded from scene files) and listeners added at run time.
//
// Re-entrancy: a listener may add or remove listeners while the event runs.
// Listeners added during a call are first called by the next one; listeners
// removed during a call are not called by it if not reached yet.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "zelto/Object.h"

namespace zelto {

using ListenerId = uint64_t;

template <class... Args>
class Signal {
public:
    using Fn = std::function<void(Args...)>;

    ListenerId Subscribe(Fn fn) {
        auto id = mNextId++;
        mSlots.push_back(std::make_unique<Slot>(Slot{id, std::move(fn), true}));
        return id;
    }
    bool Unsubscribe(ListenerId id) {
        for (auto& s : mSlots)
            if (s->alive && s->id == id) {
                s->alive = false;
                mDirty = true;
                Compact();
                return true;
            }
        return false;
    }
    void Clear() {
        for (auto& s : mSlots) s->alive = false;
        mDirty = true;
        Compact();
    }
    size_t size() const {
        size_t n = 0;
        for (auto& s : mSlots) n += s->alive ? 1 : 0;
        return n;
    }
    bool empty() const { return size() == 0; }

    void Invoke(Args... args) {
        ++mDepth;
        const size_t n = mSlots.size();
        for (size_t i = 0; i < n; ++i) {
            Slot* s = mSlots[i].get();  // slots are heap-held, so adding one cannot move this
            if (s->alive) s->fn(args...);
        }
        --mDepth;
        Compact();
    }
    void operator()(Args... args) { Invoke(args...); }

private:
    struct Slot {
        ListenerId id;
        Fn fn;
        bool alive;
    };
    void Compact() {
        if (mDepth > 0 || !mDirty) return;
        std::erase_if(mSlots, [](const std::unique_ptr<Slot>& s) { return !s->alive; });
        mDirty = false;
    }
    std::vector<std::unique_ptr<Slot>> mSlots;
    ListenerId mNextId = 1;
    int mDepth = 0;
    bool mDirty = false;
};

// A call bound in a scene file: a target object and what to do with it.
template <class... Args>
struct PersistentCall {
    Ref<Object> target;
    std::function<void(Object&, Args...)> call;
    // A fixed object argument is kept apart from the call, so that a clone of
    // the tree can point it at the clone's own object.
    Ref<Object> argObject = {};
    std::function<void(Object&, Object*, Args...)> callWithObject = {};
};

template <class... Args>
class Event {
public:
    using Fn = std::function<void(Args...)>;

    ListenerId AddListener(Fn fn) { return mRuntime.Subscribe(std::move(fn)); }
    bool RemoveListener(ListenerId id) { return mRuntime.Unsubscribe(id); }
    // Removes the run-time listeners; persistent calls stay, as in the editor.
    void ClearListeners() { mRuntime.Clear(); }

    void AddPersistentCall(PersistentCall<Args...> call) { mPersistent.push_back(std::move(call)); }
    const std::vector<PersistentCall<Args...>>& persistentCalls() const { return mPersistent; }
    int persistentCallCount() const { return static_cast<int>(mPersistent.size()); }
    void ClearPersistentCalls() { mPersistent.clear(); }
    size_t listenerCount() const { return mRuntime.size(); }

    // Persistent calls first (skipping destroyed targets), then run-time listeners.
    void Invoke(Args... args) {
        const size_t n = mPersistent.size();
        for (size_t i = 0; i < n && i < mPersistent.size(); ++i) {
            PersistentCall<Args...> call = mPersistent[i];  // the call may change the list
            Object* o = call.target.get();
            if (!o) continue;
            if (call.callWithObject)
                call.callWithObject(*o, call.argObject.get(), args...);
            else
                call.call(*o, args...);
        }
        mRuntime.Invoke(args...);
    }

private:
    std::vector<PersistentCall<Args...>> mPersistent;
    Signal<Args...> mRuntime;
};

}  // namespace zelto
