#include "experiences/codetag/LookAtObject.h"

#include "zelto/TypeRegistry.h"

ZELTO_COMPONENT(LookAtObject, "LookAtObject") { t.Field("LookAtTargetTransform", &LookAtObject::LookAtTargetTransform); }

void LookAtObject::OnUpdate() {
    zelto::Transform* target = LookAtTargetTransform.get();
    if (!target) return;
    const zelto::Vector3 away = transform().position() - target->position();
    // At the target's very position there is no direction to face.
    if (away.x == 0 && away.y == 0 && away.z == 0) return;
    transform().SetRotation(zelto::Quaternion::Facing(away));
}
