#include "framework/SafeAreaManager.h"

#include <algorithm>
#include <string>

#include "zelto/Log.h"
#include "zelto/ui/Image.h"
#include "zelto/ui/RectTransform.h"

using namespace zelto;

ZELTO_RECORD(SafeAreaManager::SafeAreaRect, "SafeAreaRect") {
    t.Field("rectTransform", &SafeAreaRect::rectTransform);
    t.Field("top", &SafeAreaRect::top);
    t.Field("bottom", &SafeAreaRect::bottom);
}

ZELTO_COMPONENT(SafeAreaManager, "SafeAreaManager") {
    t.Field("topArea", &SafeAreaManager::topArea);
    t.Field("bottomArea", &SafeAreaManager::bottomArea);
    t.Field("topAreaColor", &SafeAreaManager::topAreaColor);
    t.Field("bottomAreaColor", &SafeAreaManager::bottomAreaColor);
    t.Field("SafeAreaMargin", &SafeAreaManager::SafeAreaMargin);
    t.Field("safeAreaRects", &SafeAreaManager::safeAreaRects);
}

namespace {

// Images on an object and below it, in hierarchy order, skipping inactive objects. Judged by
// each object's own flag: during the creation step the children are not yet marked active
// in the hierarchy, so the engine's active-only search would miss them.
void CollectImages(const SceneObject& go, std::vector<Image*>& out) {
    if (!go.selfActive()) return;
    go.FindComponents(out);
    const Transform& t = go.transform();
    for (int i = 0; i < t.childCount(); ++i) CollectImages(t.GetChild(i)->sceneObject(), out);
}

bool IsLandscape(ScreenOrientation o) {
    return o == ScreenOrientation::LandscapeLeft || o == ScreenOrientation::LandscapeRight;
}

bool SameRect(const Rect& a, const Rect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// The engine's colour equality: nearly equal counts as equal.
bool SameColor(const Color& a, const Color& b) {
    float dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b, da = a.a - b.a;
    return dr * dr + dg * dg + db * db + da * da < 1e-10f;
}

}  // namespace

bool SafeAreaManager::barsReady() const { return topArea && bottomArea && mTopAreaImage && mBottomAreaImage; }

void SafeAreaManager::OnCreate() {
    // Read first so an early stop below still leaves a usable safe area for AddSafeAreaRect.
    mSafeArea = GetSafeArea();

    if (!topArea || !bottomArea) {
        Log::Warning("Either topArea or bottomArea is null. Programmatically getting the required references.");
        SetAreaRectTransforms();
    }
    if (topArea) mTopAreaImage = topArea->sceneObject().FindComponent<Image>();
    if (bottomArea) mBottomAreaImage = bottomArea->sceneObject().FindComponent<Image>();
    if (!barsReady()) {
        Log::Error("SafeAreaManager on '" + sceneObject().name() +
                   "' needs a topArea and a bottomArea, each with an Image; the unsafe areas are not covered.");
        return;
    }
    SetAreaColors(topAreaColor, bottomAreaColor);
}

void SafeAreaManager::SetAreaRectTransforms() {
    std::vector<Image*> images;
    CollectImages(sceneObject(), images);
    if (images.size() != 2) {
        Log::Error("SafeAreaManager must have exactly two children with Image components attached.");
        return;
    }
    topArea = images[0]->rectTransform();
    bottomArea = images[1]->rectTransform();
}

Rect SafeAreaManager::GetSafeArea() const {
    Rect area = Screen::Of(engine()).safeArea();
    // The editor limits the margin to 0..100; a scene file may not.
    const float m = static_cast<float>(std::clamp(SafeAreaMargin, 0, 100));
    return {area.x, area.y + m, area.width, area.height - 2 * m};
}

void SafeAreaManager::OnStart() {
    mLastOrientation = Screen::Of(engine()).orientation();
    Refresh();
}

void SafeAreaManager::OnUpdate() { Refresh(); }

void SafeAreaManager::Refresh() {
    mSafeArea = GetSafeArea();
    if (!SameRect(mSafeArea, mLastSafeArea) || Screen::Of(engine()).orientation() != mLastOrientation) {
        ApplySafeArea();
        UpdateUnsafeArea();
    }
    if (ColorsChanged()) SetAreaColors(topAreaColor, bottomAreaColor);
}

void SafeAreaManager::ApplySafeArea() {
    const Rect s = mSafeArea;
    const float w = static_cast<float>(Screen::Of(engine()).width());
    const float h = static_cast<float>(Screen::Of(engine()).height());
    mLastSafeArea = s;
    mLastOrientation = Screen::Of(engine()).orientation();
    const bool landscape = IsLandscape(mLastOrientation);

    for (size_t i = 0; i < safeAreaRects.size(); ++i) {
        const SafeAreaRect& entry = safeAreaRects[i];
        RectTransform* rect = entry.rectTransform.get();
        if (!rect) {
            Log::Error("SafeAreaManager: the rectTransform of safeAreaRects[" + std::to_string(i) +
                       "] is missing or was destroyed; the entries after it are not laid out.");
            return;
        }
        Vector2 lowerLeftAnchor{0, entry.bottom ? s.y / h : 0.0f};
        Vector2 upperRightAnchor{1, entry.top ? (s.y + s.height) / h : 1.0f};
        // In landscape a side notch is left alone: constrained rectangles span the full width.
        if (!landscape) {
            lowerLeftAnchor.x = s.x / w;
            upperRightAnchor.x = (s.x + s.width) / w;
        }
        rect->SetLowerLeftAnchor(lowerLeftAnchor);
        rect->SetUpperRightAnchor(upperRightAnchor);
    }
}

void SafeAreaManager::UpdateUnsafeArea() {
    const float h = static_cast<float>(Screen::Of(engine()).height());
    SetUnsafeAreaSizes(mSafeArea.y / h, (mSafeArea.y + mSafeArea.height) / h);
    SetAreaColors(topAreaColor, bottomAreaColor);
}

void SafeAreaManager::SetUnsafeAreaSizes(float safeAreaAnchorMinY, float safeAreaAnchorMaxY) {
    if (!barsReady()) return;  // reported once by the creation step
    topArea->SetLowerLeftAnchor({0, safeAreaAnchorMaxY});
    topArea->SetUpperRightAnchor({1, 1});
    bottomArea->SetLowerLeftAnchor({0, 0});
    bottomArea->SetUpperRightAnchor({1, safeAreaAnchorMinY});
}

void SafeAreaManager::SetAreaColors(Color topColor, Color bottomColor) {
    topAreaColor = topColor;
    bottomAreaColor = bottomColor;
    if (Image* top = mTopAreaImage.get()) top->color = topColor;
    if (Image* bottom = mBottomAreaImage.get()) bottom->color = bottomColor;
}

void SafeAreaManager::SetAreasEnabled(bool topAreaEnabled, bool bottomAreaEnabled) {
    if (Image* top = mTopAreaImage.get()) top->SetEnabled(topAreaEnabled);
    if (Image* bottom = mBottomAreaImage.get()) bottom->SetEnabled(bottomAreaEnabled);
}

bool SafeAreaManager::ColorsChanged() const {
    const Image* top = mTopAreaImage.get();
    const Image* bottom = mBottomAreaImage.get();
    return (top && !SameColor(topAreaColor, top->color)) || (bottom && !SameColor(bottomAreaColor, bottom->color));
}

void SafeAreaManager::AddSafeAreaRect(RectTransform* rect, bool applyTopConstraint, bool applyBottomConstraint) {
    safeAreaRects.push_back({Ref<RectTransform>(rect), applyTopConstraint, applyBottomConstraint});
    ApplySafeArea();
    // ApplySafeArea marks the current safe area as applied; size the bars too, or a call
    // before the start step would leave them unsized until the safe area next changes.
    UpdateUnsafeArea();
}
