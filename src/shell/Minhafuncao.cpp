#include "shell/Minhafuncao.h"

#include "zelto/Log.h"
#include "zelto/TypeRegistry.h"

ZELTO_COMPONENT(Minhafuncao, "Minhafuncao") {
    t.Field("PanelScanMarker", &Minhafuncao::PanelScanMarker);
    t.Field("PanelMenu", &Minhafuncao::PanelMenu);
    t.Operation("Ativarmenu", &Minhafuncao::Ativarmenu);
    t.Operation("desativarrmenu", &Minhafuncao::desativarrmenu);
}

namespace {
// Each panel is checked where it is used, so a missing second panel still
// leaves the first one switched.
bool SetPanel(const zelto::Ref<zelto::Transform>& panel, const char* field, bool active) {
    if (!panel) {
        zelto::Log::Error(std::string("Minhafuncao: ") + field + " is not set.");
        return false;
    }
    panel->sceneObject().SetActive(active);
    return true;
}
}  // namespace

void Minhafuncao::Ativarmenu() {
    if (SetPanel(PanelScanMarker, "PanelScanMarker", false)) SetPanel(PanelMenu, "PanelMenu", true);
}

void Minhafuncao::desativarrmenu() {
    if (SetPanel(PanelScanMarker, "PanelScanMarker", true)) SetPanel(PanelMenu, "PanelMenu", false);
}
