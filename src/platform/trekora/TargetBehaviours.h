#pragma once
// The target observers with their measures: image, cylinder, multi, model
// and area targets. The measures are the editor's (scene files set them);
// the recorded session's header holds the real target's.

#include <cstdint>

#include "trekora/ArTypes.h"
#include "trekora/ObserverBehaviour.h"
#include "zelto/Math.h"

namespace trekora {

class ImageTargetBehaviour : public ObserverBehaviour {
public:
    float Width = 0.1f;  // metres
    float Height = 0.1f;
    ObserverKind kind() const override { return ObserverKind::Image; }
    zelto::Vector2 GetSize() const { return {Width, Height}; }
};

class CylinderTargetBehaviour : public ObserverBehaviour {
public:
    float BottomDiameter = 0.1f;  // metres
    float TopDiameter = 0.1f;
    float SideLength = 0.1f;
    ObserverKind kind() const override { return ObserverKind::Cylinder; }
};

class MultiTargetBehaviour : public ObserverBehaviour {
public:
    zelto::Vector3 Size{0.1f, 0.1f, 0.1f};  // metres, of the whole cuboid
    ObserverKind kind() const override { return ObserverKind::Multi; }
};

class ModelTargetBehaviour : public ObserverBehaviour {
public:
    int NumberOfGuideViews = 1;
    int ActiveGuideViewIndex = 0;  // negative: none active
    Bounds BoundingBox;

    ObserverKind kind() const override { return ObserverKind::Model; }

    int GetNumGuideViews() const { return NumberOfGuideViews; }
    int GetActiveGuideViewIndex() const { return ActiveGuideViewIndex; }
    // False, with a warning, for an index outside 0..count-1.
    bool SetActiveGuideViewIndex(int index);
    const Bounds& GetBoundingBox() const { return BoundingBox; }

    // Asks the engine to track the target afresh. A recording cannot change
    // with it, so a reset is counted and its status left to the session.
    void Reset() { ++mResetCount; }
    int resetCount() const { return mResetCount; }

private:
    int mResetCount = 0;
};

class AreaTargetBehaviour : public ObserverBehaviour {
public:
    Bounds BoundingBox;
    ObserverKind kind() const override { return ObserverKind::Area; }
    const Bounds& GetBoundingBox() const { return BoundingBox; }
};

}  // namespace trekora
