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
    return NameIn(ORIENTATION_NAMES, orientation, "Portrait");
}

namespace {
bool Landscape(ScreenOrientation o) {
    return o == ScreenOrientation::LandscapeLeft || o == ScreenOrientation::LandscapeRight;
}
}  // namespace

Screen::State& Screen::Install(Engine& engine) {
    if (State* existing = engine.Get<State>()) return *existing;
    return engine.Set(std::make_shared<State>());
}

Screen::State& Screen::Current() { return Install(Engine::Current()); }

int Screen::width() {
    const State& s = Current();
    return Landscape(s.orientation) ? s.naturalHeight : s.naturalWidth;
}

int Screen::height() {
    const State& s = Current();
    return Landscape(s.orientation) ? s.naturalWidth : s.naturalHeight;
}

float Screen::dpi() { return Current().dpi; }
ScreenOrientation Screen::orientation() { return Current().orientation; }
bool Screen::autoRotation() { return Current().autoRotation; }

Rect Screen::safeArea() {
    const State& s = Current();
    return RotateSafeArea(s.naturalSafeArea, s.naturalWidth, s.naturalHeight, s.orientation);
}

void Screen::SetOrientation(ScreenOrientation orientation) {
    State& s = Current();
    ++s.orientationRequests;
    if (orientation == ScreenOrientation::AutoRotation) {
        s.autoRotation = true;
        return;
    }
    s.autoRotation = false;
    s.orientation = orientation;
}

void Screen::SetNaturalResolution(int width, int height) {
    State& s = Current();
    s.naturalWidth = width;
    s.naturalHeight = height;
}

void Screen::SetNaturalSafeArea(Rect safeArea) { Current().naturalSafeArea = safeArea; }

void Screen::DeviceTurned(ScreenOrientation orientation) {
    State& s = Current();
    if (s.autoRotation && orientation != ScreenOrientation::AutoRotation) s.orientation = orientation;
}

Rect Screen::RotateSafeArea(Rect natural, int naturalWidth, int naturalHeight, ScreenOrientation orientation) {
    // Insets from each edge of the natural (portrait) screen.
    const float left = natural.x, bottom = natural.y;
    const float right = naturalWidth - natural.rightEdge(), top = naturalHeight - natural.topEdge();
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
