#include "content/ActiveStateToggler.h"

#include "zelto/SceneObject.h"
#include "zelto/TypeRegistry.h"

ZELTO_COMPONENT(ActiveStateToggler, "ActiveStateToggler") {
    t.Operation("ToggleActive", &ActiveStateToggler::ToggleActive);
}

// The object's own flag, whatever its parents say.
void ActiveStateToggler::ToggleActive() { sceneObject().SetActive(!sceneObject().selfActive()); }
