/*
 * Places an object in space and in the tree. Position, rotation and scale relative to the parent
 * are the stored state, and everything in world terms is derived from them and the parent links at
 * each call, with no cache to refresh. World setters convert into the local fields, so a later
 * change to a parent carries its children along. Code that reads world values many times in a deep
 * tree pays for the climb each time.
 */
#pragma once
// Transforms: local position, rotation and scale, the parent and the ordered
// children. World values are computed from the parent chain on demand.

#include <string_view>
#include <vector>

#include "zelto/Component.h"
#include "zelto/Math.h"

namespace zelto {

// Whether a movement's delta or axis is read in world axes or in the object's own.
enum class Space { World, Self };

class Transform : public Component {
public:
    std::string_view TypeName() const override { return "Transform"; }

    // Plain fields: writing one needs no further call, as the next world read of this object or
    // its descendants uses it.
    Vector3 localPosition = Vector3::zero();
    Quaternion localRotation = Quaternion::identity();
    Vector3 localScale = Vector3::one();

    // --- hierarchy ---
    Transform* parent() const { return mParent; }
    Transform& root();
    // With keepWorldPose the local values are recomputed so that the object stays put; otherwise
    // they are kept and it moves with the new parent. Null makes it a root of its current scene.
    void SetParent(Transform* parent, bool keepWorldPose = true);
    int childCount() const { return static_cast<int>(mChildren.size()); }
    // Null when the index is out of range.
    Transform* GetChild(int index) const;
    int childIndex() const;
    // Out-of-range indices are clamped to the first or last place. Roots are reordered within
    // their scene.
    void SetChildIndex(int index);
    void MoveToFirst() { SetChildIndex(0); }
    void MoveToLast();
    bool IsBelow(const Transform& ancestor) const;
    // Finds a descendant by a path of names ("Panel/Button").
    Transform* Find(std::string_view path) const;

    // --- world values ---
    Vector3 position() const;
    void SetPosition(Vector3 p);
    Quaternion rotation() const;
    void SetRotation(Quaternion q);
    Vector3 approxScale() const;
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    void SetEulerAngles(Vector3 e) { SetRotation(Quaternion::Euler(e)); }
    Vector3 localEulerAngles() const { return localRotation.eulerAngles(); }
    void SetLocalEulerAngles(Vector3 e) { localRotation = Quaternion::Euler(e); }
    void SetPose(Vector3 p, Quaternion q) {
        SetPosition(p);
        SetRotation(q);
    }

    Vector3 right() const { return rotation() * Vector3::right(); }
    Vector3 up() const { return rotation() * Vector3::up(); }
    Vector3 forward() const { return rotation() * Vector3::forward(); }

    Matrix4 localMatrix() const { return Matrix4::Compose(localPosition, localRotation, localScale); }
    Matrix4 toWorldMatrix() const;
    // Inverts the full world matrix on every call, so keep the result when converting many points.
    Matrix4 toLocalMatrix() const { return toWorldMatrix().inverse(); }

    // Points take position, rotation and scale; directions take rotation only and keep their
    // length; vectors take rotation and scale but no position. Under a scale of 2 without
    // rotation, (1, 0, 0) stays (1, 0, 0) as a direction and becomes (2, 0, 0) as a vector.
    Vector3 PointToWorld(Vector3 p) const { return toWorldMatrix().ApplyToPoint(p); }
    Vector3 PointToLocal(Vector3 p) const { return toLocalMatrix().ApplyToPoint(p); }
    Vector3 DirectionToWorld(Vector3 d) const { return rotation() * d; }
    Vector3 DirectionToLocal(Vector3 d) const { return Quaternion::Inverse(rotation()) * d; }
    Vector3 VectorToWorld(Vector3 v) const { return toWorldMatrix().ApplyToDirection(v); }
    Vector3 VectorToLocal(Vector3 v) const { return toLocalMatrix().ApplyToDirection(v); }

    // --- movement ---
    void Translate(Vector3 delta, Space relativeTo = Space::Self);
    // Euler angles applied z, x, y about the own axes or the world axes.
    void Rotate(Vector3 eulers, Space relativeTo = Space::Self);
    void Rotate(float xAngle, float yAngle, float zAngle, Space relativeTo = Space::Self) {
        Rotate(Vector3{xAngle, yAngle, zAngle}, relativeTo);
    }
    void Rotate(Vector3 axis, float angle, Space relativeTo = Space::Self);
    void OrbitAround(Vector3 point, Vector3 axis, float angle);
    void LookAt(Vector3 worldPosition, Vector3 worldUp = Vector3::up());
    void LookAt(const Transform& target, Vector3 worldUp = Vector3::up()) { LookAt(target.position(), worldUp); }

private:
    friend class SceneObject;
    friend class Engine;
    friend class Scene;
    // Only half of a move: the caller must attach the object again or be dropping it.
    void DetachFromParent();

    // Links both ways must agree: a transform with a parent is in that parent's mChildren, and one
    // without is among its scene's roots. Change them through SetParent.
    Transform* mParent = nullptr;
    std::vector<Transform*> mChildren;
};

}  // namespace zelto
