#pragma once
// The template image target of the cloud experience: the cloud-specific
// found and lost steps, and a reset when the target has been extended
// tracked for 3 seconds.

#include <optional>

#include "trekora/CloudRecognizer.h"
#include "trekora/ObserverEventHandler.h"
#include "zelto/Object.h"
#include "zelto/Routine.h"

class CloudContentManager;
class CloudRecoEventHandler;

class CloudObserverEventHandler : public trekora::ObserverEventHandler {
public:
    static constexpr float RESET_SECONDS = 3.0f;

    // Hands the result to the content manager.
    void TargetCreated(const trekora::CloudSearchResult& result);
    // The scene's binding of OnTargetCreated: the result of the handler that raised it.
    void TargetCreatedBy(CloudRecoEventHandler* source);
    void OnReset();
    void OnTargetStatusChanged(trekora::Observer* observer, trekora::TargetStatus status);

    bool resetPending() const { return mResetCloudRecoTimer.has_value(); }

    void OnStart() override;
    void OnDestroy() override;

protected:
    void OnTrackingFound() override;
    void OnTrackingLost() override;

private:
    zelto::Routine ResetCloudReco();

    zelto::Ref<trekora::CloudRecognizer> mCloudRecoBehaviour;
    zelto::Ref<CloudContentManager> mCloudContentManager;
    // Set from the start of a reset routine until the next tracked status.
    std::optional<zelto::RoutineHandle> mResetCloudRecoTimer;
    zelto::Ref<trekora::Observer> mSubscribed;
    zelto::ListenerId mStatusListener = 0;
};
