#pragma once
// Canvas: the root of a UI tree; graphics under it are drawn and take pointer
// hits. A root canvas drawn over the screen or through a camera places its own
// rectangle to cover the screen (an overlay's world units are screen pixels).

#include <vector>

#include "zelto/Component.h"
#include "zelto/Math.h"
#include "zelto/Object.h"

namespace zelto {

class Camera;
class RectTransform;

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

class Canvas : public Behaviour {
public:
    ~Canvas() override;

    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    Ref<Camera> worldCamera;
    int sortingOrder = 0;
    bool overrideSorting = false;  // a nested canvas with its own sorting order
    float planeDistance = 100.0f;
    float scaleFactor = 1.0f;
    float referencePixelsPerUnit = 100.0f;

    // The outermost enabled canvas above (or this one).
    Canvas* rootCanvas();
    bool isRootCanvas();
    // The order that ranks this canvas's graphics against other canvases'.
    int renderOrder();
    // The camera that draws this canvas: none for an overlay; for a world canvas
    // its event camera (worldCamera, else the main camera).
    Camera* camera();
    // The camera whose rays hit this canvas's graphics: the same, by the canvas's root.
    Camera* eventCamera();

    // Places a root screen canvas over the screen; nested and world canvases are left alone.
    void UpdateRootRect();
    // Places every enabled root canvas, as the engine does before drawing and ray casts.
    static void ForceUpdateCanvases();

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnLateUpdate() override { UpdateRootRect(); }

    // Enabled canvases, in the order they were enabled.
    static const std::vector<Canvas*>& All();
};

}  // namespace zelto
