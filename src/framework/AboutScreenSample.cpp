/*
 * Registers the about-scene experiences with the type registry and turns a value back into its
 * name. The two lists are independent: the registration pairs each name with its value, while the
 * function relies on position alone, so adding or renaming an experience means changing both.
 */
#include "framework/AboutScreenSample.h"

#include <array>
#include <string_view>

#include "zelto/TypeRegistry.h"

ZELTO_ENUM(AboutScreenSample, "AboutScreenSample",
           {{"ImageTargets", AboutScreenSample::ImageTargets},
            {"Codetag", AboutScreenSample::Codetag},
            {"CylinderTargets", AboutScreenSample::CylinderTargets},
            {"MultiTargets", AboutScreenSample::MultiTargets},
            {"CloudReco", AboutScreenSample::CloudReco},
            {"VirtualButtons", AboutScreenSample::VirtualButtons},
            {"ModelTargets", AboutScreenSample::ModelTargets},
            {"GroundPlane", AboutScreenSample::GroundPlane},
            {"BackgroundTextureAccess", AboutScreenSample::BackgroundTextureAccess},
            {"OcclusionManagement", AboutScreenSample::OcclusionManagement},
            {"Books", AboutScreenSample::Books},
            {"ModelTargetsTest", AboutScreenSample::ModelTargetsTest}});

std::string AboutScreenSampleName(AboutScreenSample value) {
    // Entry i has to be the name of value i. The enumeration runs from 0 to 11 without gaps, so
    // Books, value 10, reads names[10].
    static constexpr std::array<std::string_view, 12> names = {
        "ImageTargets", "Codetag", "CylinderTargets", "MultiTargets", "CloudReco", "VirtualButtons",
        "ModelTargets", "GroundPlane", "BackgroundTextureAccess", "OcclusionManagement", "Books", "ModelTargetsTest"};
    auto i = static_cast<int32_t>(value);
    // The lower bound is needed because the value is signed: -1 cast to size_t would index far
    // past the array.
    if (i >= 0 && i < static_cast<int32_t>(names.size())) return std::string(names[static_cast<size_t>(i)]);
    // An undeclared value reads as its number, so a bad value stays visible in logs.
    return std::to_string(i);
}
