#pragma once
// The loading scene: a bar that fills at a steady rate, then the main menu.

#include <string>

#include "zelto/Engine.h"

class LoadingControl : public zelto::SwitchableComponent {
public:
    zelto::Ref<zelto::Transform> LoadingBar;
    std::string MainMenuScene;

    void OnUpdate() override;

    float amount() const { return currentAmount; }

private:
    friend struct LoadingControlFields;
    float currentAmount = 0.0f;  // percent, never clamped
    float speed = 0.0f;          // percent per second of game time
};
