#pragma once
// The AR engine: start-up, the engine's events, its world, camera device and
// play modes, the registry of observers, and the session source that feeds
// them. One per zelto engine, kept as its service and made on first use:
//
//   auto& ar = trekora::ArEngine::Of(engine());
//   ar.OnInitialized.Subscribe([](trekora::InitError e) { ... });  // late: called at once
//   ar.OnStarted.Subscribe([] { ... });
//
// Start-up: the app launches the engine when it starts (trekora::Install
// calls Launch), before its first scene: the engine initializes then, unless
// its configuration delays it (ManualInitialization), in which case a later
// Initialize() does. So every scene, with an AR camera or without, finds the
// result reported. Initialization reports its result (0 for success) through
// OnInitialized. The engine starts, raising OnStarted, at the first AR step
// (FramePhase::AR) at which it is initialized and its AR camera component is
// enabled and has started, so every component of the scene has subscribed
// by then. Disabling or destroying the AR camera component stops it
// (OnStopped) at once.
//
// The AR step runs before the start and per-frame steps of components: the
// session's entries up to the current time are applied there.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "trekora/ArConfiguration.h"
#include "trekora/ArTypes.h"
#include "trekora/CameraDevice.h"
#include "trekora/Session.h"
#include "trekora/SessionPlayer.h"
#include "trekora/World.h"
#include "zelto/Engine.h"
#include "zelto/Event.h"
#include "zelto/Object.h"

namespace trekora {

class ArCameraBehaviour;
class DevicePoseBehaviour;
class Observer;

// The initialized event: a subscriber that comes after the result is called
// at once with it (and stays subscribed for a later initialization).
class InitializedEvent {
public:
    using Fn = std::function<void(InitError)>;
    zelto::ListenerId Subscribe(Fn fn);
    bool Unsubscribe(zelto::ListenerId id) { return mSignal.Unsubscribe(id); }
    size_t size() const { return mSignal.size(); }
    // Whether a result has been reported since the last de-initialization.
    bool reported() const { return mReported; }

private:
    friend class ArEngine;
    void Report(InitError result);
    void Forget() { mReported = false; }
    zelto::Signal<InitError> mSignal;
    bool mReported = false;
    InitError mResult = InitError::NONE;
};

class ArEngine {
public:
    explicit ArEngine(zelto::Engine& engine);
    ~ArEngine();
    ArEngine(const ArEngine&) = delete;
    ArEngine& operator=(const ArEngine&) = delete;

    // The engine's AR layer, made on first use (with no play mode, as on a device).
    static ArEngine& Of(zelto::Engine& engine);
    static ArEngine* Find(zelto::Engine& engine);

    static std::string Version() { return TREKORA_VERSION; }

    zelto::Engine& engine() const { return *mEngine; }

    // --- start-up ---
    // The engine's own configuration, for when no scene has an ArConfiguration.
    void Configure(const ArConfig& config);
    // What the app does at its start: initialize, unless the configuration delays it.
    void Launch();
    void Initialize();
    void Deinitialize();
    bool IsInitialized() const { return mInitialized; }
    bool IsRunning() const { return mRunning; }
    // The result of the last initialization (NONE before one).
    InitError initError() const { return mInitError; }
    // The scene's ArConfiguration, else the one the engine last used, else defaults.
    ArConfig configuration() const;
    FusionProvider activeFusionProvider() const { return mFusionProvider; }
    // Whether the device accepts static device tracking (the session says).
    bool staticModeSupported() const { return mStaticModeSupported; }

    InitializedEvent OnInitialized;
    zelto::Signal<> OnStarted;
    zelto::Signal<> OnStopped;
    // Timeline entries of kinds that other parts of the layer handle.
    zelto::Signal<const SessionExtension&> OnSessionEvent;

    // --- parts ---
    World& world() { return mWorld; }
    CameraDevice& cameraDevice() { return mCameraDevice; }
    // The main component, while it is alive.
    ArCameraBehaviour* arCamera() const;
    // The main component's device pose observer, or null.
    DevicePoseBehaviour* devicePose() const;

    // --- play modes ---
    DesktopPlayMode& desktopPlayMode() { return mPlayMode; }
    const DesktopPlayMode& desktopPlayMode() const { return mPlayMode; }
    bool IsPlayModeActive() const { return mPlayMode.available; }
    bool IsPlayingRecording() const { return IsPlayModeActive() && mPlayMode.playMode == PlayMode::RECORDED_SESSION; }
    bool IsUsingLiveCamera() const { return IsPlayModeActive() && mPlayMode.playMode == PlayMode::LIVE_CAMERA; }

    // --- the session source ---
    SessionPlayer& player() { return mPlayer; }
    // A session to play from the next initialization on, whatever the play
    // mode (tests and tools); null goes back to the play mode's.
    void UseSession(std::shared_ptr<const Session> session);
    // A session loaded ahead (the app checks its file before the run starts);
    // initialization takes it when the recording play mode names its path.
    void Preload(std::filesystem::path path, std::shared_ptr<const Session> session);
    // Lets sessions hold timeline entries of another kind under this key; the
    // player raises them through OnSessionEvent. Register before the session loads.
    void RegisterEntryKind(std::string key);
    const EntryKinds& entryKinds() const { return mEntryKinds; }
    // Where a sequence path points: as given when it exists, else under the engine's assets folder.
    std::filesystem::path ResolveSessionPath(const std::string& path) const;

    // The AR step; the engine's FramePhase::AR hook calls it.
    void Step();
    // Run at each AR step while running, after the session player's own step:
    // the live feed applies what the trackers saw in the frame there. One at a
    // time; an empty function removes it.
    void SetTrackingStep(std::function<void()> step) { mTrackingStep = std::move(step); }

    // --- used by the layer's components ---
    void Register(Observer* observer);
    void Unregister(Observer* observer);
    void ObserverEnabled(Observer* observer);
    void ObserverRenamed() { mPlayer.MarkUnbound(); }
    const std::vector<zelto::Ref<Observer>>& observers() const { return mObservers; }
    void CameraCreated(ArCameraBehaviour* camera);
    void CameraDisabled(ArCameraBehaviour* camera);
    void CameraDestroyed(ArCameraBehaviour* camera);

private:
    void Start();
    void Stop();
    void ApplyDeviceFacts(const Session* session);

    zelto::Engine* mEngine;
    zelto::Engine::HookId mHook = 0;
    bool mInitialized = false;
    bool mRunning = false;
    bool mFirstStep = false;
    InitError mInitError = InitError::NONE;
    FusionProvider mFusionProvider = FusionProvider::UNKNOWN;
    bool mStaticModeSupported = true;
    ArConfig mConfig;
    DesktopPlayMode mPlayMode;
    World mWorld;
    CameraDevice mCameraDevice;
    SessionPlayer mPlayer;
    std::shared_ptr<const Session> mExplicitSession;
    std::filesystem::path mPreloadedPath;
    std::shared_ptr<const Session> mPreloaded;
    EntryKinds mEntryKinds;
    std::function<void()> mTrackingStep;
    zelto::Ref<ArCameraBehaviour> mCamera;
    std::vector<zelto::Ref<Observer>> mObservers;
    std::vector<zelto::Ref<Observer>> mToSync;
};

}  // namespace trekora
