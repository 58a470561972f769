/*
 * Switches its own scene object inactive in OnCreate and does nothing more.
 */
#include "experiences/targets/HideMenu.h"

#include "zelto/SceneObject.h"
#include "zelto/TypeRegistry.h"

ZELTO_COMPONENT(HideMenu, "HideMenu") {}

void HideMenu::OnCreate() { sceneObject().SetActive(false); }
