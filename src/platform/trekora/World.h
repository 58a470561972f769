#pragma once
// The AR world: what the engine knows of its surroundings. Anchor support
// comes from the session's device and the device profile (a touch screen,
// or the editor); the illumination estimate and the detected planes from the session;
// the observers are those registered with the engine.

#include <string>
#include <string_view>
#include <vector>

#include "trekora/ArTypes.h"
#include "trekora/Observer.h"
#include "zelto/physics/Ray.h"

namespace trekora {

class ArEngine;
class CodetagBehaviour;

// A flat surface the engine has detected: a rectangle of `extent` (width
// along the pose's x axis, depth along its z axis) centred on the pose, its
// surface facing the pose's y axis.
struct DetectedPlane {
    std::string name;
    Pose pose;
    zelto::Vector2 extent = zelto::Vector2::zero();
};

// Where a ray met a detected plane.
struct SurfaceHit {
    zelto::Vector3 position = zelto::Vector3::zero();
    zelto::Quaternion rotation = zelto::Quaternion::identity();  // the plane's
    float distance = 0;
    int plane = -1;  // index among the world's planes
};

class World {
public:
    explicit World(ArEngine& engine) : mEngine(&engine) {}

    bool anchorsSupported() const { return mAnchorsSupported; }
    const LightEstimate& illumination() const { return mIllumination; }

    // Every live observer of type T registered with the engine, enabled or not.
    template <class T>
    std::vector<T*> ObserversOfType() const {
        std::vector<T*> out;
        for (Observer* o : AllObservers())
            if (auto* t = dynamic_cast<T*>(o)) out.push_back(t);
        return out;
    }
    std::vector<Observer*> AllObservers() const;

    // How many image-based targets (images, Codetag instances) are tracked at
    // once. Beyond it the session player reports no pose for the targets that
    // came last; a raised limit lets waiting ones in at once.
    int maxImageTargets() const { return mMaxImages; }
    void SetMaxImageTargets(int count);

    // The Codetag instances the engine tracks now (status other than no
    // pose), in the engine's order: the order they registered in.
    std::vector<CodetagBehaviour*> TrackedCodetags() const;
    // The same into a list the caller keeps, so a per-frame caller allocates nothing.
    void TrackedCodetags(std::vector<CodetagBehaviour*>& out) const;

    // --- detected planes ---
    size_t planeCount() const { return mPlanes.size(); }
    const DetectedPlane& plane(size_t index) const { return mPlanes[index].plane; }
    // The nearest plane the ray meets on its upper side, inside its extent;
    // false when it meets none. Allocates nothing.
    bool HitTest(const zelto::Ray& ray, SurfaceHit& hit) const;

    // --- set by the engine and its session ---
    void SetAnchorsSupported(bool supported) { mAnchorsSupported = supported; }
    void SetIllumination(const LightEstimate& data) { mIllumination = data; }
    // Adds the plane, or changes the one of its name.
    void SetPlane(const DetectedPlane& plane);
    void RemovePlane(std::string_view name);
    void ClearPlanes() { mPlanes.clear(); }

private:
    // The plane with what a hit test needs worked out once, when it changes.
    struct PlaneEntry {
        DetectedPlane plane;
        zelto::Vector3 center, normal, axisX, axisZ;
        float halfWidth = 0, halfDepth = 0;
    };
    std::vector<PlaneEntry> mPlanes;

    ArEngine* mEngine;
    bool mAnchorsSupported = true;
    LightEstimate mIllumination;
    int mMaxImages = 4;
};

}  // namespace trekora
