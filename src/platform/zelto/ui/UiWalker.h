#pragma once
// Internal: walks the trees of the enabled root canvases in drawing order,
// for pointer ray casts and drawing depths. Uses the stored rect values and
// builds world matrices on the way down, so a cast over many graphics costs
// one matrix product and one small solve per object.

#include <vector>

#include "zelto/Math.h"
#include "zelto/ui/EventData.h"

namespace zelto {

class Engine;

class UiWalker {
public:
    // Appends every graphic of the engine's canvases hit at the screen point, front-most first.
    static void Raycast(Engine& engine, Vector2 screenPoint, std::vector<UiHit>& results);
};

}  // namespace zelto
