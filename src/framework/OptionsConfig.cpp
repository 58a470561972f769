/*
 * Lists options for the editor and answers whether at least one is switched on.
 */
#include "framework/OptionsConfig.h"

#include <algorithm>

ZELTO_RECORD(Option, "Option") {
    t.Field("name", &Option::name);
    t.Field("enabled", &Option::enabled);
    t.Field("m_Object", &Option::m_Object);
}

ZELTO_COMPONENT(OptionsConfig, "OptionsConfig") { t.Field("options", &OptionsConfig::options); }

// An empty list gives false, and m_Object plays no part.
bool OptionsConfig::AnyOptionsEnabled() const {
    return std::any_of(options.begin(), options.end(), [](const Option& o) { return o.enabled; });
}
