/*
 * Answers ray casts by asking each eligible collider in the engine's enabled list for its own
 * first hit. Raycast keeps the nearest in one pass, while RaycastInto gathers and sorts them all;
 * the other two overloads wrap these.
 */
#include "zelto/physics/Physics.h"

#include <algorithm>

#include "zelto/SceneObject.h"
#include "zelto/physics/Collider.h"

namespace zelto {

Transform* RayHit::transform() const { return collider ? &collider->transform() : nullptr; }
SceneObject* RayHit::sceneObject() const { return collider ? &collider->sceneObject() : nullptr; }

namespace {
// The layer range is checked before the shift, which is undefined for negative or too large
// counts. With the default mask, layer 2 gives ~4 & 4 = 0 and is skipped.
bool Eligible(const Collider* c, int layerMask) {
    const SceneObject& go = c->sceneObject();
    return c->enabled() && go.activeInTree() && go.layer >= 0 && go.layer < 32 && (layerMask & (1 << go.layer));
}
}  // namespace

bool Physics::Raycast(Engine& engine, const Ray& ray, RayHit& hit, float maxDistance, int layerMask) {
    bool found = false;
    for (Collider* c : Collider::All(engine)) {
        if (!Eligible(c, layerMask)) continue;
        // hit.distance is read only once something was found, so old contents of the caller's hit
        // don't matter, and a miss leaves them untouched. On a tie the collider listed first wins.
        if (auto i = c->Intersect(ray, maxDistance); i && (!found || i->distance < hit.distance)) {
            found = true;
            hit = RayHit{ray.PointAt(i->distance), i->normal, i->distance, c};
        }
    }
    return found;
}

bool Physics::Raycast(Engine& engine, const Ray& ray, float maxDistance, int layerMask) {
    RayHit hit;
    return Raycast(engine, ray, hit, maxDistance, layerMask);
}

int Physics::RaycastInto(Engine& engine, const Ray& ray, std::vector<RayHit>& results, float maxDistance,
                         int layerMask) {
    results.clear();
    for (Collider* c : Collider::All(engine)) {
        if (!Eligible(c, layerMask)) continue;
        if (auto i = c->Intersect(ray, maxDistance))
            results.push_back(RayHit{ray.PointAt(i->distance), i->normal, i->distance, c});
    }
    // Stable, so equal distances keep list order and the first result agrees with Raycast.
    std::stable_sort(results.begin(), results.end(),
                     [](const RayHit& a, const RayHit& b) { return a.distance < b.distance; });
    return static_cast<int>(results.size());
}

std::vector<RayHit> Physics::FindHits(Engine& engine, const Ray& ray, float maxDistance, int layerMask) {
    std::vector<RayHit> out;
    RaycastInto(engine, ray, out, maxDistance, layerMask);
    return out;
}

}  // namespace zelto
