#pragma once
// An engine with the app's services, as the app sets them up: input, scenes,
// application, screen and device facts, with the phone profile. Opened URLs
// are captured (nothing is launched), and the persistent data folder is a
// fresh temporary folder per test.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "support/EngineTest.h"
#include "zelto/Application.h"
#include "zelto/Input.h"
#include "zelto/AssetStore.h"
#include "zelto/SceneManager.h"
#include "zelto/Screen.h"
#include "zelto/Text.h"

namespace testsupport {

class AppTest : public EngineTest {
protected:
    AppTest() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string id = info ? std::string(info->test_suite_name()) + "-" + info->name() : "test";
        for (char& c : id)
            if (c == '/') c = '_';
        dataDir = std::filesystem::temp_directory_path() / ("korvamo-test-" + id);
        std::filesystem::remove_all(dataDir);
        zelto::ServiceOptions options;
        options.profile = zelto::AssetStore::Of(engine).root() / "profiles" / "phone.json";
        options.appDataFolder = dataDir;
        zelto::InstallServices(engine, options);
    }
    ~AppTest() override {
        std::error_code ec;
        std::filesystem::remove_all(dataDir, ec);
    }

    zelto::Input& input() { return *engine.Get<zelto::Input>(); }
    zelto::SceneManager& scenes() { return *engine.Get<zelto::SceneManager>(); }

    // A tap on the centre of the UI object at `path`: the press frame, then the release frame.
    void Tap(std::string_view path) {
        std::string error;
        auto point = zelto::Input::ScreenPointOf(engine, path, error);
        if (!point) {
            ADD_FAILURE() << "cannot tap '" << path << "': " << error;
            return;
        }
        Tap(*point);
    }
    void Tap(zelto::Vector2 point, int taps = 1) {
        input().Tap(point, taps);
        Frames(2);
    }
    // A key press: the frame it goes down, then the frame it comes up.
    void Key(zelto::InputKey key) {
        input().PressKey(key);
        Frames(2);
    }
    // Loads a scene of the build list at once; false when it did not load.
    bool LoadScene(const std::string& name) {
        const zelto::Scene* before = &engine.activeScene();
        scenes().LoadScene(name);
        return &engine.activeScene() != before && engine.activeScene().name() == name;
    }
    const std::vector<std::string>& openedUrls() { return zelto::Application::Of(engine).openedUrls(); }
    // Whether a line of this level containing `part` was logged.
    bool Logged(zelto::LogLevel level, std::string_view part) const {
        for (const auto& e : log->entries())
            if (e.level == level && e.text.find(part) != std::string::npos) return true;
        return false;
    }

    std::filesystem::path dataDir;
};

}  // namespace testsupport
