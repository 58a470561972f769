#pragma once
// Turns its object each frame so that its forward axis points away from a target.

#include "zelto/Component.h"
#include "zelto/Object.h"
#include "zelto/Transform.h"

class LookAtObject : public zelto::SwitchableComponent {
public:
    zelto::Ref<zelto::Transform> LookAtTargetTransform;

    void OnUpdate() override;
};
