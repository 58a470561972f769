/*
 * Turns a press and release of the primary pointer into a click on a scene object. OnUpdate
 * remembers the object under the press in mPressed, casts again at the release, and calls the
 * object's receivers only when both casts gave the same object.
 */
#include "zelto/physics/ObjectClicks.h"

#include "zelto/Engine.h"
#include "zelto/Input.h"
#include "zelto/TypeRegistry.h"
#include "zelto/physics/Physics.h"
#include "zelto/render/Camera.h"
#include "zelto/ui/EventSystem.h"

namespace zelto {

namespace {
bool OverUi(Engine& engine) {
    EventSystem* system = EventSystem::current(engine);
    // The mouse, or the first finger, which moves the primary pointer.
    return system && (system->IsPointerOverUi() || system->IsPointerOverUi(0));
}
}  // namespace

SceneObject* ObjectClickCaster::ObjectAt(Vector2 screenPoint) const {
    // A camera found from this component comes first, the engine's main camera second.
    const Camera* camera = FindComponent<Camera>();
    if (!camera) camera = Camera::main(engine());
    if (!camera) return nullptr;
    RayHit hit;
    if (!Physics::Raycast(engine(), camera->RayThroughScreen(screenPoint), hit, maxDistance)) return nullptr;
    return hit.sceneObject();
}

void ObjectClickCaster::OnUpdate() {
    const Input& input = Input::Of(engine());
    const Vector3 p = input.pointerPosition();
    const Vector2 point{p.x, p.y};
    // Press is handled before release, so a tap that does both within one frame still clicks.
    if (input.PointerWentDown(0)) mPressed = OverUi(engine()) ? nullptr : ObjectAt(point);
    if (!input.PointerWentUp(0)) return;
    SceneObject* pressed = mPressed.get();
    // Cleared before any receiver runs, so each press gives at most one click.
    mPressed = nullptr;
    if (!pressed || ObjectAt(point) != pressed) return;
    Ref<SceneObject> keep(pressed);
    // A receiver may add components or destroy the object: index, and re-check.
    for (size_t i = 0; keep && i < pressed->components().size(); ++i) {
        Component* c = pressed->components()[i].get();
        if (!c->activeAndEnabled()) continue;
        // Receivers are a separate interface, not a Component base, hence the dynamic cast.
        if (auto* receiver = dynamic_cast<ObjectClickReceiver*>(c)) receiver->OnObjectClicked();
    }
}

}  // namespace zelto

ZELTO_COMPONENT(zelto::ObjectClickCaster, "ObjectClickCaster") { t.Field("maxDistance", &zelto::ObjectClickCaster::maxDistance); }
