#pragma once
// The AR engine's cloud recognition component: it sends camera frames to a
// cloud image database and reports each recognized image as a search result.
//
// It initializes once the AR engine runs: with the service's keys (the
// settings file `SettingsFile` under the assets folder, or the environment
// variables KORVAMO_CLOUD_ACCESS_KEY and KORVAMO_CLOUD_SECRET_KEY, which
// win), unless the service reports an initialization error. The keys are
// kept here only: never logged, never in messages.
//
// While enabled and initialized it scans: one query after another, each
// outstanding for QueryLatency seconds of game time (requesting() is true
// meanwhile). A finished query reports an update error if the service had
// one, else the first database target the service sees, as a new search
// result. Disabling stops scanning and drops the outstanding query. What the
// service sees and its errors come from the recorded session ("cloud"
// entries, docs/session-format.md).

#include <functional>
#include <string>
#include <vector>

#include "trekora/CloudTypes.h"
#include "trekora/TargetObservers.h"
#include "zelto/Component.h"
#include "zelto/Event.h"
#include "zelto/Object.h"

namespace zelto {
class SceneObject;
}

namespace trekora {

class CloudRecognizer : public zelto::SwitchableComponent {
public:
    // Seconds of game time a query is outstanding.
    float QueryLatency = 0.5f;
    // The keys' settings file, inside the assets folder.
    std::string SettingsFile = "settings/cloud.json";

    // Raised once cloud recognition is initialized.
    zelto::Signal<CloudRecognizer*> Initialized;
    // Raised once per recognized target.
    zelto::Signal<const CloudSearchResult&> NewSearchResult;
    // Raised when scanning starts (true) or stops (false).
    zelto::Signal<bool> StateChanged;
    zelto::Signal<CloudInitError> InitErrorReported;
    zelto::Signal<CloudUpdateError> UpdateErrorReported;

    bool initialized() const { return mInitialized; }
    bool requesting() const { return mRequesting; }
    bool recognitionStarted() const { return mStarted; }

    // Removes the observers made from earlier results. Their scene objects
    // stay unless `destroyObjects`; a removed observer reports no pose.
    void ClearObservers(bool destroyObjects);
    // Makes the result a tracked image target whose observer lives on the
    // object (its image-target observer, or a new one). Null for no object.
    ImageTargetBehaviour* EnableObservers(const CloudSearchResult& result, zelto::SceneObject* target);

    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate() override;
    void OnDestroy() override;

private:
    void TryInitialize();
    bool ReadKeys();
    void SetStarted(bool started);
    void Scan();

    bool mInitTried = false;
    bool mInitialized = false;
    bool mRequesting = false;
    bool mStarted = false;
    double mQueryEnds = 0;
    std::string mAccessKey;
    std::string mSecretKey;
    std::vector<zelto::Ref<ImageTargetBehaviour>> mMadeObservers;
};

}  // namespace trekora
