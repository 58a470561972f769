#pragma once

namespace VFX {

// The curve of an effect's animated properties.
enum class TransitionMode : int { LINEAR = 0, CUBIC = 1 };

}  // namespace VFX
