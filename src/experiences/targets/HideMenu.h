#pragma once
// Hides the scene object it sits on as soon as that object is made; it stays
// hidden unless something else shows it.

#include "zelto/Component.h"

class HideMenu : public zelto::Component {
public:
    void OnCreate() override;
};
