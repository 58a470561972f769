#include "BareLoop.h"

namespace benchsupport {

void RunBareLoop(BareBase* const* items, size_t count) {
    for (size_t i = 0; i < count; ++i) items[i]->OnUpdate();
}

}  // namespace benchsupport
