#pragma once
// An engine with an AR camera and a session given as text. The AR engine is
// launched as the app's start-up does, just before the camera is placed (so
// after the session and any configuration); it starts at the second frame's
// AR step, with the player's clock at 0 then: with frames of 0.1 s, an entry
// at time t applies in frame 2 + t / 0.1.

#include <memory>
#include <string>
#include <string_view>

#include "support/EngineTest.h"
#include "trekora/ArCameraBehaviour.h"
#include "trekora/ArConfiguration.h"
#include "trekora/ArEngine.h"
#include "trekora/Session.h"
#include "zelto/SceneObject.h"

namespace trekoratest {

// A session document from a header's inner members and timeline entries.
inline std::string SessionText(std::string_view headerExtra, std::string_view timeline) {
    std::string text = R"({"header": {"format": "trekora-session", "version": 1)";
    if (!headerExtra.empty()) text += ", " + std::string(headerExtra);
    text += "},\n\"timeline\": [\n" + std::string(timeline) + "\n]}";
    return text;
}

class ArTest : public testsupport::EngineTest {
protected:
    static constexpr float DT = 0.1f;

    trekora::ArEngine& ar() { return trekora::ArEngine::Of(engine); }

    // Plays this session from the next initialization; it may hold the kinds the AR engine registered.
    void UseSession(std::string_view headerExtra, std::string_view timeline) {
        ar().UseSession(trekora::Session::Parse(SessionText(headerExtra, timeline), "test.json", ar().entryKinds()));
    }

    trekora::ArConfiguration* AddConfiguration() {
        return engine.CreateSceneObject("Configuration")->Attach<trekora::ArConfiguration>();
    }
    trekora::ArCameraBehaviour* AddCamera() {
        ar().Launch();
        cameraObject = engine.CreateSceneObject("ARCamera");
        return cameraObject->Attach<trekora::ArCameraBehaviour>();
    }
    template <class T>
    T* AddObserver(const std::string& target, const std::string& objectName = {}) {
        auto* go = engine.CreateSceneObject(objectName.empty() ? target : objectName);
        auto* o = go->Attach<T>();
        o->TargetName = target;
        return o;
    }
    // Steps frames until the engine has started (frame 2).
    void StartEngine() {
        Frames(2, DT);
        ASSERT_TRUE(ar().IsRunning());
    }

    zelto::SceneObject* cameraObject = nullptr;
};

}  // namespace trekoratest
