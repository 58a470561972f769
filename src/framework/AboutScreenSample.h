#pragma once
// The experiences a stand-alone about scene can describe. AboutManager looks
// the table up by a value's name, so a name the table lacks ("Codetag",
// "ModelTargets") shows "Key not found.".

#include <cstdint>
#include <string>

enum class AboutScreenSample : int32_t {
    ImageTargets = 0,
    Codetag = 1,
    CylinderTargets = 2,
    MultiTargets = 3,
    CloudReco = 4,
    VirtualButtons = 5,
    ModelTargets = 6,
    GroundPlane = 7,
    BackgroundTextureAccess = 8,
    OcclusionManagement = 9,
    Books = 10,
    ModelTargetsTest = 11,
};

// The value's name ("ImageTargets"); the number as text for a value outside the enumeration.
std::string AboutScreenSampleName(AboutScreenSample value);
