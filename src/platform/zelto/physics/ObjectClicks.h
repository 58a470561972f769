#pragma once
// Clicks on 3D objects: a caster on a camera casts the ray through the
// primary pointer into the colliders; a press and a release on the same
// collider's object is a click, sent to every enabled ObjectClickReceiver
// on that object. A press that began over the UI (an object the event system
// hit) clicks nothing, so buttons over the scene keep their taps.

#include <limits>

#include "zelto/Component.h"
#include "zelto/Math.h"
#include "zelto/Object.h"
#include "zelto/SceneObject.h"

namespace zelto {

struct ObjectClickReceiver {
    virtual ~ObjectClickReceiver() = default;
    virtual void OnObjectClicked() = 0;
};

class ObjectClickCaster : public SwitchableComponent {
public:
    float maxDistance = std::numeric_limits<float>::infinity();

    // The object a ray through this screen point hits first, or null.
    SceneObject* ObjectAt(Vector2 screenPoint) const;

    void OnUpdate() override;

private:
    Ref<SceneObject> mPressed;
};

}  // namespace zelto
