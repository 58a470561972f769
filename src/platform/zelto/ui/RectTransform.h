#pragma once
// RectTransform: a transform with a rectangle placed by anchors in its
// parent's rectangle. The pivot offset, extra size, anchors and pivot
// decide the local position, which is written back to the transform whenever
// one of them or the parent's rectangle changes. A local position written
// straight to the transform (moving a window by hand) is taken back into the
// pivot offset the next time the rectangle is read or changed.

#include "zelto/Math.h"
#include "zelto/Transform.h"

namespace zelto {

class RectTransform : public Transform {
public:
    std::string_view TypeName() const override { return "RectTransform"; }

    Vector2 lowerLeftAnchor() const { return mLowerLeftAnchor; }
    Vector2 upperRightAnchor() const { return mUpperRightAnchor; }
    Vector2 pivotOffset() const;
    Vector2 extraSize() const { return mExtraSize; }
    Vector2 pivot() const { return mPivot; }
    void SetLowerLeftAnchor(Vector2 v);
    void SetUpperRightAnchor(Vector2 v);
    void SetPivotOffset(Vector2 v);
    void SetExtraSize(Vector2 v);
    void SetPivot(Vector2 v);
    Vector3 pivotOffset3D() const;
    void SetPivotOffset3D(Vector3 v);

    // The lower-left and upper-right corners, each measured from its own anchor.
    Vector2 lowerLeftFromAnchor() const;
    Vector2 upperRightFromAnchor() const;
    void SetLowerLeftFromAnchor(Vector2 v);
    void SetUpperRightFromAnchor(Vector2 v);

    // The rectangle in local space (the pivot at the origin).
    Rect rect() const;
    // Corners in local or world space: bottom-left, top-left, top-right, bottom-right.
    void ReadLocalCorners(Vector3 corners[4]) const;
    void ReadWorldCorners(Vector3 corners[4]) const;

    enum class Axis { Horizontal, Vertical };
    // Size along an axis, keeping the anchors (the extra size changes).
    void SetSizeAlong(Axis axis, float size);

    // The parent's rectangle size (zero without a rect parent).
    Vector2 parentSize() const;
    // Re-places this rectangle and its rect descendants after a change above them.
    void RefreshLayout();

    // Registration only: set the stored values without re-placing.
    Vector2 mLowerLeftAnchor{0.5f, 0.5f};
    Vector2 mUpperRightAnchor{0.5f, 0.5f};
    Vector2 mPivotOffset{0, 0};
    Vector2 mExtraSize{100, 100};
    Vector2 mPivot{0.5f, 0.5f};

private:
    // The parent-space point the pivot sits at when the pivot offset is zero.
    Vector2 AnchorReference(Vector2 parentSize) const;
    void PullExternalPosition() const;
    void Apply();
    void ApplyTree();

    mutable Vector2 mWritten{0, 0};  // the local position last written
    mutable const Transform* mParentSeen = nullptr;
    mutable bool mPlaced = false;
};

}  // namespace zelto
