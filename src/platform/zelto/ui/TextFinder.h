#pragma once
// Finds UI elements by the text they show, for scripted taps that name a
// button by its label rather than its path.

#include <string_view>

namespace zelto {

class Engine;
class SceneObject;

// The topmost active UI element whose text graphic shows `text` (tags of rich
// text left out), or whose child's does; null when none does. A text on a
// child of a selectable (a button's label) leads to the selectable. A text
// that is fully transparent shows nothing. "Topmost" is the order the UI
// takes hits in: overlays over camera canvases, then the higher stack order,
// then the one drawn later.
SceneObject* FindElementShowingText(Engine& engine, std::string_view text);

}  // namespace zelto
