#pragma once
// The size of a tracked target, by its kind.

#include "zelto/Math.h"

namespace trekora {
class Observer;
}

namespace VFX {

class TargetObserverUtil {
public:
    // (1, 1, 1) for a missing observer and for kinds without a size of their own.
    static zelto::Vector3 GetTargetSize(const trekora::Observer* observer);
};

}  // namespace VFX
