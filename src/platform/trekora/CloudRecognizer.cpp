/*
 * Runs cloud recognition as a small state machine driven by OnUpdate. The first step with a
 * running engine makes the one attempt to initialize; after that each step calls Scan, which opens
 * a query, waits out its latency and then takes an error or a result from the session player.
 * Changes of the scanning state pass through SetStarted, which keeps StateChanged free of repeats.
 * Observers made from results are remembered in mMadeObservers so that ClearObservers can undo
 * them later.
 */
#include "trekora/CloudRecognizer.h"

#include <cstdlib>

#include "trekora/ArEngine.h"
#include "zelto/AssetStore.h"
#include "zelto/DataFile.h"
#include "zelto/Engine.h"
#include "zelto/Log.h"
#include "zelto/SceneObject.h"
#include "zelto/TypeRegistry.h"

namespace trekora {

namespace {
// A finished query must not slip a frame on the float step's rounding.
constexpr double TIME_EPSILON = 1e-6;

std::string FromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}
}  // namespace

void CloudRecognizer::OnEnable() {
    // Scanning resumes at the next per-frame step.
}

void CloudRecognizer::OnDisable() {
    // The query is dropped, not paused: after enabling again, Scan opens a new one with the full
    // latency.
    mRequesting = false;
    SetStarted(false);
}

void CloudRecognizer::OnDestroy() { mMadeObservers.clear(); }

void CloudRecognizer::OnUpdate() {
    ArEngine& ar = ArEngine::Of(engine());
    if (!ar.IsRunning()) {
        mRequesting = false;
        SetStarted(false);
        return;
    }
    if (!mInitTried) TryInitialize();
    // Initialization errors after the start are reported as they come.
    int code = 0;
    while (ar.player().TakeCloudInitError(code)) InitErrorReported.Invoke(static_cast<CloudInitError>(code));
    // Checked after the events above, because one of their handlers may have switched the
    // component off during this step.
    if (!mInitialized || !activeAndEnabled()) return;
    Scan();
}

void CloudRecognizer::TryInitialize() {
    // Set before anything can fail, so a failed start is not tried again and its error is not
    // repeated each frame.
    mInitTried = true;
    int code = 0;
    // The service's own error comes before the key check and ends the attempt, even when keys are
    // present.
    if (ArEngine::Of(engine()).player().TakeCloudInitError(code)) {
        InitErrorReported.Invoke(static_cast<CloudInitError>(code));
        return;
    }
    if (!ReadKeys()) {
        zelto::Log::Error("Cloud recognition has no access keys: set them in the assets' " + SettingsFile +
                          " or in KORVAMO_CLOUD_ACCESS_KEY and KORVAMO_CLOUD_SECRET_KEY.");
        InitErrorReported.Invoke(CloudInitError::SERVICE_MISSING_AUTHENTICATION);
        return;
    }
    mInitialized = true;
    Initialized.Invoke(this);
}

bool CloudRecognizer::ReadKeys() {
    mAccessKey = FromEnvironment("KORVAMO_CLOUD_ACCESS_KEY");
    mSecretKey = FromEnvironment("KORVAMO_CLOUD_SECRET_KEY");
    // The environment wins only as a pair. With just one variable set, both keys are taken from
    // the settings file, so the two sources are never mixed.
    if (!mAccessKey.empty() && !mSecretKey.empty()) return true;
    const auto file = zelto::AssetStore::Of(engine()).root() / SettingsFile;
    if (zelto::NothingAt(file)) return false;
    try {
        const nlohmann::json settings = zelto::ReadJsonFile(file, "the cloud service settings");
        auto key = [&](const char* name) {
            // A missing key or one that is not a string becomes empty text, which the last line of
            // ReadKeys counts as no key.
            if (!settings.is_object() || !settings.contains(name) || !settings[name].is_string()) return std::string();
            return settings[name].get<std::string>();
        };
        mAccessKey = key("accessKey");
        mSecretKey = key("secretKey");
    } catch (const zelto::LoadError&) {
        // The reader's message may quote the file's text, and so a key.
        zelto::Log::Error("The cloud service settings " + file.string() + " cannot be read as JSON.");
        // One key may still be held from the environment; clearing both makes the final check
        // fail.
        mAccessKey.clear();
        mSecretKey.clear();
    }
    return !mAccessKey.empty() && !mSecretKey.empty();
}

void CloudRecognizer::SetStarted(bool started) {
    if (mStarted == started) return;
    mStarted = started;
    StateChanged.Invoke(started);
}

void CloudRecognizer::Scan() {
    SetStarted(true);
    const double now = engine().time().time();
    if (!mRequesting) {
        // Opening a query takes a step of its own. With a latency of 0.5 and a time of 10.0 it
        // ends at 10.5, and the next query opens no earlier than the step after that.
        mRequesting = true;
        mQueryEnds = now + QueryLatency;
        return;
    }
    if (now + TIME_EPSILON < mQueryEnds) return;
    mRequesting = false;
    SessionPlayer& player = ArEngine::Of(engine()).player();
    int code = 0;
    // An error uses up the finished query: what is in view waits for a later one.
    if (player.TakeCloudUpdateError(code)) {
        UpdateErrorReported.Invoke(static_cast<CloudUpdateError>(code));
        return;
    }
    const auto& view = player.cloudView();
    if (view.empty()) return;
    // A copy: the handlers may change what the player holds.
    const CloudSearchResult result = view.front();
    NewSearchResult.Invoke(result);
}

void CloudRecognizer::ClearObservers(bool destroyObjects) {
    ArEngine& ar = ArEngine::Of(engine());
    std::vector<zelto::Ref<ImageTargetBehaviour>> made;
    // The list is emptied first, so a handler that calls EnableObservers during the loop adds to
    // the new list and does not disturb this one.
    made.swap(mMadeObservers);
    for (auto& ref : made) {
        ImageTargetBehaviour* observer = ref.get();
        // The object may have been destroyed elsewhere since the observer was made.
        if (!observer) continue;
        if (destroyObjects) {
            engine().Destroy(&observer->sceneObject());
            continue;
        }
        // Reported under its name, then no longer observed.
        observer->ReportStatus(TargetStatus::NotObserved());
        observer->TargetName.clear();
        ar.ObserverRenamed();
    }
}

ImageTargetBehaviour* CloudRecognizer::EnableObservers(const CloudSearchResult& result, zelto::SceneObject* target) {
    if (!target) return nullptr;
    ImageTargetBehaviour* observer = target->FindComponent<ImageTargetBehaviour>();
    if (!observer) observer = target->Attach<ImageTargetBehaviour>();
    // Set before the two engine calls, so both see the observer under its new name.
    observer->TargetName = result.TargetName;
    ArEngine& ar = ArEngine::Of(engine());
    ar.ObserverRenamed();
    ar.ObserverEnabled(observer);
    bool known = false;
    // Reusing an object must not list its observer twice. One that the object already had is
    // listed too, so ClearObservers also removes it.
    for (auto& ref : mMadeObservers) known |= ref.get() == observer;
    if (!known) mMadeObservers.emplace_back(observer);
    return observer;
}

}  // namespace trekora

using trekora::CloudRecognizer;

ZELTO_COMPONENT(CloudRecognizer, "CloudRecognizer") {
    t.Field("QueryLatency", &CloudRecognizer::QueryLatency);
    t.Field("SettingsFile", &CloudRecognizer::SettingsFile);
}
