#include "zelto/ui/UiWalker.h"

#include <algorithm>
#include <typeinfo>

#include "zelto/physics/Ray.h"
#include "zelto/render/Camera.h"
#include "zelto/ui/Canvas.h"
#include "zelto/ui/CanvasGroup.h"
#include "zelto/ui/Graphic.h"
#include "zelto/ui/RectTransform.h"
#include "zelto/ui/UiNodes.h"

namespace zelto {

namespace {

struct CastState {
    const UiNodes& nodes;
    Vector2 screen;
    Ray ray;
    Camera* camera;
    Canvas* outermostCanvas;
    int depth;
    std::vector<UiHit>* out;
};

// An affine transform: three basis columns and a translation. Cheaper than a
// full 4 x 4 product, and UI transforms are mostly unrotated and unscaled.
struct Affine {
    Vector3 c0{1, 0, 0}, c1{0, 1, 0}, c2{0, 0, 1}, t{0, 0, 0};

    static Affine From(const Matrix4& m) {
        return {{m.m[0], m.m[1], m.m[2]}, {m.m[4], m.m[5], m.m[6]}, {m.m[8], m.m[9], m.m[10]}, {m.m[12], m.m[13], m.m[14]}};
    }
    Vector3 Apply(Vector3 v) const { return c0 * v.x + c1 * v.y + c2 * v.z; }
    // This transform followed by a child's local position, rotation and scale.
    Affine Child(const Transform& tr) const {
        Affine r;
        r.t = Apply(tr.localPosition) + t;
        const Quaternion& q = tr.localRotation;
        const Vector3& s = tr.localScale;
        if (q.x == 0 && q.y == 0 && q.z == 0) {
            r.c0 = c0 * s.x;
            r.c1 = c1 * s.y;
            r.c2 = c2 * s.z;
        } else {
            r.c0 = Apply(q * Vector3{s.x, 0, 0});
            r.c1 = Apply(q * Vector3{0, s.y, 0});
            r.c2 = Apply(q * Vector3{0, 0, s.z});
        }
        return r;
    }
};

const RectTransform* AsRect(const Transform& t) {
    // A type check first: dynamic casts on every node are a large part of a cast.
    if (typeid(t) == typeid(RectTransform)) return static_cast<const RectTransform*>(&t);
    if (typeid(t) == typeid(Transform)) return nullptr;
    return dynamic_cast<const RectTransform*>(&t);
}

void Visit(Transform& t, const Affine& parentWorld, Vector2 parentSize, bool blocks, int order, CastState& s) {
    SceneObject& go = t.sceneObject();
    if (!go.activeInTree()) return;
    const UiNode* node = s.nodes.Find(go);
    if (node && node->canvas) {
        Canvas* c = node->canvas;
        if (!c->enabled()) return;  // a disabled canvas draws nothing below it
        if (c->ownStackOrder && c != s.outermostCanvas) {
            order = c->stackOrder;
            blocks = true;  // an own-sorting canvas starts its own group chain
        }
    }
    if (node && node->group) blocks = node->group->ignoresOuterGroups ? node->group->blocksInput
                                                                      : blocks && node->group->blocksInput;

    Affine world = parentWorld.Child(t);
    Vector2 size = parentSize;
    Rect r{0, 0, 0, 0};
    if (const RectTransform* rt = AsRect(t)) {
        size = {parentSize.x * (rt->mUpperRightAnchor.x - rt->mLowerLeftAnchor.x) + rt->mExtraSize.x,
                parentSize.y * (rt->mUpperRightAnchor.y - rt->mLowerLeftAnchor.y) + rt->mExtraSize.y};
        r = {-rt->mPivot.x * size.x, -rt->mPivot.y * size.y, size.x, size.y};
    } else {
        size = {0, 0};
    }

    if (node && node->graphic) {
        Graphic* g = node->graphic;
        int depth = s.depth++;
        if (g->takesHits && blocks) {
            // Solve u*c0 + v*c1 - t*d = o - c3 for the point of the rectangle's plane on the ray.
            const Vector3 &c0 = world.c0, &c1 = world.c1, &c3 = world.t;
            Vector3 nd = -s.ray.direction;
            Vector3 b = s.ray.origin - c3;
            Vector3 c1xnd = Vector3::Cross(c1, nd);
            float det = Vector3::Dot(c0, c1xnd);
            if (math::Abs(det) > 1e-12f) {
                float inv = 1.0f / det;
                float u = Vector3::Dot(b, c1xnd) * inv;
                float v = Vector3::Dot(c0, Vector3::Cross(b, nd)) * inv;
                float dist = Vector3::Dot(c0, Vector3::Cross(c1, b)) * inv;
                if (dist >= 0 && r.Contains({u, v})) {
                    UiHit hit;
                    hit.sceneObject = &go;
                    hit.graphic = g;
                    hit.canvas = s.outermostCanvas;
                    hit.castCamera = s.camera;
                    hit.distance = s.camera ? dist : 0.0f;
                    hit.worldPosition = s.ray.PointAt(dist);
                    hit.worldNormal = -Vector3::Cross(c0, c1).normalized();
                    hit.screenPosition = s.screen;
                    hit.stackOrder = order;
                    hit.depth = depth;
                    s.out->push_back(hit);
                }
            }
        }
    }
    for (int i = 0; i < t.childCount(); ++i) Visit(*t.GetChild(i), world, size, blocks, order, s);
}

}  // namespace

void UiWalker::Raycast(Engine& engine, Vector2 screenPoint, std::vector<UiHit>& results) {
    size_t first = results.size();
    const UiNodes& nodes = UiNodes::Of(engine);
    const auto& canvases = Canvas::All(engine);
    for (size_t rank = 0; rank < canvases.size(); ++rank) {
        Canvas* c = canvases[rank];
        if (!c->activeAndEnabled() || !c->isOutermostCanvas()) continue;
        const size_t castFrom = results.size();
        c->UpdateRootRect();
        Camera* cam = c->castCamera();
        CastState s{nodes, screenPoint, {}, cam, c, 0, &results};
        // An overlay's world units are pixels: cast from in front of the screen.
        s.ray = cam ? cam->RayThroughScreen(screenPoint) : Ray({screenPoint.x, screenPoint.y, -100.0f}, Vector3::forward());
        Transform& t = c->transform();
        Affine parentWorld = t.parent() ? Affine::From(t.parent()->toWorldMatrix()) : Affine{};
        Visit(t, parentWorld, Vector2::zero(), true, c->stackOrder, s);
        for (size_t i = castFrom; i < results.size(); ++i) results[i].canvasRank = static_cast<int>(rank);
    }
    std::sort(results.begin() + first, results.end(), [](const UiHit& a, const UiHit& b) {
        bool ao = a.castCamera == nullptr, bo = b.castCamera == nullptr;
        if (ao != bo) return ao;  // overlays are in front of everything a camera draws
        if (a.castCamera && b.castCamera && a.castCamera != b.castCamera && a.castCamera->depth != b.castCamera->depth)
            return a.castCamera->depth > b.castCamera->depth;
        if (a.stackOrder != b.stackOrder) return a.stackOrder > b.stackOrder;
        if (a.canvas.get() == b.canvas.get() && a.depth != b.depth) return a.depth > b.depth;
        if (a.distance != b.distance) return a.distance < b.distance;
        // Canvases that tie on every key stack in the order they were enabled, the newest on top.
        return a.canvasRank > b.canvasRank;
    });
}

}  // namespace zelto
