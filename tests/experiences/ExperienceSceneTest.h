#pragma once
// An experience scene of the build loaded with a recorded session given as
// text, as the app runs it: the AR engine launched first, frames of 0.1 s.
// The engine starts in the frame after the scene's (the second frame), with
// the player's clock at 0: an entry at time t applies in frame 2 + t / 0.1.

#include <string>
#include <string_view>

#include "platform/trekora/ArTestSupport.h"
#include "support/AppTest.h"
#include "trekora/ArEngine.h"
#include "trekora/Session.h"

namespace testsupport {

class ExperienceSceneTest : public AppTest {
protected:
    static constexpr float DT = 0.1f;

    trekora::ArEngine& ar() { return trekora::ArEngine::Of(engine); }

    // Loads the scene with this session; false when it did not load.
    bool Open(const std::string& scene, std::string_view headerExtra, std::string_view timeline) {
        ar().UseSession(
            trekora::Session::Parse(trekoratest::SessionText(headerExtra, timeline), "test.json", ar().entryKinds()));
        ar().Launch();
        if (!LoadScene(scene)) return false;
        Frames(1, DT);
        return true;
    }
    // Steps until the player's clock reaches `t`.
    void PlayTo(double t) {
        while (ar().player().time() + 1e-6 < t) Frames(1, DT);
    }
};

}  // namespace testsupport
