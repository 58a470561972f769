#pragma once
// An app engine with an AR camera playing a session given as text, and a
// look at the status line. The AR engine is launched, as the app's start-up
// does, when the camera is placed; it starts at the second frame's AR step
// with the player's clock at 0: with frames of 0.1 s, an entry at time t
// applies in frame 2 + t / 0.1.

#include <string>
#include <string_view>

#include "framework/AppStatics.h"
#include "framework/StatusMessage.h"
#include "platform/trekora/ArTestSupport.h"
#include "support/AppTest.h"
#include "trekora/ArCameraBehaviour.h"
#include "trekora/ArConfiguration.h"
#include "trekora/ArEngine.h"
#include "trekora/DevicePoseBehaviour.h"
#include "trekora/Session.h"
#include "zelto/SceneObject.h"
#include "zelto/ui/CanvasGroup.h"
#include "zelto/ui/Text.h"

namespace settingstest {

class SettingsTest : public testsupport::AppTest {
protected:
    static constexpr float DT = 0.1f;

    SettingsTest() { AppStatics::Of(engine).Reset(); }
    ~SettingsTest() override { AppStatics::Of(engine).Reset(); }

    trekora::ArEngine& ar() { return trekora::ArEngine::Of(engine); }

    void UseSession(std::string_view headerExtra, std::string_view timeline) {
        ar().UseSession(
            trekora::Session::Parse(trekoratest::SessionText(headerExtra, timeline), "test.json", ar().entryKinds()));
    }
    // The AR camera with device tracking on from the start, or off.
    trekora::ArCameraBehaviour* AddCamera(bool deviceTracking = true) {
        auto* config = engine.CreateSceneObject("Configuration")->Attach<trekora::ArConfiguration>();
        config->AutoStartDeviceTracking = deviceTracking;
        ar().Launch();
        return engine.CreateSceneObject("ARCamera")->Attach<trekora::ArCameraBehaviour>();
    }
    trekora::DevicePoseBehaviour* device() { return ar().devicePose(); }
    // Steps frames until the engine has started (frame 2).
    void StartEngine() {
        Frames(2, DT);
        ASSERT_TRUE(ar().IsRunning());
    }

    // Steps frames of DT until the player's clock reaches `t`.
    void PlayTo(double t) {
        for (int guard = 0; ar().player().time() < t - 1e-6; ++guard) {
            ASSERT_LT(guard, 100000) << "the AR engine does not run";
            engine.Step(DT);
        }
    }
    std::string StatusLine() {
        StatusMessage* status = StatusMessage::Instance(engine);
        return status && status->messageText() ? status->messageText()->text : "<no status line>";
    }
};

}  // namespace settingstest
