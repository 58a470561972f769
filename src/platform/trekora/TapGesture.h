#pragma once
// A tap as the AR layer's placing steps take it: one finger down and up
// again without a second finger, without moving further than a drag's start
// distance and without starting on the UI. So a drag or a two-finger twist
// after placing does not place again, and a tap on a button stays the button's.

#include <optional>

#include "zelto/Engine.h"
#include "zelto/Math.h"

namespace trekora {

class TapGesture {
public:
    static constexpr float MAX_MOVEMENT_PX = 10.0f;

    // Called once per frame; the screen point of a tap that ended this frame.
    std::optional<zelto::Vector2> Update(zelto::Engine& engine);

private:
    bool mPressed = false;
    bool mSpoilt = false;
    zelto::Vector2 mStart;
};

}  // namespace trekora
