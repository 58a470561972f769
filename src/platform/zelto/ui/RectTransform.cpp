/*
 * Keeps a rectangle's stored layout values and its transform's local position in step. Each layout
 * setter first pulls in a position written from outside, then stores its value, then re-places
 * this rectangle and its rect descendants. mWritten, mParentSeen and mPlaced record the last
 * placement, which is how an outside move or a new parent is noticed. Sizes are never stored
 * whole: rect() works them out from the parent chain on each call.
 */
#include "zelto/ui/RectTransform.h"

#include "zelto/TypeRegistry.h"

namespace zelto {

namespace {
// Null both for a root and for a parent that is a plain transform; callers treat the two alike.
const RectTransform* RectParent(const Transform* t) { return dynamic_cast<const RectTransform*>(t->parent()); }
}  // namespace

Vector2 RectTransform::parentSize() const {
    const RectTransform* p = RectParent(this);
    return p ? p->rect().size() : Vector2::zero();
}

// The point between the anchors is picked by the pivot, then measured from the parent's own pivot.
// In a parent 200 wide with a centred pivot, whose left edge is at -100, both anchors at 1 give
// -100 + 200 = 100.
Vector2 RectTransform::AnchorReference(Vector2 ps) const {
    const RectTransform* p = RectParent(this);
    if (!p) return Vector2::zero();
    Rect pr = p->rect();
    Vector2 anchorAtPivot{math::LerpRaw(mLowerLeftAnchor.x, mUpperRightAnchor.x, mPivot.x),
                          math::LerpRaw(mLowerLeftAnchor.y, mUpperRightAnchor.y, mPivot.y)};
    return pr.position() + Vector2::Scale(ps, anchorAtPivot);
}

// Const because getters need it too; the bookkeeping is mutable, and the stored offset is reached
// through const_cast.
void RectTransform::PullExternalPosition() const {
    Vector2 now{localPosition.x, localPosition.y};
    if (!mPlaced) {
        // Not placed yet: a position set on the transform by hand is kept;
        // a fresh transform (at the origin) takes its stored values.
        auto* self = const_cast<RectTransform*>(this);
        // A position of exactly (0, 0) counts as untouched, so the stored offset wins there.
        if (now.x != 0 || now.y != 0) {
            self->mPivotOffset = now - AnchorReference(parentSize());
            mWritten = now;
            mParentSeen = parent();
            mPlaced = true;
        } else {
            self->Apply();
        }
        return;
    }
    // Compares with the exact values Apply() wrote, so any difference means an outside write. This
    // is tested before the parent: if both changed, the position is kept and the offset is
    // recomputed against the new parent.
    bool moved = !(now.x == mWritten.x && now.y == mWritten.y);
    if (moved) {
        // Someone moved the transform itself: the pivot offset follows.
        auto* self = const_cast<RectTransform*>(this);
        self->mPivotOffset = now - AnchorReference(parentSize());
        mWritten = now;
        mParentSeen = parent();
    } else if (mParentSeen != parent()) {
        // A new parent keeps the stored values; the position follows them.
        const_cast<RectTransform*>(this)->Apply();
    }
}

// Only x and y belong to the layout; z stays as the transform has it.
void RectTransform::Apply() {
    Vector2 p = AnchorReference(parentSize()) + mPivotOffset;
    localPosition.x = p.x;
    localPosition.y = p.y;
    mWritten = p;
    mParentSeen = parent();
    mPlaced = true;
}

// Parents are placed before children, since a child's reference point depends on the parent's
// rectangle. Children that are not rect transforms are skipped along with everything below them.
void RectTransform::ApplyTree() {
    Apply();
    for (int i = 0; i < childCount(); ++i)
        if (auto* c = dynamic_cast<RectTransform*>(GetChild(i))) {
            // Takes in a child's hand-made move first, or the Apply() that follows would overwrite
            // it.
            c->PullExternalPosition();
            c->ApplyTree();
        }
}

void RectTransform::RefreshLayout() {
    PullExternalPosition();
    ApplyTree();
}

Vector2 RectTransform::pivotOffset() const {
    PullExternalPosition();
    return mPivotOffset;
}

void RectTransform::SetLowerLeftAnchor(Vector2 v) {
    PullExternalPosition();
    mLowerLeftAnchor = v;
    ApplyTree();
}
void RectTransform::SetUpperRightAnchor(Vector2 v) {
    PullExternalPosition();
    mUpperRightAnchor = v;
    ApplyTree();
}
void RectTransform::SetPivotOffset(Vector2 v) {
    PullExternalPosition();
    mPivotOffset = v;
    ApplyTree();
}
void RectTransform::SetExtraSize(Vector2 v) {
    PullExternalPosition();
    mExtraSize = v;
    ApplyTree();
}
// The offset and extra size stay, so the rectangle shifts about its pivot: for a width of 100,
// going from 0.5 to 0 changes the local edges from -50 and 50 to 0 and 100.
void RectTransform::SetPivot(Vector2 v) {
    PullExternalPosition();
    mPivot = v;
    ApplyTree();
}

Vector3 RectTransform::pivotOffset3D() const {
    Vector2 a = pivotOffset();
    return {a.x, a.y, localPosition.z};
}
void RectTransform::SetPivotOffset3D(Vector3 v) {
    localPosition.z = v.z;
    SetPivotOffset({v.x, v.y});
}

// The anchors' span takes a share of the parent and the extra size is added. With a parent 200
// wide, anchors 0 and 1 and an extra size of -20, the width is 180 and a centred pivot puts the
// left edge at -90.
Rect RectTransform::rect() const {
    Vector2 ps = parentSize();
    Vector2 size{ps.x * (mUpperRightAnchor.x - mLowerLeftAnchor.x) + mExtraSize.x, ps.y * (mUpperRightAnchor.y - mLowerLeftAnchor.y) + mExtraSize.y};
    return {-mPivot.x * size.x, -mPivot.y * size.y, size.x, size.y};
}

Vector2 RectTransform::lowerLeftFromAnchor() const {
    return pivotOffset() - Vector2::Scale(mExtraSize, mPivot);
}
Vector2 RectTransform::upperRightFromAnchor() const {
    return pivotOffset() + Vector2::Scale(mExtraSize, Vector2::one() - mPivot);
}

// Moves one corner and keeps the opposite one. With extra size 100, pivot 0.5 and offset 0 the
// corner is at -50; setting -30 gives size 80 and offset 10, so the upper-right corner stays at
// 50.
void RectTransform::SetLowerLeftFromAnchor(Vector2 v) {
    Vector2 offset = v - lowerLeftFromAnchor();
    PullExternalPosition();
    mExtraSize -= offset;
    mPivotOffset += Vector2::Scale(offset, Vector2::one() - mPivot);
    ApplyTree();
}

// The mirror case, weighted by the pivot itself: moving this corner from 50 to 70 gives size 120
// and offset 10, and the lower-left corner stays at -50.
void RectTransform::SetUpperRightFromAnchor(Vector2 v) {
    Vector2 offset = v - upperRightFromAnchor();
    PullExternalPosition();
    mExtraSize += offset;
    mPivotOffset += Vector2::Scale(offset, mPivot);
    ApplyTree();
}

void RectTransform::SetSizeAlong(Axis axis, float size) {
    int i = axis == Axis::Horizontal ? 0 : 1;
    Vector2 sd = mExtraSize;
    // Solves rect() for the extra size: 150 wanted in a parent of 200 with anchors 0 and 0.5
    // leaves 50.
    sd[i] = size - parentSize()[i] * (mUpperRightAnchor[i] - mLowerLeftAnchor[i]);
    SetExtraSize(sd);
}

void RectTransform::ReadLocalCorners(Vector3 c[4]) const {
    Rect r = rect();
    c[0] = {r.leftEdge(), r.bottomEdge(), 0};
    c[1] = {r.leftEdge(), r.topEdge(), 0};
    c[2] = {r.rightEdge(), r.topEdge(), 0};
    c[3] = {r.rightEdge(), r.bottomEdge(), 0};
}

void RectTransform::ReadWorldCorners(Vector3 c[4]) const {
    ReadLocalCorners(c);
    Matrix4 m = toWorldMatrix();
    for (int i = 0; i < 4; ++i) c[i] = m.ApplyToPoint(c[i]);
}

ZELTO_COMPONENT(RectTransform, "RectTransform") {
    t.Base<Transform>();
    // Scene files give the stored values; the loader's position key (if any) is overridden by them.
    t.Property<Vector2>("lowerLeftAnchor", [](const RectTransform& r) { return r.mLowerLeftAnchor; },
                        [](RectTransform& r, const Vector2& v) { r.SetLowerLeftAnchor(v); });
    t.Property<Vector2>("upperRightAnchor", [](const RectTransform& r) { return r.mUpperRightAnchor; },
                        [](RectTransform& r, const Vector2& v) { r.SetUpperRightAnchor(v); });
    // Reading goes through pivotOffset(), so a hand-moved position is included.
    t.Property<Vector2>("pivotOffset", [](const RectTransform& r) { return r.pivotOffset(); },
                        [](RectTransform& r, const Vector2& v) { r.SetPivotOffset(v); });
    t.Property<Vector2>("extraSize", [](const RectTransform& r) { return r.mExtraSize; },
                        [](RectTransform& r, const Vector2& v) { r.SetExtraSize(v); });
    t.Property<Vector2>("pivot", [](const RectTransform& r) { return r.mPivot; },
                        [](RectTransform& r, const Vector2& v) { r.SetPivot(v); });
}

}  // namespace zelto
