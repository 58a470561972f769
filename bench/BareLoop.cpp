/*
 * Runs the two baseline loops: a virtual call per item, and a resume per coroutine handle. Entries
 * must be live; a zero count does nothing.
 */
#include "BareLoop.h"

namespace benchsupport {

void RunBareLoop(BareBase* const* items, size_t count) {
    for (size_t i = 0; i < count; ++i) items[i]->OnUpdate();
}

// The coroutine starts suspended, so `*counter` is first touched on the first resume and must
// outlive the last one.
BareCoroutine CountForever(int* counter) {
    for (;;) {
        ++*counter;
        co_await std::suspend_always{};
    }
}

void ResumeAll(const std::coroutine_handle<>* handles, size_t count) {
    for (size_t i = 0; i < count; ++i) handles[i].resume();
}

}  // namespace benchsupport
