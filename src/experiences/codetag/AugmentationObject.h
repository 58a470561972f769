#pragma once
// Which template augments which coded-marker ID.

#include <string>

#include "zelto/Object.h"
#include "zelto/SceneObject.h"
#include "zelto/TypeRegistry.h"

struct AugmentationObject {
    // The marker ID in the text form CodetagUtilities::GetCodetagId gives.
    std::string CodetagID;
    // The template copied onto each marker with this ID.
    zelto::Ref<zelto::SceneObject> Augmentation;
};

ZELTO_DECLARE_RECORD(AugmentationObject)
