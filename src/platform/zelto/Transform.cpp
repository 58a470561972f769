/*
 * Keeps the object tree linked and converts between local and world values. Only local values are
 * stored: world getters climb the parent chain on each call, and world setters undo the parent's
 * part and store what remains. An object without a parent is listed in its scene's roots instead,
 * so detaching, attaching and reordering each handle both lists. Changing the parent must
 * therefore read the world pose before the links change and write it back after.
 */
#include "zelto/Transform.h"

#include <algorithm>

#include "zelto/Engine.h"
#include "zelto/SceneObject.h"
#include "zelto/Log.h"
#include "zelto/Scene.h"

namespace zelto {

Transform& Transform::root() {
    Transform* t = this;
    while (t->mParent) t = t->mParent;
    return *t;
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return mChildren[index];
}

// True for the transform itself too; SetParent relies on this to refuse an object as its own
// parent.
bool Transform::IsBelow(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->mParent)
        if (t == &ancestor) return true;
    return false;
}

// Leaves the object in neither list, though it still knows its scene. SetParent uses that to make
// it a root again.
void Transform::DetachFromParent() {
    if (mParent)
        std::erase(mParent->mChildren, this);
    else if (sceneObject().scene())
        sceneObject().scene()->RemoveRoot(&sceneObject());
    mParent = nullptr;
}

void Transform::SetParent(Transform* parent, bool keepWorldPose) {
    if (parent == mParent) return;
    // A loop in the parent chain would make root() and the world getters run without end.
    if (parent && parent->IsBelow(*this)) {
        Log::Error("Can't parent '" + sceneObject().name() + "' under its own descendant '" +
                   parent->sceneObject().name() + "'.");
        return;
    }
    // Read now, because these follow the old parent chain, which the next step breaks.
    const Vector3 pos = position();
    const Quaternion rot = rotation();
    const Vector3 scale = approxScale();

    DetachFromParent();
    SceneObject& go = sceneObject();
    if (parent) {
        mParent = parent;
        parent->mChildren.push_back(this);
        Scene* scene = parent->sceneObject().scene();
        // The new parent may belong to another scene, so the whole subtree takes over its scene.
        // An explicit stack is used in place of recursion.
        std::vector<Transform*> stack{this};
        while (!stack.empty()) {
            Transform* t = stack.back();
            stack.pop_back();
            t->sceneObject().mScene = scene;
            for (Transform* c : t->mChildren) stack.push_back(c);
        }
    } else if (go.scene()) {
        go.scene()->AddRoot(&go);
    }

    // Without this the local values stay as they are and the object jumps to wherever they put it
    // under the new parent.
    if (keepWorldPose) {
        SetPosition(pos);
        SetRotation(rot);
        Vector3 ps = mParent ? mParent->approxScale() : Vector3::one();
        // Divides per axis: a world scale of 3 under a parent of 2 becomes 1.5. Where the parent's
        // scale is 0 no local value could restore it, so the world scale is stored as it is.
        localScale = Vector3{ps.x != 0 ? scale.x / ps.x : scale.x, ps.y != 0 ? scale.y / ps.y : scale.y,
                             ps.z != 0 ? scale.z / ps.z : scale.z};
    }
    // Told last, when links, scene and pose are all in place.
    go.engine().OnActiveChanged(&go);
}

// A linear search among the siblings or scene roots. An object with neither parent nor scene gives
// 0, the same as a first child.
int Transform::childIndex() const {
    const std::vector<Transform*>* list = mParent ? &mParent->mChildren : nullptr;
    if (list) {
        auto it = std::find(list->begin(), list->end(), this);
        return it == list->end() ? 0 : static_cast<int>(it - list->begin());
    }
    if (Scene* s = sceneObject().scene()) {
        const auto& roots = s->rootObjects();
        auto it = std::find(roots.begin(), roots.end(), &sceneObject());
        return it == roots.end() ? 0 : static_cast<int>(it - roots.begin());
    }
    return 0;
}

namespace {
// Clamps after the removal, against the shortened list: moving A to 2 in [A, B, C] leaves [B, C]
// and inserts at its end, giving [B, C, A].
template <class T>
void MoveTo(std::vector<T*>& list, T* item, int index) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it == list.end()) return;
    list.erase(it);
    index = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + index, item);
}
}  // namespace

void Transform::SetChildIndex(int index) {
    if (mParent) {
        MoveTo(mParent->mChildren, this, index);
    } else if (Scene* s = sceneObject().scene()) {
        MoveTo(s->mRoots, &sceneObject(), index);
    }
}

// Far beyond any real list; MoveTo clamps it to the end.
void Transform::MoveToLast() { SetChildIndex(1 << 30); }

// Takes one name per step and the first child that matches, without going back: if two children
// are called "Panel" and only the second has a "Button", "Panel/Button" gives null. An empty path
// gives this transform.
Transform* Transform::Find(std::string_view path) const {
    const Transform* t = this;
    while (!path.empty()) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : t->mChildren)
            if (c->sceneObject().name() == part && !c->sceneObject().destroyRequested()) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        t = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(t);
}

Matrix4 Transform::toWorldMatrix() const {
    Matrix4 m = localMatrix();
    return mParent ? mParent->toWorldMatrix() * m : m;
}

Vector3 Transform::position() const {
    return mParent ? mParent->toWorldMatrix().ApplyToPoint(localPosition) : localPosition;
}

void Transform::SetPosition(Vector3 p) { localPosition = mParent ? mParent->PointToLocal(p) : p; }

Quaternion Transform::rotation() const { return mParent ? mParent->rotation() * localRotation : localRotation; }

void Transform::SetRotation(Quaternion q) {
    // The parent's rotation times this gives q again, as rotation() computes it.
    localRotation = mParent ? Quaternion::Inverse(mParent->rotation()) * q : q;
}

// A per-axis product that leaves out the skew a rotated child gets under an unevenly scaled
// parent.
Vector3 Transform::approxScale() const {
    if (!mParent) return localScale;
    return Vector3::Scale(mParent->approxScale(), localScale);
}

void Transform::Translate(Vector3 delta, Space relativeTo) {
    // Own-axis movement is turned but not scaled, so a delta of 1 is one world unit at any scale.
    SetPosition(position() + (relativeTo == Space::Self ? DirectionToWorld(delta) : delta));
}

void Transform::Rotate(Vector3 eulers, Space relativeTo) {
    Quaternion q = Quaternion::Euler(eulers);
    // Multiplying on the right turns about the object's own axes, on the left about the world's.
    if (relativeTo == Space::Self)
        localRotation = localRotation * q;
    else
        SetRotation(q * rotation());
}

void Transform::Rotate(Vector3 axis, float angle, Space relativeTo) {
    Vector3 worldAxis = relativeTo == Space::Self ? DirectionToWorld(axis) : axis;
    SetRotation(Quaternion::AroundAxis(angle, worldAxis) * rotation());
}

void Transform::OrbitAround(Vector3 point, Vector3 axis, float angle) {
    // The same turn is applied to the offset from the point and to the rotation, so the object
    // keeps its side towards the point. Half a turn about y around the origin takes (1, 0, 0) to
    // (-1, 0, 0).
    Quaternion q = Quaternion::AroundAxis(angle, axis);
    SetPosition(point + q * (position() - point));
    SetRotation(q * rotation());
}

void Transform::LookAt(Vector3 worldPosition, Vector3 worldUp) {
    Vector3 forward = worldPosition - position();
    // Closer than about a millionth of a unit there is no usable direction, so the rotation is
    // kept.
    if (forward.lengthSquared() < 1e-12f) return;
    SetRotation(Quaternion::Facing(forward, worldUp));
}

}  // namespace zelto
