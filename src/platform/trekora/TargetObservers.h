#pragma once
// The target observers with their measures: image, cylinder, multi, model
// and area targets. The measures are the editor's (scene files set them);
// the recorded session's header holds the real target's.

#include <cstdint>

#include "trekora/ArTypes.h"
#include "trekora/Observer.h"
#include "zelto/Math.h"

namespace trekora {

class ImageTargetBehaviour : public Observer {
public:
    float Width = 0.1f;  // metres
    float Height = 0.1f;
    ObserverKind kind() const override { return ObserverKind::Image; }
    zelto::Vector2 targetSize() const { return {Width, Height}; }
};

class CylinderTargetObserver : public Observer {
public:
    float BottomDiameter = 0.1f;  // metres
    float TopDiameter = 0.1f;
    float SideLength = 0.1f;
    ObserverKind kind() const override { return ObserverKind::Cylinder; }
};

class MultiTargetObserver : public Observer {
public:
    zelto::Vector3 Size{0.1f, 0.1f, 0.1f};  // metres, of the whole cuboid
    ObserverKind kind() const override { return ObserverKind::Multi; }
};

class ModelTargetObserver : public Observer {
public:
    int GuideViewCount = 1;
    int ActiveGuideView = 0;  // negative: none active
    Bounds BoundingBox;

    ObserverKind kind() const override { return ObserverKind::Model; }

    int guideViewCount() const { return GuideViewCount; }
    int activeGuideView() const { return ActiveGuideView; }
    // False, with a warning, for an index outside 0..count-1.
    bool SetActiveGuideView(int index);
    const Bounds& boundingBox() const { return BoundingBox; }

    // Asks the engine to track the target afresh. A recording cannot change
    // with it, so a reset is counted and its status left to the session.
    void Reset() { ++mResetCount; }
    int resetCount() const { return mResetCount; }

private:
    int mResetCount = 0;
};

class AreaTargetObserver : public Observer {
public:
    Bounds BoundingBox;
    ObserverKind kind() const override { return ObserverKind::Area; }
    const Bounds& boundingBox() const { return BoundingBox; }
};

}  // namespace trekora
