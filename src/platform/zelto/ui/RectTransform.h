#pragma once
// RectTransform: a transform with a rectangle placed by anchors in its
// parent's rectangle. The anchored position, size delta, anchors and pivot
// decide the local position, which is written back to the transform whenever
// one of them or the parent's rectangle changes. A local position written
// straight to the transform (moving a window by hand) is taken back into the
// anchored position the next time the rectangle is read or changed.

#include "zelto/Math.h"
#include "zelto/Transform.h"

namespace zelto {

class RectTransform : public Transform {
public:
    std::string_view TypeName() const override { return "RectTransform"; }

    Vector2 anchorMin() const { return mAnchorMin; }
    Vector2 anchorMax() const { return mAnchorMax; }
    Vector2 anchoredPosition() const;
    Vector2 sizeDelta() const { return mSizeDelta; }
    Vector2 pivot() const { return mPivot; }
    void SetAnchorMin(Vector2 v);
    void SetAnchorMax(Vector2 v);
    void SetAnchoredPosition(Vector2 v);
    void SetSizeDelta(Vector2 v);
    void SetPivot(Vector2 v);
    Vector3 anchoredPosition3D() const;
    void SetAnchoredPosition3D(Vector3 v);

    // Edges relative to the anchors: offsetMin is the lower-left corner's, offsetMax the upper-right's.
    Vector2 offsetMin() const;
    Vector2 offsetMax() const;
    void SetOffsetMin(Vector2 v);
    void SetOffsetMax(Vector2 v);

    // The rectangle in local space (the pivot at the origin).
    Rect rect() const;
    // Corners in local or world space: bottom-left, top-left, top-right, bottom-right.
    void GetLocalCorners(Vector3 corners[4]) const;
    void GetWorldCorners(Vector3 corners[4]) const;

    enum class Axis { Horizontal, Vertical };
    // Size along an axis, keeping the anchors (size delta changes).
    void SetSizeWithCurrentAnchors(Axis axis, float size);

    // The parent's rectangle size (zero without a rect parent).
    Vector2 parentSize() const;
    // Re-places this rectangle and its rect descendants after a change above them.
    void RefreshLayout();

    // Registration only: set the stored values without re-placing.
    Vector2 mAnchorMin{0.5f, 0.5f};
    Vector2 mAnchorMax{0.5f, 0.5f};
    Vector2 mAnchoredPosition{0, 0};
    Vector2 mSizeDelta{100, 100};
    Vector2 mPivot{0.5f, 0.5f};

private:
    // The parent-space point the pivot sits at when the anchored position is zero.
    Vector2 AnchorReference(Vector2 parentSize) const;
    void PullExternalPosition() const;
    void Apply();
    void ApplyTree();

    mutable Vector2 mWritten{0, 0};  // the local position last written
    mutable const Transform* mParentSeen = nullptr;
    mutable bool mPlaced = false;
};

}  // namespace zelto
