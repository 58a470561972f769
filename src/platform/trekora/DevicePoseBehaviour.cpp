/*
 * Accepts a static mode change only from an initialized engine that supports the mode, and offers
 * Reset to the editor.
 */
#include "trekora/DevicePoseBehaviour.h"

#include "trekora/ArEngine.h"
#include "zelto/SceneObject.h"
#include "zelto/TypeRegistry.h"

namespace trekora {

bool DevicePoseBehaviour::SetStaticMode(bool enable) {
    ArEngine* ar = ArEngine::Find(engine());
    // A refused call leaves mStaticMode as it was.
    if (!ar || !ar->IsInitialized() || !ar->staticModeSupported()) return false;
    mStaticMode = enable;
    return true;
}

}  // namespace trekora

using trekora::DevicePoseBehaviour;

ZELTO_COMPONENT(DevicePoseBehaviour, "DevicePoseBehaviour") {
    t.Base<trekora::Observer>();
    t.Operation("Reset", &DevicePoseBehaviour::Reset);
}
