/*
 * Carries the AR layer from start-up to shutdown. Initialize settles on a configuration, a session
 * and a result code, sets up world, camera device and player, and reports through OnInitialized.
 * After that the frame hook calls Step, which starts the engine once the camera component is
 * ready, plays the session up to the frame's time, runs the tracking step and syncs newly enabled
 * observers. Being initialized and running are separate states: a run starts only after a
 * successful initialization, and Deinitialize ends the run before it clears the rest.
 */
#include "trekora/ArEngine.h"

#include <algorithm>
#include <system_error>

#include "trekora/ArCameraBehaviour.h"
#include "trekora/DevicePoseBehaviour.h"
#include "trekora/Observer.h"
#include "zelto/Application.h"
#include "zelto/Input.h"
#include "zelto/Log.h"
#include "zelto/AssetStore.h"
#include "zelto/Text.h"

namespace trekora {

// ---------------------------------------------------------------------------
// The initialized event
// ---------------------------------------------------------------------------

zelto::ListenerId InitializedEvent::Subscribe(Fn fn) {
    // The signal is given fn without moving it, because the next line may still call it. The
    // replay covers failures as well as success.
    zelto::ListenerId id = mSignal.Subscribe(fn);
    if (mReported) fn(mResult);
    return id;
}

void InitializedEvent::Report(InitError result) {
    // State is stored before the signal fires, so a handler that asks reported() or subscribes
    // another listener during the call already meets this result.
    mReported = true;
    mResult = result;
    mSignal.Invoke(result);
}

// ---------------------------------------------------------------------------
// The service
// ---------------------------------------------------------------------------

ArEngine::ArEngine(zelto::Engine& engine)
    : mEngine(&engine), mWorld(*this), mCameraDevice(*this), mPlayer(*this) {
    // The hook captures this, so the destructor has to remove it before the object goes.
    mHook = engine.AddHook(zelto::FramePhase::AR, [this] { Step(); });
}

ArEngine::~ArEngine() { mEngine->RemoveHook(mHook); }

ArEngine& ArEngine::Of(zelto::Engine& engine) {
    if (ArEngine* ar = engine.Get<ArEngine>()) return *ar;
    return engine.Set(std::make_shared<ArEngine>(engine));
}


// Unlike Of, this makes nothing and gives null when the engine has no AR layer yet.
ArEngine* ArEngine::Find(zelto::Engine& engine) { return engine.Get<ArEngine>(); }

void ArEngine::Configure(const ArConfig& config) { mConfig = config; }

void ArEngine::Launch() {
    if (!configuration().ManualInitialization) Initialize();
}

ArConfig ArEngine::configuration() const {
    if (auto* c = mEngine->FindFirst<ArConfiguration>(true)) return c->values();
    return mConfig;
}

ArCameraBehaviour* ArEngine::arCamera() const { return mCamera.get(); }

DevicePoseBehaviour* ArEngine::devicePose() const {
    ArCameraBehaviour* camera = arCamera();
    return camera ? camera->devicePose() : nullptr;
}

// Tries the path as given, then under the assets root, then without a leading assets folder. With
// root "/app/assets", "Assets/rec/a" is tried as "/app/assets/Assets/rec/a" and then as
// "/app/assets/rec/a". If nothing exists, the path comes back unchanged. The error_code overloads
// make a failed lookup count as "not there" instead of throwing.
std::filesystem::path ArEngine::ResolveSessionPath(const std::string& text) const {
    std::filesystem::path path(text);
    std::error_code ec;
    if (path.empty() || std::filesystem::exists(path, ec) || path.is_absolute()) return path;
    const std::filesystem::path& root = zelto::AssetStore::Of(*mEngine).root();
    if (std::filesystem::exists(root / path, ec)) return root / path;
    // A path may name the assets folder first ("Assets/...", any case): then
    // it counts from the assets folder itself.
    auto it = path.begin();
    if (it != path.end() && zelto::ToLower(it->string()) == "assets") {
        std::filesystem::path rest;
        for (++it; it != path.end(); ++it) rest /= *it;
        if (std::filesystem::exists(root / rest, ec)) return root / rest;
    }
    return path;
}

void ArEngine::UseSession(std::shared_ptr<const Session> session) { mExplicitSession = std::move(session); }

void ArEngine::RegisterEntryKind(std::string key) {
    if (std::find(mEntryKinds.begin(), mEntryKinds.end(), key) == mEntryKinds.end())
        mEntryKinds.push_back(std::move(key));
}

void ArEngine::Preload(std::filesystem::path path, std::shared_ptr<const Session> session) {
    mPreloadedPath = std::move(path);
    mPreloaded = std::move(session);
}

// ---------------------------------------------------------------------------
// Start-up
// ---------------------------------------------------------------------------

void ArEngine::Initialize() {
    // A failed attempt leaves mInitialized false, so it can be repeated; after a success, further
    // calls do nothing and report nothing.
    if (mInitialized) return;
    // Copying the scene's values here keeps them in force after that scene's component is gone.
    mConfig = configuration();
    InitError error = static_cast<InitError>(mConfig.InitErrorCode);

    std::shared_ptr<const Session> session = mExplicitSession;
    if (!session && IsPlayingRecording()) {
        std::filesystem::path path = ResolveSessionPath(mPlayMode.sessionPath);
        std::error_code ec;
        // equivalent() matches two spellings of the same file, and with ec it yields false instead
        // of throwing when a file is missing.
        if (mPreloaded && (path == mPreloadedPath || std::filesystem::equivalent(path, mPreloadedPath, ec))) {
            session = mPreloaded;
        } else {
            try {
                session = Session::Load(path, mEntryKinds);
                // Kept so that a later initialization with the same path need not read the file
                // again.
                Preload(path, session);
            } catch (const SessionError& e) {
                zelto::Log::Error(e.what());
                if (error == InitError::NONE) error = InitError::SESSION_UNREADABLE;
            }
        }
    }
    // The first code found wins: configuration, then load failure, then session. InitErrorCode 3
    // with a session code of 5 reports 3; InitErrorCode 0 reports 5.
    if (error == InitError::NONE && session) error = session->device.initError;

    mInitError = error;
    if (error != InitError::NONE) {
        mFusionProvider = FusionProvider::UNKNOWN;
        OnInitialized.Report(error);
        return;
    }
    mInitialized = true;
    // The facts are read before the session is moved into the player. The report comes last, so
    // its handlers find world, camera device and player set up.
    ApplyDeviceFacts(session.get());
    mWorld.SetMaxImageTargets(mConfig.MaxImageTargets);
    mPlayer.Load(std::move(session));
    OnInitialized.Report(InitError::NONE);
}

void ArEngine::ApplyDeviceFacts(const Session* session) {
    SessionDevice facts = session ? session->device : SessionDevice{};
    mFusionProvider = facts.fusionProvider;
    mStaticModeSupported = facts.staticMode;
    // Anchors and hit tests are a phone's: the device profile's touch screen says
    // it is one (inside the editor the engine emulates them on any machine).
    const auto* input = mEngine->Get<zelto::Input>();
    const auto* app = mEngine->Get<zelto::Application>();
    // A missing Input service counts as a phone. A desktop without touch passes only inside the
    // editor.
    const bool phone = !input || input->hasTouch() || (app && app->inEditor());
    mWorld.SetAnchorsSupported(facts.anchorsSupported && phone);
    mWorld.SetIllumination({});
    mCameraDevice.SetAbilities(facts.camera);
    mCameraDevice.ResetState();
}

void ArEngine::Deinitialize() {
    // A failed start is undone too: it has a reported result, which would otherwise still be
    // replayed to new subscribers.
    if (!mInitialized && !OnInitialized.reported()) return;
    // Comes first, so OnStopped handlers still see the engine initialized and its session loaded.
    Stop();
    mInitialized = false;
    mInitError = InitError::NONE;
    mFusionProvider = FusionProvider::UNKNOWN;
    OnInitialized.Forget();
    mPlayer.Unload();
    mWorld.SetIllumination({});
    mCameraDevice.ResetState();
}

void ArEngine::Start() {
    if (mRunning) return;
    // Set before OnStarted fires, and the queue is emptied before it too, so an observer enabled
    // by a handler is queued and stays queued.
    mRunning = true;
    mFirstStep = true;
    mToSync.clear();  // the first step brings every observer up to date
    OnStarted.Invoke();
}

void ArEngine::Stop() {
    if (!mRunning) return;
    mRunning = false;
    OnStopped.Invoke();
}

void ArEngine::Step() {
    if (mInitialized && !mRunning) {
        ArCameraBehaviour* camera = arCamera();
        if (camera && camera->activeAndEnabled() && camera->started()) Start();
    }
    // Tested again because an OnStarted handler may have stopped the engine. Otherwise a start
    // runs straight on into its first step.
    if (!mRunning) return;
    const bool first = mFirstStep;
    mFirstStep = false;
    mPlayer.Step(mEngine->time().frameTime(), first);
    if (mTrackingStep) mTrackingStep();
    // Goes by index and rereads the size, since adding to the vector may move its storage.
    // Observers destroyed meanwhile read as null and are passed over.
    if (!mToSync.empty()) {
        // A status handler may enable more observers while this runs.
        for (size_t i = 0; i < mToSync.size(); ++i)
            if (Observer* o = mToSync[i].get()) mPlayer.Sync(o);
        mToSync.clear();
    }
}

// ---------------------------------------------------------------------------
// Observers and the camera
// ---------------------------------------------------------------------------

void ArEngine::Register(Observer* observer) {
    mObservers.emplace_back(observer);
    mPlayer.MarkUnbound();
}

void ArEngine::Unregister(Observer* observer) {
    // Also drops entries whose observer is already gone, so dead references don't pile up.
    std::erase_if(mObservers, [observer](const zelto::Ref<Observer>& r) {
        return r.get() == observer || !r;
    });
    mPlayer.MarkUnbound();
}

void ArEngine::ObserverEnabled(Observer* observer) {
    // Nothing is queued while stopped, because the first step of the next run covers every
    // observer.
    if (mRunning) mToSync.emplace_back(observer);
}

void ArEngine::CameraCreated(ArCameraBehaviour* camera) {
    // The newest camera leads: a scene being replaced may still hold the old one.
    if (mCamera && mCamera.get() != camera) Stop();
    // After a stop, Step starts the engine again once this camera is enabled and has started.
    mCamera = camera;
}

void ArEngine::CameraDisabled(ArCameraBehaviour* camera) {
    if (camera == arCamera()) Stop();
}

void ArEngine::CameraDestroyed(ArCameraBehaviour* camera) {
    // A camera that was already replaced must not stop its successor's run when its old scene is
    // torn down.
    if (camera != arCamera()) return;
    Stop();
    mCamera.reset();
}

}  // namespace trekora
