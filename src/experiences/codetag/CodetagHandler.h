#pragma once
// The coded-marker scene's handler: a fresh copy of the right augmentation
// under each marker found, removed when it is lost; the description word of a
// numeric ID and the cache of instance-image textures for the panels; and a
// raised limit of tracked images while the AR engine runs.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "experiences/codetag/AugmentationObject.h"
#include "zelto/Component.h"
#include "zelto/Event.h"
#include "zelto/Object.h"

namespace trekora {
class CodetagBehaviour;
}
namespace zelto {
class PixelTexture;
class SceneObject;
}

class CodetagHandler : public zelto::SwitchableComponent {
public:
    static constexpr int PERSISTENT_NUMBER_OF_CHILDREN = 2;
    // Images tracked at once while the engine runs.
    static constexpr int RUNNING_IMAGE_LIMIT = 10;

    std::vector<AugmentationObject> AugmentationObjects;

    // Bound in the scene to the marker template's found and lost events.
    void OnCodetagFound(trekora::CodetagBehaviour* marker);
    void OnCodetagLost(trekora::CodetagBehaviour* marker);

    // "Oxygen Tank", "Astronaut", "Drone", "Fissure" by the remainder of the
    // ID divided by 4; "Unknown" for negative remainders; "" when the ID is not
    // a signed 32-bit number.
    static std::string GetNumericCodetagDescription(const trekora::CodetagBehaviour* marker);
    // The same word for an ID text.
    static std::string DescriptionOfIdText(const std::string& idText);
    // The instance-image texture of the marker, made once per ID (data type
    // and text); null, and nothing kept, when the marker has no image.
    static std::shared_ptr<zelto::PixelTexture> RetrieveStoredTextureForCodetagTarget(
        trekora::CodetagBehaviour* marker);

    // A new copy of the template for the ID, or null.
    zelto::SceneObject* GetCodetagAugmentation(const std::string& idText);
    void DestroyChildAugmentations(trekora::CodetagBehaviour* marker);

    void OnEngineStarted();
    void OnEngineStopped();

    void OnStart() override;
    void OnDestroy() override;

private:
    std::map<std::string, zelto::Ref<zelto::SceneObject>> mCodetagAugmentationObjects;
    zelto::ListenerId mStartedListener = 0;
    zelto::ListenerId mStoppedListener = 0;
    // The limit seen before raising it, put back at the stop.
    int mLimitBeforeRaise = 0;
    bool mLimitRaised = false;
};
