#pragma once
// What the event system hands to handlers: ray-cast results and pointer data.

#include <vector>

#include "zelto/GameObject.h"
#include "zelto/Math.h"
#include "zelto/Object.h"

namespace zelto {

class Camera;
class Canvas;
class EventSystem;
class Graphic;

struct RaycastResult {
    Ref<GameObject> gameObject;
    Ref<Graphic> graphic;
    Ref<Canvas> canvas;       // the canvas whose ray cast found it
    Camera* eventCamera = nullptr;  // valid in the frame of the cast
    float distance = 0;
    Vector3 worldPosition;
    Vector3 worldNormal;
    Vector2 screenPosition;
    int sortingOrder = 0;  // the canvas's render order
    int depth = 0;         // drawing order inside the canvases (higher is in front)
    int canvasRank = 0;    // enable order of its root canvas: the newest is on top when all else ties

    bool isValid() const { return gameObject.get() != nullptr; }
    void Clear() { *this = RaycastResult{}; }
};

class BaseEventData {
public:
    explicit BaseEventData(EventSystem* system = nullptr) : mSystem(system) {}
    virtual ~BaseEventData() = default;
    EventSystem* eventSystem() const { return mSystem; }
    // A handler may mark the event used.
    void Use() { mUsed = true; }
    void Reset() { mUsed = false; }
    bool used() const { return mUsed; }
    GameObject* selectedObject() const;

private:
    EventSystem* mSystem;
    bool mUsed = false;
};

class PointerEventData : public BaseEventData {
public:
    enum class InputButton { Left = 0, Right = 1, Middle = 2 };
    using BaseEventData::BaseEventData;

    int pointerId = 0;  // the finger id; -1 for the mouse's left button
    Vector2 position;
    Vector2 delta;
    Vector2 pressPosition;
    InputButton button = InputButton::Left;
    int clickCount = 0;
    double clickTime = -1e9;
    bool eligibleForClick = false;
    bool dragging = false;
    bool useDragThreshold = true;
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;

    GameObject* pointerEnter() const { return mEnter.get(); }
    GameObject* pointerPress() const { return mPress.get(); }
    GameObject* rawPointerPress() const { return mRawPress.get(); }
    GameObject* pointerDrag() const { return mDrag.get(); }
    void SetPointerEnter(GameObject* go) { mEnter = go; }
    // The previous press target is kept for counting multi-clicks.
    void SetPointerPress(GameObject* go) {
        if (mPress.get() == go) return;
        mLastPress = mPress;
        mPress = go;
    }
    GameObject* lastPress() const { return mLastPress.get(); }
    void SetRawPointerPress(GameObject* go) { mRawPress = go; }
    void SetPointerDrag(GameObject* go) { mDrag = go; }
    // Objects the pointer is inside, from the entered one up to its ancestors.
    std::vector<Ref<GameObject>> hovered;

    Camera* enterEventCamera() const { return pointerCurrentRaycast.eventCamera; }
    Camera* pressEventCamera() const { return pointerPressRaycast.eventCamera; }
    bool IsPointerMoving() const { return delta.sqrMagnitude() > 0.0f; }

private:
    Ref<GameObject> mEnter, mPress, mLastPress, mRawPress, mDrag;
};

}  // namespace zelto
