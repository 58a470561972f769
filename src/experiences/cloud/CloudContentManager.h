#pragma once
// The cloud experience's content: the info text of the latest result, and
// the augmentation of the recognized target, moved onto the template target
// and, when another replaces it, back to where it came from.

#include <array>
#include <map>
#include <string>
#include <vector>

#include "trekora/CloudTypes.h"
#include "zelto/Component.h"
#include "zelto/Object.h"
#include "zelto/SceneObject.h"
#include "zelto/Transform.h"
#include "zelto/TypeRegistry.h"
#include "zelto/ui/Text.h"

class CloudContentManager : public zelto::SwitchableComponent {
public:
    // Which scene object augments which database target.
    struct AugmentationObject {
        std::string TargetName;
        zelto::Ref<zelto::SceneObject> Augmentation;
    };

    zelto::Ref<zelto::Transform> CloudTarget;
    zelto::Ref<zelto::TextGraphic> CloudTargetInfo;
    std::vector<AugmentationObject> AugmentationObjects;

    // Shows or hides the nearest canvas at or above the info text.
    void ShowTargetInfo(bool showInfo);
    void HandleTargetFinderResult(const trekora::CloudSearchResult& result);

    // The star text of a tracking rating; ratings above 5 count as 5.
    static const std::string& StarsOf(int rating);
    // The info text of a result.
    static std::string InfoText(const trekora::CloudSearchResult& result);

    zelto::Transform* currentAugmentation() const { return mCurrentAugmentation.get(); }

    void OnStart() override;

private:
    static void SetLayerAndShow(zelto::Transform& root, const char* layerName);

    static const std::array<std::string, 6> mStarRatings;
    std::map<std::string, zelto::Ref<zelto::SceneObject>> mAugmentations;
    zelto::Ref<zelto::Transform> mContentManagerParent;
    zelto::Ref<zelto::Transform> mCurrentAugmentation;
};

ZELTO_DECLARE_RECORD(CloudContentManager::AugmentationObject)
