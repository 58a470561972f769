#pragma once
// Swaps the scan screen's scan-marker panel for its menu panel and back.

#include "zelto/Engine.h"

class Minhafuncao : public zelto::SwitchableComponent {
public:
    zelto::Ref<zelto::Transform> PanelScanMarker;
    zelto::Ref<zelto::Transform> PanelMenu;

    void Ativarmenu();
    void desativarrmenu();
};
