#include "zelto/Transform.h"

#include <algorithm>

#include "zelto/Engine.h"
#include "zelto/GameObject.h"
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

bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->mParent)
        if (t == &ancestor) return true;
    return false;
}

void Transform::DetachFromParent() {
    if (mParent)
        std::erase(mParent->mChildren, this);
    else if (gameObject().scene())
        gameObject().scene()->RemoveRoot(&gameObject());
    mParent = nullptr;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == mParent) return;
    if (parent && parent->IsChildOf(*this)) {
        Log::Error("Can't parent '" + gameObject().name() + "' under its own descendant '" +
                   parent->gameObject().name() + "'.");
        return;
    }
    const Vector3 pos = position();
    const Quaternion rot = rotation();
    const Vector3 scale = lossyScale();

    DetachFromParent();
    GameObject& go = gameObject();
    if (parent) {
        mParent = parent;
        parent->mChildren.push_back(this);
        Scene* scene = parent->gameObject().scene();
        std::vector<Transform*> stack{this};
        while (!stack.empty()) {
            Transform* t = stack.back();
            stack.pop_back();
            t->gameObject().mScene = scene;
            for (Transform* c : t->mChildren) stack.push_back(c);
        }
    } else if (go.scene()) {
        go.scene()->AddRoot(&go);
    }

    if (worldPositionStays) {
        SetPosition(pos);
        SetRotation(rot);
        Vector3 ps = mParent ? mParent->lossyScale() : Vector3::one();
        localScale = Vector3{ps.x != 0 ? scale.x / ps.x : scale.x, ps.y != 0 ? scale.y / ps.y : scale.y,
                             ps.z != 0 ? scale.z / ps.z : scale.z};
    }
    go.engine().OnActiveChanged(&go);
}

int Transform::GetSiblingIndex() const {
    const std::vector<Transform*>* list = mParent ? &mParent->mChildren : nullptr;
    if (list) {
        auto it = std::find(list->begin(), list->end(), this);
        return it == list->end() ? 0 : static_cast<int>(it - list->begin());
    }
    if (Scene* s = gameObject().scene()) {
        const auto& roots = s->GetRootGameObjects();
        auto it = std::find(roots.begin(), roots.end(), &gameObject());
        return it == roots.end() ? 0 : static_cast<int>(it - roots.begin());
    }
    return 0;
}

namespace {
template <class T>
void MoveTo(std::vector<T*>& list, T* item, int index) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it == list.end()) return;
    list.erase(it);
    index = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + index, item);
}
}  // namespace

void Transform::SetSiblingIndex(int index) {
    if (mParent) {
        MoveTo(mParent->mChildren, this, index);
    } else if (Scene* s = gameObject().scene()) {
        MoveTo(s->mRoots, &gameObject(), index);
    }
}

void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }

Transform* Transform::Find(std::string_view path) const {
    const Transform* t = this;
    while (!path.empty()) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : t->mChildren)
            if (c->gameObject().name() == part && !c->gameObject().destroyRequested()) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        t = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(t);
}

Matrix4x4 Transform::localToWorldMatrix() const {
    Matrix4x4 m = localMatrix();
    return mParent ? mParent->localToWorldMatrix() * m : m;
}

Vector3 Transform::position() const {
    return mParent ? mParent->localToWorldMatrix().MultiplyPoint3x4(localPosition) : localPosition;
}

void Transform::SetPosition(Vector3 p) { localPosition = mParent ? mParent->InverseTransformPoint(p) : p; }

Quaternion Transform::rotation() const { return mParent ? mParent->rotation() * localRotation : localRotation; }

void Transform::SetRotation(Quaternion q) {
    localRotation = mParent ? Quaternion::Inverse(mParent->rotation()) * q : q;
}

Vector3 Transform::lossyScale() const {
    if (!mParent) return localScale;
    return Vector3::Scale(mParent->lossyScale(), localScale);
}

void Transform::Translate(Vector3 delta, Space relativeTo) {
    SetPosition(position() + (relativeTo == Space::Self ? TransformDirection(delta) : delta));
}

void Transform::Rotate(Vector3 eulers, Space relativeTo) {
    Quaternion q = Quaternion::Euler(eulers);
    if (relativeTo == Space::Self)
        localRotation = localRotation * q;
    else
        SetRotation(q * rotation());
}

void Transform::Rotate(Vector3 axis, float angle, Space relativeTo) {
    Vector3 worldAxis = relativeTo == Space::Self ? TransformDirection(axis) : axis;
    SetRotation(Quaternion::AngleAxis(angle, worldAxis) * rotation());
}

void Transform::RotateAround(Vector3 point, Vector3 axis, float angle) {
    Quaternion q = Quaternion::AngleAxis(angle, axis);
    SetPosition(point + q * (position() - point));
    SetRotation(q * rotation());
}

void Transform::LookAt(Vector3 worldPosition, Vector3 worldUp) {
    Vector3 forward = worldPosition - position();
    if (forward.sqrMagnitude() < 1e-12f) return;
    SetRotation(Quaternion::LookRotation(forward, worldUp));
}

}  // namespace zelto
