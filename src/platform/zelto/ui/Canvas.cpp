/*
 * Places outermost canvases to fit the screen or a camera's view, and answers which canvas, camera
 * and draw order apply to nested ones. Enabled canvases are kept in a list per engine;
 * PlaceAllCanvases goes through it and UpdateRootRect does the placing. Nested canvases take their
 * camera from the outermost enabled canvas above them, and their order too unless they set their
 * own. Each canvas is also recorded in UiNodes under its scene object until it is destroyed.
 */
#include "zelto/ui/Canvas.h"

#include "zelto/EnabledList.h"
#include "zelto/SceneObject.h"
#include "zelto/Screen.h"
#include "zelto/TypeRegistry.h"
#include "zelto/render/Camera.h"
#include "zelto/ui/RectTransform.h"
#include "zelto/ui/UiNodes.h"

namespace zelto {

const std::vector<Canvas*>& Canvas::All(Engine& engine) { return EnabledList<Canvas>::Of(engine).items(); }

void Canvas::OnCreate() { UiNodes::Of(engine()).At(sceneObject()).canvas = this; }

void Canvas::OnEnable() {
    UiNodes::Of(engine()).At(sceneObject()).canvas = this;
    EnabledList<Canvas>::Of(engine()).Add(this);
    // Placed at once, so the rectangle fits without waiting for the next PlaceAllCanvases.
    UpdateRootRect();
}

void Canvas::OnDisable() { EnabledList<Canvas>::Of(engine()).Remove(this); }

void Canvas::OnDestroy() { UiNodes::Of(engine()).Forget(sceneObject(), this); }

Canvas* Canvas::outermostCanvas() {
    Canvas* root = this;
    // The walk goes on to the top and keeps the last match, so the farthest enabled canvas wins;
    // disabled ones in between are passed over.
    for (Transform* t = transform().parent(); t; t = t->parent())
        if (auto* c = t->sceneObject().FindComponent<Canvas>(); c && c->enabled()) root = c;
    return root;
}

bool Canvas::isOutermostCanvas() {
    for (Transform* t = transform().parent(); t; t = t->parent())
        if (auto* c = t->sceneObject().FindComponent<Canvas>(); c && c->enabled()) return false;
    return true;
}

int Canvas::renderOrder() {
    if (ownStackOrder || isOutermostCanvas()) return stackOrder;
    // Takes the outermost order directly, even if a canvas in between has an order of its own.
    return outermostCanvas()->stackOrder;
}

Camera* Canvas::camera() {
    Canvas* root = outermostCanvas();
    switch (root->drawMode) {
        case DrawMode::ScreenOverlay: return nullptr;
        case DrawMode::ThroughCamera: return root->drawCamera.get();
        // Unlike ThroughCamera, which returns null without a camera, this mode falls back to the
        // engine's main camera.
        case DrawMode::InWorld: return root->drawCamera ? root->drawCamera.get() : Camera::main(engine());
    }
    return nullptr;
}

Camera* Canvas::castCamera() { return camera(); }

void Canvas::UpdateRootRect() {
    // Nested canvases and those in the world keep the placement they were given.
    if (!isOutermostCanvas() || drawMode == DrawMode::InWorld) return;
    auto* rt = dynamic_cast<RectTransform*>(&transform());
    if (!rt) return;
    float sf = uiScale > 0 ? uiScale : 1.0f;
    Vector2 screen{float(Screen::Of(engine()).width()), float(Screen::Of(engine()).height())};
    // A 1920 x 1080 screen with uiScale 2 gives a 960 x 540 rectangle scaled by 2 and centred at
    // (960, 540).
    Vector2 size = screen / sf;
    // ThroughCamera without a camera leaves this null and is placed like an overlay.
    Camera* cam = drawMode == DrawMode::ThroughCamera ? drawCamera.get() : nullptr;
    Vector3 position{screen.x * 0.5f, screen.y * 0.5f, 0};
    Quaternion rotation = Quaternion::identity();
    float scale = sf;
    if (cam) {
        // Fill the camera's view at the plane distance.
        float d = cameraDistance;
        float worldHeight = cam->orthographic ? 2.0f * cam->orthoHalfHeight
                                              : 2.0f * d * math::Tan(cam->fieldOfView * 0.5f * math::DEG_TO_RAD);
        // Scale is fitted by height: an orthographic half height of 5 shows 10 units, so a
        // rectangle 540 high gets 10 / 540, about 0.0185. A larger uiScale shrinks the rectangle
        // and raises this scale, so the canvas still fills the same height.
        scale = size.y > 0 ? worldHeight / size.y : 1.0f;
        position = cam->transform().position() + cam->transform().forward() * d;
        rotation = cam->transform().rotation();
    }
    // Only touch what changed: resizing re-places the whole tree.
    bool resize = !(rt->mLowerLeftAnchor.x == 0 && rt->mLowerLeftAnchor.y == 0 && rt->mUpperRightAnchor.x == 0 && rt->mUpperRightAnchor.y == 0) ||
                  rt->mExtraSize.x != size.x || rt->mExtraSize.y != size.y || rt->mPivot.x != 0.5f ||
                  rt->mPivot.y != 0.5f;
    if (resize) {
        rt->mLowerLeftAnchor = rt->mUpperRightAnchor = Vector2::zero();
        rt->mPivot = {0.5f, 0.5f};
        rt->mExtraSize = size;
        // All layout fields are written first, so one refresh covers the whole change.
        rt->RefreshLayout();
    }
    Vector3 s{scale, scale, scale};
    if (!(rt->localScale == s)) rt->localScale = s;
    // Position and rotation are world values, so under a parent they go through the world setters;
    // without one, local and world are the same and the local fields are used.
    if (rt->parent()) {
        if (!(rt->position() == position)) rt->SetPosition(position);
        if (!(rt->rotation() == rotation)) rt->SetRotation(rotation);
    } else {
        if (!(rt->localPosition == position)) rt->localPosition = position;
        if (!(rt->localRotation == rotation)) rt->localRotation = rotation;
    }
}

void Canvas::PlaceAllCanvases(Engine& engine) {
    // Call this after the screen size, a camera or uiScale changes, since the results in
    // UpdateRootRect are computed from their values at the time of the call.
    for (Canvas* c : All(engine))
        if (c->activeAndEnabled()) c->UpdateRootRect();
}

ZELTO_ENUM(DrawMode, "DrawMode",
           {{"ScreenOverlay", DrawMode::ScreenOverlay},
            {"ThroughCamera", DrawMode::ThroughCamera},
            {"InWorld", DrawMode::InWorld}});

ZELTO_COMPONENT(Canvas, "Canvas") {
    t.Field("drawMode", &Canvas::drawMode);
    t.Field("drawCamera", &Canvas::drawCamera);
    t.Field("stackOrder", &Canvas::stackOrder);
    t.Field("ownStackOrder", &Canvas::ownStackOrder);
    t.Field("cameraDistance", &Canvas::cameraDistance);
    t.Field("uiScale", &Canvas::uiScale);
    t.Field("basePixelsPerUnit", &Canvas::basePixelsPerUnit);
    t.Operation("SetEnabled", &Canvas::SetEnabled);
}

}  // namespace zelto
