#pragma once
// Beside the AR engine's cloud recognition component: its events, the two
// scanning icons, and each new search result turned into a tracked target
// on the template image target.

#include <optional>

#include "trekora/CloudRecognizer.h"
#include "trekora/TargetObservers.h"
#include "zelto/Component.h"
#include "zelto/Event.h"
#include "zelto/Object.h"
#include "zelto/ui/Image.h"

class CloudRecoEventHandler : public zelto::SwitchableComponent {
public:
    zelto::Ref<trekora::ImageTargetBehaviour> ImageTargetBehaviour;
    zelto::Ref<zelto::Image> CloudActivityIcon;
    zelto::Ref<zelto::Image> CloudIdleIcon;
    // Raised after a search result became a tracked target. Scene bindings
    // get this handler, whose lastSearchResult() is the result; run-time
    // listeners may read it the same way.
    zelto::Event<CloudRecoEventHandler*> OnTargetCreated;

    void OnInitialized(trekora::CloudRecognizer* cloud);
    void OnStateChanged(bool scanning);
    void OnNewSearchResult(const trekora::CloudSearchResult& result);
    void SetCloudActivityIconVisible(bool visible);

    const std::optional<trekora::CloudSearchResult>& lastSearchResult() const { return mLastResult; }

    void OnStart() override;
    void OnUpdate() override;
    void OnDestroy() override;

private:
    zelto::Ref<trekora::CloudRecognizer> mCloudRecoBehaviour;
    std::optional<trekora::CloudSearchResult> mLastResult;
    zelto::ListenerId mInitializedListener = 0;
    zelto::ListenerId mResultListener = 0;
    zelto::ListenerId mStateListener = 0;
};
