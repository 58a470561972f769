#include "zelto/ui/Canvas.h"

#include <algorithm>

#include "zelto/GameObject.h"
#include "zelto/Screen.h"
#include "zelto/TypeRegistry.h"
#include "zelto/render/Camera.h"
#include "zelto/ui/RectTransform.h"
#include "zelto/ui/UiNodes.h"

namespace zelto {

namespace {
std::vector<Canvas*>& Enabled() {
    static std::vector<Canvas*> canvases;
    return canvases;
}
}  // namespace

// Node entries are keyed by object handle, so a stale one never matches a live object.
Canvas::~Canvas() { std::erase(Enabled(), this); }

const std::vector<Canvas*>& Canvas::All() { return Enabled(); }

void Canvas::OnCreate() { UiNodes::At(gameObject()).canvas = this; }

void Canvas::OnEnable() {
    UiNodes::At(gameObject()).canvas = this;
    auto& e = Enabled();
    if (std::find(e.begin(), e.end(), this) == e.end()) e.push_back(this);
    UpdateRootRect();
}

void Canvas::OnDisable() { std::erase(Enabled(), this); }

void Canvas::OnDestroy() { UiNodes::Forget(gameObject(), this); }

Canvas* Canvas::rootCanvas() {
    Canvas* root = this;
    for (Transform* t = transform().parent(); t; t = t->parent())
        if (auto* c = t->gameObject().GetComponent<Canvas>(); c && c->enabled()) root = c;
    return root;
}

bool Canvas::isRootCanvas() {
    for (Transform* t = transform().parent(); t; t = t->parent())
        if (auto* c = t->gameObject().GetComponent<Canvas>(); c && c->enabled()) return false;
    return true;
}

int Canvas::renderOrder() {
    if (overrideSorting || isRootCanvas()) return sortingOrder;
    return rootCanvas()->sortingOrder;
}

Camera* Canvas::camera() {
    Canvas* root = rootCanvas();
    switch (root->renderMode) {
        case RenderMode::ScreenSpaceOverlay: return nullptr;
        case RenderMode::ScreenSpaceCamera: return root->worldCamera.get();
        case RenderMode::WorldSpace: return root->worldCamera ? root->worldCamera.get() : Camera::main();
    }
    return nullptr;
}

Camera* Canvas::eventCamera() { return camera(); }

void Canvas::UpdateRootRect() {
    if (!isRootCanvas() || renderMode == RenderMode::WorldSpace) return;
    auto* rt = dynamic_cast<RectTransform*>(&transform());
    if (!rt) return;
    float sf = scaleFactor > 0 ? scaleFactor : 1.0f;
    Vector2 screen{float(Screen::width()), float(Screen::height())};
    Vector2 size = screen / sf;
    Camera* cam = renderMode == RenderMode::ScreenSpaceCamera ? worldCamera.get() : nullptr;
    Vector3 position{screen.x * 0.5f, screen.y * 0.5f, 0};
    Quaternion rotation = Quaternion::identity();
    float scale = sf;
    if (cam) {
        // Fill the camera's view at the plane distance.
        float d = planeDistance;
        float worldHeight = cam->orthographic ? 2.0f * cam->orthographicSize
                                              : 2.0f * d * Mathf::Tan(cam->fieldOfView * 0.5f * Mathf::Deg2Rad);
        scale = size.y > 0 ? worldHeight / size.y : 1.0f;
        position = cam->transform().position() + cam->transform().forward() * d;
        rotation = cam->transform().rotation();
    }
    // Only touch what changed: resizing re-places the whole tree.
    bool resize = !(rt->mAnchorMin.x == 0 && rt->mAnchorMin.y == 0 && rt->mAnchorMax.x == 0 && rt->mAnchorMax.y == 0) ||
                  rt->mSizeDelta.x != size.x || rt->mSizeDelta.y != size.y || rt->mPivot.x != 0.5f ||
                  rt->mPivot.y != 0.5f;
    if (resize) {
        rt->mAnchorMin = rt->mAnchorMax = Vector2::zero();
        rt->mPivot = {0.5f, 0.5f};
        rt->mSizeDelta = size;
        rt->RefreshLayout();
    }
    Vector3 s{scale, scale, scale};
    if (!(rt->localScale == s)) rt->localScale = s;
    if (rt->parent()) {
        if (!(rt->position() == position)) rt->SetPosition(position);
        if (!(rt->rotation() == rotation)) rt->SetRotation(rotation);
    } else {
        if (!(rt->localPosition == position)) rt->localPosition = position;
        if (!(rt->localRotation == rotation)) rt->localRotation = rotation;
    }
}

void Canvas::ForceUpdateCanvases() {
    for (Canvas* c : Enabled())
        if (c->isActiveAndEnabled()) c->UpdateRootRect();
}

ZELTO_ENUM(RenderMode, "RenderMode",
           {{"ScreenSpaceOverlay", RenderMode::ScreenSpaceOverlay},
            {"ScreenSpaceCamera", RenderMode::ScreenSpaceCamera},
            {"WorldSpace", RenderMode::WorldSpace}});

ZELTO_COMPONENT(Canvas, "Canvas") {
    t.Field("renderMode", &Canvas::renderMode);
    t.Field("worldCamera", &Canvas::worldCamera);
    t.Field("sortingOrder", &Canvas::sortingOrder);
    t.Field("overrideSorting", &Canvas::overrideSorting);
    t.Field("planeDistance", &Canvas::planeDistance);
    t.Field("scaleFactor", &Canvas::scaleFactor);
    t.Field("referencePixelsPerUnit", &Canvas::referencePixelsPerUnit);
    t.Operation("SetEnabled", &Canvas::SetEnabled);
}

}  // namespace zelto
