/*
 * Keeps the screen's measurements in the natural portrait frame and derives the current size and
 * safe area from the orientation on each call. App requests and device turns change only the
 * orientation state, so turning back and forth never accumulates changes in the stored values.
 */
#include "zelto/Screen.h"

#include <utility>

#include "zelto/TypeRegistry.h"

namespace zelto {

namespace {
constexpr EnumName<ScreenOrientation> ORIENTATION_NAMES[] = {
    {"Portrait", ScreenOrientation::Portrait},
    {"PortraitUpsideDown", ScreenOrientation::PortraitUpsideDown},
    {"LandscapeLeft", ScreenOrientation::LandscapeLeft},
    {"LandscapeRight", ScreenOrientation::LandscapeRight},
    {"AutoRotation", ScreenOrientation::AutoRotation},
};
}  // namespace

ZELTO_ENUM(ScreenOrientation, "ScreenOrientation", ORIENTATION_NAMES);

std::string_view ScreenOrientationName(ScreenOrientation orientation) {
    // A value missing from the table is reported as "Portrait".
    return NameIn(ORIENTATION_NAMES, orientation, "Portrait");
}

namespace {
bool Landscape(ScreenOrientation o) {
    return o == ScreenOrientation::LandscapeLeft || o == ScreenOrientation::LandscapeRight;
}
}  // namespace

Screen& Screen::Of(Engine& engine) {
    if (Screen* existing = engine.Get<Screen>()) return *existing;
    return engine.Set(std::make_shared<Screen>());
}

int Screen::width() const { return Landscape(mOrientation) ? naturalHeight : naturalWidth; }

int Screen::height() const { return Landscape(mOrientation) ? naturalWidth : naturalHeight; }

Rect Screen::safeArea() const { return RotateSafeArea(naturalSafeArea, naturalWidth, naturalHeight, mOrientation); }

void Screen::SetOrientation(ScreenOrientation orientation) {
    ++orientationRequests;
    if (orientation == ScreenOrientation::AutoRotation) {
        // The current orientation stays until DeviceTurned reports a new one.
        mAutoRotation = true;
        return;
    }
    mAutoRotation = false;
    mOrientation = orientation;
}

// The safe area is stored separately and does not follow; set it as well when the size changes.
void Screen::SetNaturalResolution(int width, int height) {
    naturalWidth = width;
    naturalHeight = height;
}

void Screen::DeviceTurned(ScreenOrientation orientation) {
    if (mAutoRotation && orientation != ScreenOrientation::AutoRotation) mOrientation = orientation;
}

// Turns the insets, not the rectangle. For a 1080 by 2400 screen with safe area {0, 50, 1080,
// 2250}, the bottom inset is 50 and the top 100; LandscapeLeft gives {100, 0, 2250, 1080}.
Rect Screen::RotateSafeArea(Rect natural, int naturalWidth, int naturalHeight, ScreenOrientation orientation) {
    // Insets from each edge of the natural (portrait) screen.
    const float left = natural.x, bottom = natural.y;
    const float right = naturalWidth - natural.rightEdge(), top = naturalHeight - natural.topEdge();
    // Working copies, so the cases below can reassign edges while still reading the original
    // insets.
    float l = left, b = bottom, r = right, t = top;
    float w = static_cast<float>(naturalWidth), h = static_cast<float>(naturalHeight);
    switch (orientation) {
        case ScreenOrientation::Portrait:
        case ScreenOrientation::AutoRotation: break;
        case ScreenOrientation::PortraitUpsideDown:
            l = right, r = left, t = bottom, b = top;
            break;
        case ScreenOrientation::LandscapeLeft:  // the device's top edge is on the left
            l = top, b = left, r = bottom, t = right;
            // Width and height trade places in landscape, and the subtraction at the end needs the
            // turned size.
            std::swap(w, h);
            break;
        case ScreenOrientation::LandscapeRight:  // the device's top edge is on the right
            l = bottom, b = right, r = top, t = left;
            std::swap(w, h);
            break;
    }
    return Rect{l, b, w - l - r, h - b - t};
}

}  // namespace zelto
