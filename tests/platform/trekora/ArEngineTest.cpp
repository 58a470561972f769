/*
 * Exercises the AR engine's life cycle through its events and state: initialization, which
 * succeeds or fails with a code, then starting, stopping and de-initialization. A launch and an
 * enabled camera lead to a running engine by the second frame, and StartListener logs the events
 * so that tests can compare their exact order. Session text and an optional configuration, both
 * given before the launch, supply what the engine later reports, such as init errors, the fusion
 * provider and limits. Tests that loop over set-ups build a new engine for each, because these
 * results are kept in the engine.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ArTestSupport.h"
#include "trekora/DevicePoseBehaviour.h"
#include "zelto/Application.h"
#include "zelto/Text.h"

using namespace trekora;

namespace {

class ArEngineTest : public trekoratest::ArTest {};

// Subscribes in its start step, as the app's components do.
class StartListener : public zelto::SwitchableComponent {
public:
    std::vector<std::string> events;
    // Initialization may already be over when this runs. The "init" entry is still logged, because
    // OnInitialized calls a late subscriber at once with the stored result.
    void OnStart() override {
        auto& ar = ArEngine::Of(engine());
        mTokens[0] = ar.OnInitialized.Subscribe([this](InitError e) { events.push_back("init " + std::string(ToString(e))); });
        mTokens[1] = ar.OnStarted.Subscribe([this] { events.push_back("started"); });
        mTokens[2] = ar.OnStopped.Subscribe([this] { events.push_back("stopped"); });
    }
    // The callbacks capture this, so they must be removed before the component goes away;
    // otherwise a later event would call into a destroyed object.
    void OnDestroy() override {
        auto& ar = ArEngine::Of(engine());
        ar.OnInitialized.Unsubscribe(mTokens[0]);
        ar.OnStarted.Unsubscribe(mTokens[1]);
        ar.OnStopped.Unsubscribe(mTokens[2]);
    }

private:
    // Ids in the order of subscription: initialized, started, stopped. OnDestroy depends on the
    // same order to give each id back to its own event.
    zelto::ListenerId mTokens[3] = {};
};

TEST_F(ArEngineTest, StartsAfterTheSceneHasStartedAndCallsLateInitializedSubscribersAtOnce) {
    std::vector<InitError> early, late;
    // Subscribed before the launch, so this one waits for the result, while the listener below and
    // the late subscriber receive a result that already exists.
    ar().OnInitialized.Subscribe([&](InitError e) { early.push_back(e); });
    AddCamera();
    // Created after the camera, so it starts after it in the same frame.
    auto* listener = engine.CreateSceneObject("Listener")->Attach<StartListener>();
    Frames(1, DT);
    EXPECT_TRUE(ar().IsInitialized());
    EXPECT_FALSE(ar().IsRunning()) << "the engine starts at the next AR step";
    EXPECT_EQ(early, std::vector<InitError>{InitError::NONE});
    Frames(1, DT);
    EXPECT_TRUE(ar().IsRunning());
    EXPECT_EQ(listener->events, (std::vector<std::string>{"init NONE", "started"}));

    ar().OnInitialized.Subscribe([&](InitError e) { late.push_back(e); });
    EXPECT_EQ(late, std::vector<InitError>{InitError::NONE}) << "called at once with the result";
    // Further frames of a running engine must not raise the event again for the early subscriber.
    Frames(3, DT);
    EXPECT_EQ(early.size(), 1u) << "initialized is raised once";
    EXPECT_EQ(ArCameraBehaviour::Instance(engine), ar().arCamera());
}

TEST_F(ArEngineTest, AConfiguredInitErrorReachesTheSubscribersAndTheEngineNeverStarts) {
    struct Case {
        // Zero leaves the decision to the session, as in the second case. Any other value here
        // takes precedence over the session's initError, so 7 wins over 1.
        int configured;
        bool inScene;  // a scene's configuration, else the engine's own
        const char* session;
        InitError expected;
    } cases[] = {
        {2, false, "", InitError::MISSING_PERMISSION},
        {0, false, R"("device": {"initError": "UNSUPPORTED_DEVICE"})", InitError::UNSUPPORTED_DEVICE},
        {7, false, R"("device": {"initError": 1})", static_cast<InitError>(7)},  // the configured code wins
        {42, true, "", static_cast<InitError>(42)},
        {2, true, R"("device": {"initError": 1})", InitError::MISSING_PERMISSION},
    };
    for (const Case& c : cases) {
        zelto::Engine engine;  // a fresh engine each
        ArEngine& ar = ArEngine::Of(engine);
        // The session and the configuration have to be in place before Launch below, which is
        // where initialization takes its error code from.
        ar.UseSession(Session::Parse(trekoratest::SessionText(c.session, ""), "s.json"));
        if (c.inScene) {
            engine.CreateSceneObject("Configuration")->Attach<ArConfiguration>()->InitErrorCode = c.configured;
        } else {
            ArConfig config;
            config.InitErrorCode = c.configured;
            ar.Configure(config);
        }
        ar.Launch();
        engine.CreateSceneObject("ARCamera")->Attach<ArCameraBehaviour>();
        auto* listener = engine.CreateSceneObject("Listener")->Attach<StartListener>();
        // Four steps are twice what a successful start needs, so the absence of "started" shows
        // that the engine stays stopped rather than being slow to start.
        for (int i = 0; i < 4; ++i) engine.Step(DT);
        EXPECT_EQ(listener->events, std::vector<std::string>{"init " + std::string(ToString(c.expected))})
            << c.configured;
        EXPECT_FALSE(ar.IsInitialized());
        EXPECT_FALSE(ar.IsRunning());
        // Compares the code itself as well as its text, because a code without a name, such as 99,
        // turns into UNKNOWN_ERROR and the text alone would not tell which code arrived.
        EXPECT_EQ(ar.initError(), c.expected);
        InitError late = InitError::NONE;
        // A failure is stored like a success, so a subscriber that comes late is told about it at
        // once too.
        ar.OnInitialized.Subscribe([&](InitError e) { late = e; });
        EXPECT_EQ(late, c.expected);
    }
}

TEST_F(ArEngineTest, DisablingTheCameraStopsAtOnceAndEnablingStartsAtTheNextArStep) {
    auto* camera = AddCamera();
    auto* listener = engine.CreateSceneObject("Listener")->Attach<StartListener>();
    StartEngine();
    // The stop takes effect inside this call, without a frame. Enabling below merely allows a
    // start, which then waits for the next AR step.
    camera->SetEnabled(false);
    EXPECT_FALSE(ar().IsRunning());
    camera->SetEnabled(true);
    EXPECT_FALSE(ar().IsRunning());
    Frames(1, DT);
    EXPECT_TRUE(ar().IsRunning());
    // Destroying the camera stops the engine just as disabling does, and both ways of reaching the
    // camera must then give null rather than a dangling pointer.
    engine.DestroyNow(cameraObject);
    EXPECT_FALSE(ar().IsRunning());
    EXPECT_EQ(ar().arCamera(), nullptr);
    EXPECT_EQ(ArCameraBehaviour::Instance(engine), nullptr);
    // "init NONE" appears once although the engine started twice: a restart after a stop does not
    // initialize again.
    EXPECT_EQ(listener->events,
              (std::vector<std::string>{"init NONE", "started", "stopped", "started", "stopped"}));
    EXPECT_TRUE(ar().IsInitialized()) << "a stop keeps the engine initialized";
}

TEST_F(ArEngineTest, DelayedInitializationWaitsAndDeinitializeForgetsTheResult) {
    // With this set, the launch made by AddCamera does not initialize, however many frames pass,
    // until Initialize is called.
    AddConfiguration()->ManualInitialization = true;
    AddCamera();
    Frames(3, DT);
    EXPECT_FALSE(ar().IsInitialized());
    EXPECT_FALSE(ar().OnInitialized.reported());
    ar().Initialize();
    // One frame is enough here, unlike the usual two, because the camera has already started
    // during the three frames above.
    Frames(1, DT);
    EXPECT_TRUE(ar().IsRunning());

    int stopped = 0, calls = 0;
    ar().OnStopped.Subscribe([&] { ++stopped; });
    // De-initializing a running engine stops it first, so OnStopped is raised within this call.
    ar().Deinitialize();
    EXPECT_EQ(stopped, 1);
    EXPECT_FALSE(ar().IsInitialized());
    ar().OnInitialized.Subscribe([&](InitError) { ++calls; });
    EXPECT_EQ(calls, 0) << "no result to hand out after a de-initialization";
    ar().Initialize();
    // The subscription made while there was no result stays registered and is called by the next
    // initialization.
    EXPECT_EQ(calls, 1);
}

TEST_F(ArEngineTest, TheRecordingPlayModePlaysTheSequencePathAndABadOneFailsTheStart) {
    // This is a reference to the engine's own settings, so the later changes to sessionPath and
    // playMode reach the engine without another call. They take effect at the next Initialize.
    DesktopPlayMode& mode = ar().desktopPlayMode();
    mode = {true, PlayMode::RECORDED_SESSION, "Assets/sessions/demo.json"};  // the assets folder named first
    // No camera and no frame are needed in this test: Initialize settles the result before it
    // returns.
    ar().Initialize();
    ASSERT_TRUE(ar().IsInitialized());
    ASSERT_TRUE(ar().player().session());
    EXPECT_NE(ar().player().session()->fileName().find("demo.json"), std::string::npos);

    ar().Deinitialize();
    mode.sessionPath = "Assets/sessions/none.json";
    ar().Initialize();
    EXPECT_FALSE(ar().IsInitialized());
    EXPECT_EQ(ar().initError(), InitError::SESSION_UNREADABLE);
    EXPECT_EQ(log->Texts(zelto::LogLevel::Error),
              std::vector<std::string>{"Assets/sessions/none.json: cannot read the session file: no such file"});

    ar().Deinitialize();
    mode.playMode = PlayMode::LIVE_CAMERA;  // no recorded source: nothing is observed
    ar().Initialize();
    EXPECT_TRUE(ar().IsInitialized());
    EXPECT_TRUE(ar().IsUsingLiveCamera());
    // The session played by the first start must not linger once the live camera is chosen.
    EXPECT_FALSE(ar().player().session());
}

TEST(ArEngineNames, InitErrorsFusionProvidersAndVersion) {
    EXPECT_EQ(ToString(InitError::NONE), "NONE");
    EXPECT_EQ(ToString(InitError::UNSUPPORTED_DEVICE), "UNSUPPORTED_DEVICE");
    EXPECT_EQ(ToString(InitError::MISSING_PERMISSION), "MISSING_PERMISSION");
    // A value outside the enumeration gets a fallback text, so codes made up by a configuration
    // can still be printed.
    EXPECT_EQ(ToString(static_cast<InitError>(99)), "UNKNOWN_ERROR");
    EXPECT_EQ(ToString(FusionProvider::PLATFORM_SENSOR_FUSION), "PLATFORM_SENSOR_FUSION");
    EXPECT_EQ(ToString(Status::EXTENDED_TRACKED), "EXTENDED_TRACKED");
    EXPECT_EQ(ToString(StatusInfo::WRONG_SCALE), "WRONG_SCALE");
    EXPECT_EQ(zelto::Format("{0} {1}", Status::TRACKED, StatusInfo::NORMAL), "TRACKED NORMAL");
    EXPECT_FALSE(ArEngine::Version().empty());
}

TEST_F(ArEngineTest, FusionProviderAnchorsAndImageLimitComeFromSessionAndConfiguration) {
    UseSession(R"("device": {"fusionProvider": "PLATFORM_SENSOR_FUSION", "anchorsSupported": false})", "");
    AddConfiguration()->MaxImageTargets = 6;
    EXPECT_EQ(ar().activeFusionProvider(), FusionProvider::UNKNOWN) << "none before the launch";
    AddCamera();
    StartEngine();
    EXPECT_EQ(ar().activeFusionProvider(), FusionProvider::PLATFORM_SENSOR_FUSION);
    EXPECT_FALSE(ar().world().anchorsSupported());
    EXPECT_EQ(ar().world().maxImageTargets(), 6);
    // The configured 6 is a starting value; a call at run time replaces it.
    ar().world().SetMaxImageTargets(10);
    EXPECT_EQ(ar().world().maxImageTargets(), 10);
}

TEST_F(ArEngineTest, CameraDeviceRefusesWhatTheDeviceCannotDo) {
    struct Case {
        const char* name;
        const char* device;
        bool android;
        bool running;
        // The expected return values of the calls below: SetFlash(true), then SetFocusMode with
        // NORMAL, ONE_RUN and CONTINUOUS. Platform fusion costs the flash on Android alone and
        // leaves the focus modes available.
        bool flash, normal, trigger, continuous;
    } cases[] = {
        {"able", "", false, true, true, true, true, true},
        {"not running", "", false, false, false, false, false, false},
        {"no torch, fixed focus", R"("device": {"flash": false, "focusModes": ["NORMAL"]})", false, true, false,
         true, false, false},
        {"platform fusion on Android", R"("device": {"fusionProvider": "PLATFORM_SENSOR_FUSION"})", true, true,
         false, true, true, true},
        {"platform fusion elsewhere", R"("device": {"fusionProvider": "PLATFORM_SENSOR_FUSION"})", false, true,
         true, true, true, true},
    };
    for (const Case& c : cases) {
        zelto::Engine engine;
        if (c.android) zelto::Application::Of(engine).SetDevicePlatform(zelto::DevicePlatform::Android);
        ArEngine& ar = ArEngine::Of(engine);
        ar.UseSession(Session::Parse(trekoratest::SessionText(c.device, ""), "s.json"));
        ar.Launch();
        engine.CreateSceneObject("ARCamera")->Attach<ArCameraBehaviour>();
        // Two steps, because the engine runs from the second frame on. Without them each request
        // must be refused.
        if (c.running) engine.Step(DT), engine.Step(DT);
        CameraDevice& camera = ar.cameraDevice();
        EXPECT_EQ(camera.SetFlash(true), c.flash) << c.name;
        // A refused request must leave the flash off, so the state has to agree with the returned
        // value.
        EXPECT_EQ(camera.flash(), c.flash) << c.name;
        EXPECT_EQ(camera.SetFocusMode(FocusMode::ONE_RUN), c.trigger) << c.name;
        EXPECT_EQ(camera.SetFocusMode(FocusMode::CONTINUOUS), c.continuous) << c.name;
        EXPECT_EQ(camera.SetFocusMode(FocusMode::NORMAL), c.normal) << c.name;
    }
}

TEST_F(ArEngineTest, RecommendedFrameRateComesFromTheSession) {
    UseSession(R"("camera": {"recommendedFrameRate": 60})", "");
    AddCamera();
    StartEngine();
    EXPECT_EQ(ar().cameraDevice().recommendedFrameRate(), 60);
}

TEST_F(ArEngineTest, DeviceTrackingStartsAsConfiguredAndStaticModeIsTheSessionsToRefuse) {
    for (bool autoStart : {false, true}) {
        zelto::Engine engine;
        // The configuration is placed before the camera, which applies the setting as it is
        // attached: the checks below pass without a launch or a frame.
        engine.CreateSceneObject("Configuration")->Attach<ArConfiguration>()->AutoStartDeviceTracking =
            autoStart;
        auto* camera = engine.CreateSceneObject("ARCamera")->Attach<ArCameraBehaviour>();
        ASSERT_TRUE(camera->devicePose()) << "the camera brings its device pose observer";
        EXPECT_EQ(camera->devicePose()->enabled(), autoStart);
        EXPECT_EQ(ArEngine::Of(engine).configuration().AutoStartDeviceTracking, autoStart);
    }

    engine.CreateSceneObject("ARCamera")->Attach<ArCameraBehaviour>();  // not launched yet
    DevicePoseBehaviour* device = ar().devicePose();
    ASSERT_TRUE(device);
    EXPECT_FALSE(device->SetStaticMode(true)) << "refused before the engine is initialized";
    ar().Launch();
    // Accepted right after the launch with no frame stepped, so being initialized is enough and
    // the engine need not be running.
    EXPECT_TRUE(device->SetStaticMode(true));
    EXPECT_TRUE(device->IsStaticMode());

    zelto::Engine other;
    ArEngine& ar2 = ArEngine::Of(other);
    ar2.UseSession(Session::Parse(trekoratest::SessionText(R"("device": {"staticMode": false})", ""), "s.json"));
    ar2.Launch();
    auto* camera2 = other.CreateSceneObject("ARCamera")->Attach<ArCameraBehaviour>();
    other.Step(DT);
    // This engine is initialized, so the refusal comes from the session's staticMode and not from
    // calling too early.
    EXPECT_FALSE(camera2->devicePose()->SetStaticMode(true));
    EXPECT_FALSE(camera2->devicePose()->IsStaticMode());
}

}  // namespace
