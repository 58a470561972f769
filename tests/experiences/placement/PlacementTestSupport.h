#pragma once
// A shipped placement scene playing a session given as text: the AR engine
// is launched before the scene loads, as the app's start-up does, and
// starts at the second frame. Frames are 0.1 s (SettingsTest::DT).

#include <string>
#include <string_view>

#include "framework/SettingsTestSupport.h"
#include "zelto/SceneObject.h"
#include "zelto/render/MeshRenderer.h"
#include "zelto/ui/Text.h"

namespace placementtest {

class PlacementTest : public settingstest::SettingsTest {
protected:
    // Loads the scene with the session and starts the engine.
    void Open(const std::string& scene, std::string_view headerExtra, std::string_view timeline) {
        UseSession(headerExtra, timeline);
        ar().Launch();
        ASSERT_TRUE(LoadScene(scene));
        StartEngine();
    }
    zelto::SceneObject* Find(std::string_view path) { return engine.activeScene().Find(path); }
    bool Drawn(std::string_view path) {
        zelto::SceneObject* o = Find(path);
        auto* r = o ? o->FindComponent<zelto::MeshRenderer>() : nullptr;
        return r && r->activeAndEnabled();
    }
    std::string Instructions() {
        zelto::SceneObject* o = Find("PlacementCanvas/Instructions");
        auto* text = o ? o->FindComponent<zelto::TextGraphic>() : nullptr;
        return text ? text->text : "<no instructions>";
    }
};

}  // namespace placementtest
