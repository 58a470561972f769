#pragma once
// The property records of a shader effect: values written once per play,
// and values animated from a start to an end over a delay and a duration.
// Three-component vectors reach the shader with w = 0.

#include <string>

#include "zelto/Math.h"
#include "zelto/TypeRegistry.h"

namespace VFX {

struct StaticScalarProperty {
    std::string name;
    float value = 0;
};

struct StaticVectorProperty {
    std::string name;
    zelto::Vector3 value = zelto::Vector3::zero();
};

struct StaticColor {
    std::string name;
    zelto::Color color = zelto::Color::white();
};

struct DynamicScalarProperty {
    std::string name;
    float startValue = 0;
    float endValue = 0;
    float delay = 0;
    float duration = 0;
};

struct DynamicVectorProperty {
    std::string name;
    zelto::Vector3 startValue = zelto::Vector3::zero();
    zelto::Vector3 endValue = zelto::Vector3::zero();
    float delay = 0;
    float duration = 0;
};

struct DynamicColor {
    std::string name;
    zelto::Color startColor = zelto::Color::white();
    zelto::Color endColor = zelto::Color::white();
    float delay = 0;
    float duration = 0;
};

}  // namespace VFX

ZELTO_DECLARE_RECORD(VFX::StaticScalarProperty)
ZELTO_DECLARE_RECORD(VFX::StaticVectorProperty)
ZELTO_DECLARE_RECORD(VFX::StaticColor)
ZELTO_DECLARE_RECORD(VFX::DynamicScalarProperty)
ZELTO_DECLARE_RECORD(VFX::DynamicVectorProperty)
ZELTO_DECLARE_RECORD(VFX::DynamicColor)
