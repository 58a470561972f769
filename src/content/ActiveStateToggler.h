#pragma once
// Switches its own object on or off (for editor bindings).

#include "zelto/Component.h"

class ActiveStateToggler : public zelto::Component {
public:
    void ToggleActive();
};
