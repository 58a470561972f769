/*
 * Lets a scene's UI quit the app by forwarding one registered operation to the application object.
 */
#include "shell/ApplicationManager.h"

#include "zelto/Application.h"
#include "zelto/TypeRegistry.h"

ZELTO_COMPONENT(ApplicationManager, "ApplicationManager") { t.Operation("Quit", &ApplicationManager::Quit); }

void ApplicationManager::Quit() { zelto::Application::Of(engine()).Quit(); }
