#pragma once
// Window widgets: a handle that drags its window inside the window's
// container (DragPanel), a corner handle that resizes its window within
// limits (ResizePanel), and a window that tilts a little towards the pointer
// (TiltWindow).
//
// A resize drag whose point misses the window's plane is ignored: its
// conversion gives no point, and taking it would make the window jump.

#include "zelto/Component.h"
#include "zelto/Math.h"
#include "zelto/Object.h"
#include "zelto/ui/EventHandlers.h"
#include "zelto/ui/RectTransform.h"

class DragPanel : public zelto::SwitchableComponent, public zelto::PressReceiver, public zelto::DragMoveReceiver {
public:
    void OnCreate() override;
    void OnPress(zelto::PointerState& data) override;
    void OnDragMove(zelto::PointerState& data) override;

private:
    void ClampToWindow();

    zelto::Vector2 originalLocalPointerPosition = zelto::Vector2::zero();
    zelto::Vector3 originalPanelLocalPosition = zelto::Vector3::zero();
    zelto::Ref<zelto::RectTransform> panelRectTransform;
    zelto::Ref<zelto::RectTransform> parentRectTransform;
};

class ResizePanel : public zelto::SwitchableComponent, public zelto::PressReceiver, public zelto::DragMoveReceiver {
public:
    zelto::Vector2 minSize{100, 100};
    zelto::Vector2 maxSize{400, 400};

    void OnCreate() override;
    void OnPress(zelto::PointerState& data) override;
    void OnDragMove(zelto::PointerState& data) override;

private:
    zelto::Ref<zelto::RectTransform> panelRectTransform;
    zelto::Vector2 originalLocalPointerPosition = zelto::Vector2::zero();
    zelto::Vector2 originalSizeDelta = zelto::Vector2::zero();
};

class TiltWindow : public zelto::SwitchableComponent {
public:
    zelto::Vector2 range{5, 3};

    void OnStart() override;
    void OnUpdate() override;

private:
    zelto::Ref<zelto::Transform> mTrans;
    zelto::Quaternion mStart = zelto::Quaternion::identity();
    zelto::Vector2 mRot = zelto::Vector2::zero();
};
