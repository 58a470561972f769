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

enum class DrawMode { ScreenOverlay, ThroughCamera, InWorld };

class Canvas : public SwitchableComponent {
public:
    DrawMode drawMode = DrawMode::ScreenOverlay;
    Ref<Camera> drawCamera;
    int stackOrder = 0;
    bool ownStackOrder = false;  // a nested canvas with its own stack order
    float cameraDistance = 100.0f;
    float uiScale = 1.0f;
    float basePixelsPerUnit = 100.0f;

    // The outermost enabled canvas above (or this one).
    Canvas* outermostCanvas();
    bool isOutermostCanvas();
    // The order that ranks this canvas's graphics against other canvases'.
    int renderOrder();
    // The camera that draws this canvas: none for an overlay; for a world canvas
    // its event camera (drawCamera, else the main camera).
    Camera* camera();
    // The camera whose rays hit this canvas's graphics: the same, by the canvas's root.
    Camera* castCamera();

    // Places a root screen canvas over the screen; nested and world canvases are left alone.
    void UpdateRootRect();
    // Places every enabled root canvas of the engine now, for code that reads rectangles before the late step.
    static void PlaceAllCanvases(Engine& engine);

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnLateUpdate() override { UpdateRootRect(); }

    // The engine's enabled canvases, in the order they were enabled.
    static const std::vector<Canvas*>& All(Engine& engine);
};

}  // namespace zelto
