#pragma once
// Keeps UI rectangles inside the screen's safe area and covers the unsafe
// strips above and below it with two coloured bars. One per scene at most;
// callers find it with FindFirst and work without it.

#include <vector>

#include "zelto/Component.h"
#include "zelto/Math.h"
#include "zelto/Object.h"
#include "zelto/Screen.h"
#include "zelto/TypeRegistry.h"

namespace zelto {
class Image;
class RectTransform;
}  // namespace zelto

class SafeAreaManager : public zelto::SwitchableComponent {
public:
    // One constrained rectangle.
    struct SafeAreaRect {
        zelto::Ref<zelto::RectTransform> rectTransform;
        bool top = false;     // top edge at the safe area's top
        bool bottom = false;  // bottom edge at the safe area's bottom
    };

    zelto::Ref<zelto::RectTransform> topArea;
    zelto::Ref<zelto::RectTransform> bottomArea;
    zelto::Color topAreaColor = zelto::Color::black();
    zelto::Color bottomAreaColor = zelto::Color::black();
    int SafeAreaMargin = 0;  // pixels off the safe area's top and bottom, 0 to 100
    std::vector<SafeAreaRect> safeAreaRects;

    // Appends an entry and lays it out at once. The list only grows.
    void AddSafeAreaRect(zelto::RectTransform* rect, bool applyTopConstraint, bool applyBottomConstraint);
    void SetAreaColors(zelto::Color topColor, zelto::Color bottomColor);
    // Shows or hides the bar images; their size and colour stay.
    void SetAreasEnabled(bool topAreaEnabled, bool bottomAreaEnabled);

    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;

    // The safe area the layout uses: the screen's, less the margin at top and bottom.
    zelto::Rect GetSafeArea() const;

private:
    void SetAreaRectTransforms();
    void Refresh();
    void ApplySafeArea();
    void UpdateUnsafeArea();
    void SetUnsafeAreaSizes(float safeAreaAnchorMinY, float safeAreaAnchorMaxY);
    bool ColorsChanged() const;
    bool barsReady() const;

    zelto::ScreenOrientation mLastOrientation = zelto::ScreenOrientation::Portrait;
    zelto::Rect mLastSafeArea{0, 0, 0, 0};
    zelto::Rect mSafeArea{0, 0, 0, 0};
    zelto::Ref<zelto::Image> mTopAreaImage;
    zelto::Ref<zelto::Image> mBottomAreaImage;
};

using SafeAreaRect = SafeAreaManager::SafeAreaRect;

ZELTO_DECLARE_RECORD(SafeAreaManager::SafeAreaRect)
