#pragma once
// What the event system hands to receivers: UI hits and pointer state.

#include <vector>

#include "zelto/SceneObject.h"
#include "zelto/Math.h"
#include "zelto/Object.h"

namespace zelto {

class Camera;
class Canvas;
class EventSystem;
class Graphic;

struct UiHit {
    Ref<SceneObject> sceneObject;
    Ref<Graphic> graphic;
    Ref<Canvas> canvas;       // the canvas whose ray cast found it
    Camera* castCamera = nullptr;  // valid in the frame of the cast
    float distance = 0;
    Vector3 worldPosition;
    Vector3 worldNormal;
    Vector2 screenPosition;
    int stackOrder = 0;  // the canvas's render order
    int depth = 0;         // drawing order inside the canvases (higher is in front)
    int canvasRank = 0;    // enable order of its root canvas: the newest is on top when all else ties

    void Clear() { *this = UiHit{}; }
};

class UiEventInfo {
public:
    explicit UiEventInfo(EventSystem* system = nullptr) : mSystem(system) {}
    virtual ~UiEventInfo() = default;
    EventSystem* eventSystem() const { return mSystem; }
    // A handler may mark the event used.
    void Use() { mUsed = true; }
    void Reset() { mUsed = false; }
    bool used() const { return mUsed; }
    SceneObject* selection() const;

private:
    EventSystem* mSystem;
    bool mUsed = false;
};

class PointerState : public UiEventInfo {
public:
    enum class ButtonSide { Left = 0, Right = 1, Middle = 2 };
    using UiEventInfo::UiEventInfo;

    int pointerKey = 0;  // the finger id; -1 for the mouse's left button
    Vector2 position;
    Vector2 delta;
    Vector2 pressPoint;
    ButtonSide button = ButtonSide::Left;
    int clickStreak = 0;
    double lastClickTime = -1e9;
    bool clickPending = false;
    bool dragging = false;
    bool needsDragDistance = true;
    UiHit currentHit;
    UiHit pressHit;

    SceneObject* hoverObject() const { return mHover.get(); }
    SceneObject* pressTarget() const { return mPressTarget.get(); }
    SceneObject* pressOrigin() const { return mPressOrigin.get(); }
    SceneObject* dragTarget() const { return mDragTarget.get(); }
    void SetHoverObject(SceneObject* go) { mHover = go; }
    // The previous press target is kept for counting multi-clicks.
    void SetPressTarget(SceneObject* go) {
        if (mPressTarget.get() == go) return;
        mLastPressTarget = mPressTarget;
        mPressTarget = go;
    }
    SceneObject* lastPressTarget() const { return mLastPressTarget.get(); }
    void SetPressOrigin(SceneObject* go) { mPressOrigin = go; }
    void SetDragTarget(SceneObject* go) { mDragTarget = go; }
    // Objects the pointer is inside, from the entered one up to its ancestors.
    std::vector<Ref<SceneObject>> hoverChain;

    Camera* hoverCamera() const { return currentHit.castCamera; }
    Camera* pressCamera() const { return pressHit.castCamera; }
    bool IsMoving() const { return delta.lengthSquared() > 0.0f; }

private:
    Ref<SceneObject> mHover, mPressTarget, mLastPressTarget, mPressOrigin, mDragTarget;
};

}  // namespace zelto
