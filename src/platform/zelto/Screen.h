#pragma once
// The screen: size in pixels, orientation and safe area. Values come from
// the device profile; tests set them. Pixels have their origin at the
// bottom-left corner.

#include <string_view>

#include "zelto/Engine.h"
#include "zelto/Math.h"

namespace zelto {

enum class ScreenOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight, AutoRotation };
std::string_view ScreenOrientationName(ScreenOrientation orientation);

class Screen {
public:
    // The screen of one engine. Sizes and the safe area are kept for the
    // natural (portrait) orientation and turned with the orientation.
    struct State {
        int naturalWidth = 1080;
        int naturalHeight = 2400;
        Rect naturalSafeArea{0, 100, 1080, 2200};
        float dpi = 420;
        ScreenOrientation orientation = ScreenOrientation::Portrait;  // never AutoRotation
        bool autoRotation = false;                                    // the last request was auto-rotation
        int orientationRequests = 0;
    };

    // The current engine's screen, created on first use.
    static State& Current();
    static State& Install(Engine& engine);

    static int width();
    static int height();
    static float dpi();
    // The orientation the screen is in.
    static ScreenOrientation orientation();
    // The safe area in the current orientation.
    static Rect safeArea();

    // A request from the app: a fixed orientation turns the screen at once;
    // AutoRotation lets the device's turns (DeviceTurned) through.
    static void SetOrientation(ScreenOrientation orientation);
    static bool autoRotation();

    // --- for profiles and tests ---
    // Size and safe area in the natural orientation.
    static void SetNaturalResolution(int width, int height);
    static void SetNaturalSafeArea(Rect safeArea);
    // The device was turned; the screen follows only under auto-rotation.
    static void DeviceTurned(ScreenOrientation orientation);

    // The safe area of a natural-orientation screen seen in `orientation`.
    static Rect RotateSafeArea(Rect natural, int naturalWidth, int naturalHeight, ScreenOrientation orientation);
};

}  // namespace zelto
