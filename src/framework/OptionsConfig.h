#pragma once
// Which options an experience's options panel offers.

#include <string>
#include <vector>

#include "zelto/Component.h"
#include "zelto/SceneObject.h"
#include "zelto/Object.h"
#include "zelto/TypeRegistry.h"

struct Option {
    std::string name;  // a label for the editor only
    bool enabled = false;
    zelto::Ref<zelto::SceneObject> m_Object;
};
ZELTO_DECLARE_RECORD(Option)

class OptionsConfig : public zelto::SwitchableComponent {
public:
    std::vector<Option> options;

    bool AnyOptionsEnabled() const;
};
