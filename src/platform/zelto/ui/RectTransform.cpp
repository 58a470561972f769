#include "zelto/ui/RectTransform.h"

#include "zelto/TypeRegistry.h"

namespace zelto {

namespace {
const RectTransform* RectParent(const Transform* t) { return dynamic_cast<const RectTransform*>(t->parent()); }
}  // namespace

Vector2 RectTransform::parentSize() const {
    const RectTransform* p = RectParent(this);
    return p ? p->rect().size() : Vector2::zero();
}

Vector2 RectTransform::AnchorReference(Vector2 ps) const {
    const RectTransform* p = RectParent(this);
    if (!p) return Vector2::zero();
    Rect pr = p->rect();
    Vector2 anchorAtPivot{Mathf::LerpUnclamped(mAnchorMin.x, mAnchorMax.x, mPivot.x),
                          Mathf::LerpUnclamped(mAnchorMin.y, mAnchorMax.y, mPivot.y)};
    return pr.position() + Vector2::Scale(ps, anchorAtPivot);
}

void RectTransform::PullExternalPosition() const {
    Vector2 now{localPosition.x, localPosition.y};
    if (!mPlaced) {
        // Not placed yet: a position set on the transform by hand is kept;
        // a fresh transform (at the origin) takes its anchored values.
        auto* self = const_cast<RectTransform*>(this);
        if (now.x != 0 || now.y != 0) {
            self->mAnchoredPosition = now - AnchorReference(parentSize());
            mWritten = now;
            mParentSeen = parent();
            mPlaced = true;
        } else {
            self->Apply();
        }
        return;
    }
    bool moved = !(now.x == mWritten.x && now.y == mWritten.y);
    if (moved) {
        // Someone moved the transform itself: the anchored position follows.
        auto* self = const_cast<RectTransform*>(this);
        self->mAnchoredPosition = now - AnchorReference(parentSize());
        mWritten = now;
        mParentSeen = parent();
    } else if (mParentSeen != parent()) {
        // A new parent keeps the anchored values; the position follows them.
        const_cast<RectTransform*>(this)->Apply();
    }
}

void RectTransform::Apply() {
    Vector2 p = AnchorReference(parentSize()) + mAnchoredPosition;
    localPosition.x = p.x;
    localPosition.y = p.y;
    mWritten = p;
    mParentSeen = parent();
    mPlaced = true;
}

void RectTransform::ApplyTree() {
    Apply();
    for (int i = 0; i < childCount(); ++i)
        if (auto* c = dynamic_cast<RectTransform*>(GetChild(i))) {
            c->PullExternalPosition();
            c->ApplyTree();
        }
}

void RectTransform::RefreshLayout() {
    PullExternalPosition();
    ApplyTree();
}

Vector2 RectTransform::anchoredPosition() const {
    PullExternalPosition();
    return mAnchoredPosition;
}

void RectTransform::SetAnchorMin(Vector2 v) {
    PullExternalPosition();
    mAnchorMin = v;
    ApplyTree();
}
void RectTransform::SetAnchorMax(Vector2 v) {
    PullExternalPosition();
    mAnchorMax = v;
    ApplyTree();
}
void RectTransform::SetAnchoredPosition(Vector2 v) {
    PullExternalPosition();
    mAnchoredPosition = v;
    ApplyTree();
}
void RectTransform::SetSizeDelta(Vector2 v) {
    PullExternalPosition();
    mSizeDelta = v;
    ApplyTree();
}
void RectTransform::SetPivot(Vector2 v) {
    PullExternalPosition();
    mPivot = v;
    ApplyTree();
}

Vector3 RectTransform::anchoredPosition3D() const {
    Vector2 a = anchoredPosition();
    return {a.x, a.y, localPosition.z};
}
void RectTransform::SetAnchoredPosition3D(Vector3 v) {
    localPosition.z = v.z;
    SetAnchoredPosition({v.x, v.y});
}

Rect RectTransform::rect() const {
    Vector2 ps = parentSize();
    Vector2 size{ps.x * (mAnchorMax.x - mAnchorMin.x) + mSizeDelta.x, ps.y * (mAnchorMax.y - mAnchorMin.y) + mSizeDelta.y};
    return {-mPivot.x * size.x, -mPivot.y * size.y, size.x, size.y};
}

Vector2 RectTransform::offsetMin() const {
    return anchoredPosition() - Vector2::Scale(mSizeDelta, mPivot);
}
Vector2 RectTransform::offsetMax() const {
    return anchoredPosition() + Vector2::Scale(mSizeDelta, Vector2::one() - mPivot);
}

void RectTransform::SetOffsetMin(Vector2 v) {
    Vector2 offset = v - offsetMin();
    PullExternalPosition();
    mSizeDelta -= offset;
    mAnchoredPosition += Vector2::Scale(offset, Vector2::one() - mPivot);
    ApplyTree();
}

void RectTransform::SetOffsetMax(Vector2 v) {
    Vector2 offset = v - offsetMax();
    PullExternalPosition();
    mSizeDelta += offset;
    mAnchoredPosition += Vector2::Scale(offset, mPivot);
    ApplyTree();
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    int i = axis == Axis::Horizontal ? 0 : 1;
    Vector2 sd = mSizeDelta;
    sd[i] = size - parentSize()[i] * (mAnchorMax[i] - mAnchorMin[i]);
    SetSizeDelta(sd);
}

void RectTransform::GetLocalCorners(Vector3 c[4]) const {
    Rect r = rect();
    c[0] = {r.xMin(), r.yMin(), 0};
    c[1] = {r.xMin(), r.yMax(), 0};
    c[2] = {r.xMax(), r.yMax(), 0};
    c[3] = {r.xMax(), r.yMin(), 0};
}

void RectTransform::GetWorldCorners(Vector3 c[4]) const {
    GetLocalCorners(c);
    Matrix4x4 m = localToWorldMatrix();
    for (int i = 0; i < 4; ++i) c[i] = m.MultiplyPoint3x4(c[i]);
}

ZELTO_COMPONENT(RectTransform, "RectTransform") {
    t.Base<Transform>();
    // Scene files give the stored values; the loader's position key (if any) is overridden by them.
    t.Property<Vector2>("anchorMin", [](const RectTransform& r) { return r.mAnchorMin; },
                        [](RectTransform& r, const Vector2& v) { r.SetAnchorMin(v); });
    t.Property<Vector2>("anchorMax", [](const RectTransform& r) { return r.mAnchorMax; },
                        [](RectTransform& r, const Vector2& v) { r.SetAnchorMax(v); });
    t.Property<Vector2>("anchoredPosition", [](const RectTransform& r) { return r.anchoredPosition(); },
                        [](RectTransform& r, const Vector2& v) { r.SetAnchoredPosition(v); });
    t.Property<Vector2>("sizeDelta", [](const RectTransform& r) { return r.mSizeDelta; },
                        [](RectTransform& r, const Vector2& v) { r.SetSizeDelta(v); });
    t.Property<Vector2>("pivot", [](const RectTransform& r) { return r.mPivot; },
                        [](RectTransform& r, const Vector2& v) { r.SetPivot(v); });
}

}  // namespace zelto
