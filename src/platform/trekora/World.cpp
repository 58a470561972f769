/*
 * Keeps the detected planes by name, answers ray hits against them, and lists the engine's
 * observers. SetPlane works out centre, axes and half sizes when a plane changes, so that HitTest
 * need not repeat it for each ray. Observers are not stored here: a listing walks the engine's
 * references and skips those whose object is gone.
 */
#include "trekora/World.h"

#include "trekora/ArEngine.h"
#include "trekora/CodetagBehaviour.h"

namespace trekora {

std::vector<Observer*> World::AllObservers() const {
    std::vector<Observer*> out;
    for (const auto& ref : mEngine->observers())
        if (Observer* o = ref.get()) out.push_back(o);
    return out;
}

void World::SetPlane(const DetectedPlane& plane) {
    PlaneEntry* entry = nullptr;
    for (auto& e : mPlanes)
        if (e.plane.name == plane.name) entry = &e;
    if (!entry) entry = &mPlanes.emplace_back();
    entry->plane = plane;
    entry->center = plane.pose.position;
    entry->normal = plane.pose.rotation * zelto::Vector3::up();
    entry->axisX = plane.pose.rotation * zelto::Vector3::right();
    entry->axisZ = plane.pose.rotation * zelto::Vector3::forward();
    entry->halfWidth = plane.extent.x * 0.5f;
    entry->halfDepth = plane.extent.y * 0.5f;
}

void World::RemovePlane(std::string_view name) {
    // Planes after the removed one move down, so a SurfaceHit::plane index kept from earlier may
    // point at another plane.
    std::erase_if(mPlanes, [name](const PlaneEntry& e) { return e.plane.name == name; });
}

bool World::HitTest(const zelto::Ray& ray, SurfaceHit& hit) const {
    bool found = false;
    float best = 0;
    for (size_t i = 0; i < mPlanes.size(); ++i) {
        const PlaneEntry& e = mPlanes[i];
        const float facing = zelto::Vector3::Dot(ray.direction, e.normal);
        // Only from above: a ray along the surface or from beneath it misses.
        if (!(facing < -1e-6f)) continue;
        // With a plane at height 0 facing up and a ray from height 2 going straight down, facing
        // is -1 and t is (0 - 2) / -1 = 2.
        const float t = zelto::Vector3::Dot(e.center - ray.origin, e.normal) / facing;
        if (!(t > 0) || (found && t >= best)) continue;
        const zelto::Vector3 offset = ray.PointAt(t) - e.center;
        if (zelto::math::Abs(zelto::Vector3::Dot(offset, e.axisX)) > e.halfWidth ||
            zelto::math::Abs(zelto::Vector3::Dot(offset, e.axisZ)) > e.halfDepth)
            continue;
        found = true;
        best = t;
        // Written only for a plane that passed every test, so a miss leaves the caller's hit as it
        // was.
        hit.plane = static_cast<int>(i);
    }
    if (!found) return false;
    hit.distance = best;
    hit.position = ray.PointAt(best);
    hit.rotation = mPlanes[static_cast<size_t>(hit.plane)].plane.pose.rotation;
    return true;
}

void World::SetMaxImageTargets(int count) {
    const int limit = count < 0 ? 0 : count;
    if (limit == mMaxImages) return;
    // Stored before the call, so the player finds the new limit if it reads it back.
    mMaxImages = limit;
    mEngine->player().ImageLimitChanged();
}

std::vector<CodetagBehaviour*> World::TrackedCodetags() const {
    std::vector<CodetagBehaviour*> out;
    TrackedCodetags(out);
    return out;
}

void World::TrackedCodetags(std::vector<CodetagBehaviour*>& out) const {
    out.clear();
    for (const auto& ref : mEngine->observers()) {
        auto* c = dynamic_cast<CodetagBehaviour*>(ref.get());
        if (c && c->isInstance() && c->targetStatus().Status != Status::NO_POSE) out.push_back(c);
    }
}

}  // namespace trekora
