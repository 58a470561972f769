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

// The screen of one engine. Sizes and the safe area are kept for the natural
// (portrait) orientation and turned with the orientation.
class Screen {
public:
    // The engine's screen, created on first use.
    static Screen& Of(Engine& engine);

    int naturalWidth = 1080;
    int naturalHeight = 2400;
    Rect naturalSafeArea{0, 100, 1080, 2200};
    float dpi = 420;
    int orientationRequests = 0;

    int width() const;
    int height() const;
    // The orientation the screen is in (never AutoRotation).
    ScreenOrientation orientation() const { return mOrientation; }
    // The safe area in the current orientation.
    Rect safeArea() const;

    // A request from the app: a fixed orientation turns the screen at once;
    // AutoRotation lets the device's turns (DeviceTurned) through.
    void SetOrientation(ScreenOrientation orientation);
    // Whether the last request was auto-rotation.
    bool autoRotation() const { return mAutoRotation; }

    // --- for profiles and tests ---
    // Size and safe area in the natural orientation.
    void SetNaturalResolution(int width, int height);
    void SetNaturalSafeArea(Rect safeArea) { naturalSafeArea = safeArea; }
    // The orientation the device starts in; not a request of the app.
    void SetStartOrientation(ScreenOrientation orientation) {
        if (orientation != ScreenOrientation::AutoRotation) mOrientation = orientation;
    }
    // The device was turned; the screen follows only under auto-rotation.
    void DeviceTurned(ScreenOrientation orientation);

    // The safe area of a natural-orientation screen seen in `orientation`.
    static Rect RotateSafeArea(Rect natural, int naturalWidth, int naturalHeight, ScreenOrientation orientation);

private:
    ScreenOrientation mOrientation = ScreenOrientation::Portrait;
    bool mAutoRotation = false;
};

}  // namespace zelto
