/*
 * Moves, resizes and tilts UI windows from pointer input. The two handles act on their parent:
 * OnCreate finds it, OnPress records the pointer and the window's state, and OnDragMove works out
 * the new state from that record, so a drag needs its press first. The tilt needs no events: it
 * reads the pointer every frame and eases towards it from the rotation found in OnStart.
 */
#include "uidemos/WindowHandles.h"

#include <algorithm>

#include "zelto/Engine.h"
#include "zelto/Input.h"
#include "zelto/Screen.h"
#include "zelto/TypeRegistry.h"
#include "zelto/ui/ScreenRects.h"

ZELTO_COMPONENT(DragPanel, "DragPanel") {}

ZELTO_COMPONENT(ResizePanel, "ResizePanel") {
    t.Field("minSize", &ResizePanel::minSize);
    t.Field("maxSize", &ResizePanel::maxSize);
}

ZELTO_COMPONENT(TiltWindow, "TiltWindow") { t.Field("range", &TiltWindow::range); }

namespace {
// Null for a null transform as well as for one that is not a RectTransform, so callers can pass a
// parent() unchecked.
zelto::RectTransform* AsRect(zelto::Transform* t) { return dynamic_cast<zelto::RectTransform*>(t); }
}  // namespace

// ---------------------------------------------------------------------------
// DragPanel
// ---------------------------------------------------------------------------

void DragPanel::OnCreate() {
    zelto::RectTransform* panel = AsRect(transform().parent());
    panelRectTransform = zelto::Ref<zelto::RectTransform>(panel);
    // The window is the handle's parent and the container its grandparent; if either is missing or
    // not a RectTransform, the handle does nothing.
    parentRectTransform = zelto::Ref<zelto::RectTransform>(panel ? AsRect(panel->parent()) : nullptr);
}

void DragPanel::OnPress(zelto::PointerState& data) {
    zelto::RectTransform* panel = panelRectTransform.get();
    zelto::RectTransform* parent = parentRectTransform.get();
    if (!panel || !parent) return;
    originalPanelLocalPosition = panel->localPosition;
    // Measured in the container, which stays still while the window moves; in the window's own
    // space the reference would move with the drag.
    zelto::ScreenRects::ScreenToRectLocal(*parent, data.position, data.pressCamera(), originalLocalPointerPosition);
}

void DragPanel::OnDragMove(zelto::PointerState& data) {
    zelto::RectTransform* panel = panelRectTransform.get();
    zelto::RectTransform* parent = parentRectTransform.get();
    if (!panel || !parent) return;
    zelto::Vector2 local;
    if (zelto::ScreenRects::ScreenToRectLocal(*parent, data.position, data.pressCamera(), local)) {
        const zelto::Vector2 offset = local - originalLocalPointerPosition;
        // Always counted from the press, not from the last move, so a window held at the edge by
        // the clamp meets the pointer again when it comes back.
        panel->localPosition = originalPanelLocalPosition + zelto::Vector3{offset.x, offset.y, 0};
    }
    ClampToWindow();
}

void DragPanel::ClampToWindow() {
    zelto::RectTransform* panel = panelRectTransform.get();
    zelto::RectTransform* parent = parentRectTransform.get();
    zelto::Vector3 pos = panel->localPosition;
    const zelto::Rect inner = panel->rect(), outer = parent->rect();
    // The limits for localPosition: a window spanning -100 to 100 in a container spanning -400 to
    // 400 may move between -300 and 300.
    const zelto::Vector2 min = outer.min() - inner.min();
    const zelto::Vector2 max = outer.max() - inner.max();
    // std::clamp needs min <= max: a window wider than its container keeps its left edge in.
    pos.x = std::max(min.x, std::min(pos.x, max.x));
    // The lower limit wins here too: a height of 600 in 400, both centred, gives min 100 and max
    // -100, and so 100.
    pos.y = std::max(min.y, std::min(pos.y, max.y));
    panel->localPosition = pos;
}

// ---------------------------------------------------------------------------
// ResizePanel
// ---------------------------------------------------------------------------

void ResizePanel::OnCreate() { panelRectTransform = zelto::Ref<zelto::RectTransform>(AsRect(transform().parent())); }

void ResizePanel::OnPress(zelto::PointerState& data) {
    zelto::RectTransform* panel = panelRectTransform.get();
    if (!panel) return;
    originalSizeDelta = panel->extraSize();
    zelto::ScreenRects::ScreenToRectLocal(*panel, data.position, data.pressCamera(), originalLocalPointerPosition);
}

void ResizePanel::OnDragMove(zelto::PointerState& data) {
    zelto::RectTransform* panel = panelRectTransform.get();
    if (!panel) return;
    zelto::Vector2 local;
    if (!zelto::ScreenRects::ScreenToRectLocal(*panel, data.position, data.pressCamera(), local)) return;
    const zelto::Vector2 offset = local - originalLocalPointerPosition;
    // Dragging down lowers y but should enlarge the window, hence the minus: an offset of (20,
    // -30) adds 20 to the width and 30 to the height.
    zelto::Vector2 size{originalSizeDelta.x + offset.x, originalSizeDelta.y - offset.y};
    // std::clamp is undefined when its low bound exceeds the high one, so a maxSize below minSize
    // is raised to it: 100 and 50 give a fixed 100.
    size.x = std::clamp(size.x, minSize.x, std::max(minSize.x, maxSize.x));
    size.y = std::clamp(size.y, minSize.y, std::max(minSize.y, maxSize.y));
    panel->SetExtraSize(size);
}

// ---------------------------------------------------------------------------
// TiltWindow
// ---------------------------------------------------------------------------

void TiltWindow::OnStart() {
    mTrans = zelto::Ref<zelto::Transform>(&transform());
    mStart = transform().localRotation;
}

void TiltWindow::OnUpdate() {
    zelto::Transform* trans = mTrans.get();
    if (!trans) return;
    const zelto::Vector3 p = zelto::Input::Of(engine()).pointerPosition();
    const zelto::Screen& screen = zelto::Screen::Of(engine());
    const zelto::Vector2 half{screen.width() * 0.5f, screen.height() * 0.5f};
    // Guards the divisions below against a screen without area.
    if (half.x <= 0 || half.y <= 0) return;
    // Maps the screen to -1..1 around its centre: x 1440 on a width of 1920 gives (1440 - 960) /
    // 960 = 0.5. A pointer outside the screen counts as at its edge.
    const zelto::Vector2 target{std::clamp((p.x - half.x) / half.x, -1.0f, 1.0f),
                                std::clamp((p.y - half.y) / half.y, -1.0f, 1.0f)};
    // A frame of 0.02 s covers a tenth of the remaining way. Frames over 0.2 s are capped at the
    // whole way, so the tilt cannot overshoot.
    const float t = std::clamp(engine().time().frameTime() * 5.0f, 0.0f, 1.0f);
    mRot = mRot + (target - mRot) * t;
    // Built on mStart each frame, so tilts do not pile up. With the default range the right edge
    // turns the window 5 degrees about y.
    trans->localRotation = mStart * zelto::Quaternion::Euler(-mRot.y * range.y, mRot.x * range.x, 0.0f);
}
