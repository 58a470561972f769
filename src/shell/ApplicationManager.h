#pragma once
// A quit button for any scene.

#include "zelto/Engine.h"

class ApplicationManager : public zelto::SwitchableComponent {
public:
    void Quit();
};
