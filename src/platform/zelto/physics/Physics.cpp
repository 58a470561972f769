#include "zelto/physics/Physics.h"

#include <algorithm>

#include "zelto/GameObject.h"
#include "zelto/physics/Collider.h"

namespace zelto {

Transform* RaycastHit::transform() const { return collider ? &collider->transform() : nullptr; }
GameObject* RaycastHit::gameObject() const { return collider ? &collider->gameObject() : nullptr; }

namespace {
bool Eligible(const Collider* c, int layerMask) {
    const GameObject& go = c->gameObject();
    return c->enabled() && go.activeInHierarchy() && go.layer >= 0 && go.layer < 32 && (layerMask & (1 << go.layer));
}
}  // namespace

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask) {
    bool found = false;
    for (Collider* c : Collider::All()) {
        if (!Eligible(c, layerMask)) continue;
        if (auto i = c->Intersect(ray, maxDistance); i && (!found || i->distance < hit.distance)) {
            found = true;
            hit = RaycastHit{ray.GetPoint(i->distance), i->normal, i->distance, c};
        }
    }
    return found;
}

bool Physics::Raycast(const Ray& ray, float maxDistance, int layerMask) {
    RaycastHit hit;
    return Raycast(ray, hit, maxDistance, layerMask);
}

int Physics::RaycastNonAlloc(const Ray& ray, std::vector<RaycastHit>& results, float maxDistance, int layerMask) {
    results.clear();
    for (Collider* c : Collider::All()) {
        if (!Eligible(c, layerMask)) continue;
        if (auto i = c->Intersect(ray, maxDistance))
            results.push_back(RaycastHit{ray.GetPoint(i->distance), i->normal, i->distance, c});
    }
    std::stable_sort(results.begin(), results.end(),
                     [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return static_cast<int>(results.size());
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, int layerMask) {
    std::vector<RaycastHit> out;
    RaycastNonAlloc(ray, out, maxDistance, layerMask);
    return out;
}

}  // namespace zelto
