#pragma once
// The floors the per-frame benchmarks are measured against, compiled apart
// from the concrete types, as Zelto's own step loop and scheduler are: a loop
// of virtual calls, and a loop resuming bare coroutines.

#include <coroutine>
#include <cstddef>

namespace benchsupport {

struct BareBase {
    virtual ~BareBase() = default;
    virtual void OnUpdate() = 0;
};

void RunBareLoop(BareBase* const* items, size_t count);

// A coroutine that does nothing but suspend: each resumption adds one to `*counter`.
class BareCoroutine {
public:
    struct promise_type {
        BareCoroutine get_return_object() { return BareCoroutine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() {}
    };
    using Handle = std::coroutine_handle<promise_type>;

    BareCoroutine(BareCoroutine&& other) noexcept : mHandle(other.mHandle) { other.mHandle = {}; }
    BareCoroutine& operator=(BareCoroutine&&) = delete;
    ~BareCoroutine() {
        if (mHandle) mHandle.destroy();
    }
    std::coroutine_handle<> handle() const { return mHandle; }

private:
    explicit BareCoroutine(Handle h) : mHandle(h) {}
    Handle mHandle;
};

BareCoroutine CountForever(int* counter);
void ResumeAll(const std::coroutine_handle<>* handles, size_t count);

}  // namespace benchsupport
