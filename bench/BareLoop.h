#pragma once
// The floor for the per-frame step: a loop of virtual calls compiled apart
// from the concrete types, as Zelto's own step loop is.

#include <cstddef>

namespace benchsupport {

struct BareBase {
    virtual ~BareBase() = default;
    virtual void OnUpdate() = 0;
};

void RunBareLoop(BareBase* const* items, size_t count);

}  // namespace benchsupport
