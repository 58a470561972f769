/*
 * Checks the application service, the screen, device profiles and device facts against a live
 * engine. The fixtures inherit an engine, a log and a data folder from AppTest, and
 * ApplicationTest also swaps in an opener that records addresses instead of starting a program.
 * Most tests drive a service found with Of(engine), then read back its state, the log or the
 * recorded addresses. Tables of cases share one engine across their passes, so what an earlier
 * pass recorded must be cleared where counts are checked. Tests that need a particular mode or
 * service setup build their own engines.
 */
#include "support/ReadFile.h"
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/AppTest.h"
#include "zelto/Application.h"
#include "zelto/DeviceProfile.h"
#include "zelto/Runner.h"
#include "zelto/Screen.h"
#include "zelto/DeviceInfo.h"

using namespace zelto;

namespace {

using testsupport::ReadFile;

// Sets an environment variable for one scope.
class EnvVar {
public:
    // The old value is copied into a string before setenv runs, because the pointer from getenv
    // may stop being valid once the variable changes. A null value removes the variable for the
    // scope.
    EnvVar(const char* name, const char* value) : mName(name) {
        if (const char* old = std::getenv(name)) mOld = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    // Puts back the earlier state exactly: a variable that did not exist is removed again, not
    // left behind as an empty one.
    ~EnvVar() {
        if (mOld)
            setenv(mName, mOld->c_str(), 1);
        else
            unsetenv(mName);
    }

private:
    // Only the pointer is kept, and the destructor uses it again, so the name must outlive this
    // object. String literals do.
    const char* mName;
    // No value means the variable was unset before, which differs from being set to an empty
    // string.
    std::optional<std::string> mOld;
};

// Records the flag of each pause step in order, so a test can see both how often the step ran and
// with what.
class Pauser : public SwitchableComponent {
public:
    std::vector<bool> calls;
    void OnAppPause(bool paused) override { calls.push_back(paused); }
};

class ApplicationTest : public testsupport::AppTest {
protected:
    Application& app() { return Application::Of(engine); }
    // The opener captures this, so it must not be called after the fixture is gone. Returning true
    // reports the address as taken, which keeps OpenAddress from logging a warning.
    ApplicationTest() {
        app().SetOpener([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
    }
    std::vector<std::string> opened;  // what reached the opener
};

// Quit is counted in both modes, but only the player turns it into a request on the engine.
TEST_F(ApplicationTest, QuitEndsTheRunWithExitCodeZeroButDoesNothingInTheEditor) {
    for (bool editor : {false, true}) {
        SCOPED_TRACE(editor ? "editor" : "player");
        // A new engine for each mode keeps the quit count and the frame counter starting from
        // zero.
        Engine run;
        ServiceOptions options;
        options.editor = editor;
        InstallServices(run, options);
        Application::Of(run).Quit();
        EXPECT_EQ(Application::Of(run).quitCalls(), 1);
        EXPECT_EQ(run.quitRequested(), !editor);
        RunOptions length;
        // The editor run ignores Quit, so this limit is what ends it.
        length.maxFrames = 5;
        EXPECT_EQ(RunHeadless(run, length), 0);
        // Quit came before the run, so the player stops with no frame stepped, while the editor
        // uses up all 5.
        EXPECT_EQ(run.frame(), editor ? 5 : 0);
    }
}

// An address needs an http or https scheme, two slashes and a host, and may hold no space or line
// break. Each refusal leaves one warning and reaches no opener.
TEST_F(ApplicationTest, OpenURLOpensOnlyAbsoluteWebAddresses) {
    struct Case {
        const char* url;
        bool opens;
    };
    const Case cases[] = {
        {"https://www.korvamo.example/catalogo-2021", true},
        {"http://korvamo.example", true},
        {"HTTPS://KORVAMO.EXAMPLE/Loja", true},
        {"https://www.instagram.com/korvamo/?hl=pt-br", true},
        {"https://api.whatsapp.com/send?phone=5511999999999&text=Ol%C3%A1%20estava%20brincando%20no%20app%20e%20tenho%20uma%20pergunta.",
         true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"mailto:info@korvamo.example", false},
        {"www.korvamo.example", false},
        {"/usr/bin/xterm", false},
        {"-https://korvamo.example", false},
        {"https:/korvamo.example", false},
        {"https://", false},
        {"https://?q=1", false},
        {"https://korvamo.example/a b", false},
        {"https://korvamo.example/\nrm", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // The log and both address lists are emptied on each pass, since the checks below compare
        // whole lists and exact counts. Without this the second refusal would already count two
        // warnings.
        log->Clear();
        opened.clear();
        app().ClearOpenedUrls();
        app().OpenAddress(c.url);
        if (c.opens) {
            // The recorded text must equal the input exactly, so the upper-case address is not
            // rewritten to lower case on its way through.
            EXPECT_EQ(opened, std::vector<std::string>{c.url});
            EXPECT_EQ(app().openedUrls(), std::vector<std::string>{c.url});
            EXPECT_EQ(log->Count(LogLevel::Warning), 0u);
        } else {
            EXPECT_TRUE(opened.empty()) << "nothing runs for a refused address";
            EXPECT_TRUE(app().openedUrls().empty());
            EXPECT_EQ(log->Count(LogLevel::Warning), 1u);
            EXPECT_TRUE(Logged(LogLevel::Warning, "Application.OpenAddress refused '"));
        }
    }
    // The last table entry is refused and leaves the list empty, so the two entries counted below
    // come from these two calls alone.
    app().OpenAddress("https://korvamo.example");
    app().OpenAddress("https://korvamo.example");
    EXPECT_EQ(opened.size(), 2u) << "a second press opens the address again";
}

// The address is full of characters a shell would act on, with ${IFS} in place of spaces because a
// space would be refused. If a shell ever read it, one of the four touch commands could leave a
// marker file.
TEST_F(ApplicationTest, DesktopOpenerGetsTheAddressAsOneUnchangedArgumentAndNoShellRuns) {
    const auto out = dataDir / "opener-args.txt";
    // Gives each embedded command its own file: 1 follows a semicolon, 2 an ampersand, 3 sits in
    // $( ) and 4 in backticks. A file that appears therefore tells which form was run.
    const auto marker = [&](int i) { return (dataDir / ("ran-" + std::to_string(i))).string(); };
    std::filesystem::create_directories(dataDir);
    // Set before the opener starts, so that the child process inherits it and knows where to
    // write.
    EnvVar env("FAKE_OPENER_OUT", out.c_str());
    const std::string url = "https://api.whatsapp.com/send?phone=1&text=a;touch${IFS}" + marker(1) + "&touch${IFS}" +
                            marker(2) + "|x'\"$(touch${IFS}" + marker(3) + ")`touch${IFS}" + marker(4) + "`";
    // Replaces the recording opener of the fixture, so from here on a real program is started.
    app().UseDesktopOpener(std::string(KORVAMO_SOURCE_DIR) + "/tests/data/fake-opener.sh");
    app().OpenAddress(url);
    // The output file can only be read once the started program has finished. Without this wait
    // the comparison below would race with it.
    app().WaitForOpeners();

    // The expected text is a line with 1, then the address byte for byte. An address split at some
    // character would change it.
    EXPECT_EQ(ReadFile(out), "1\n" + url + "\n");
    for (int i = 1; i <= 4; ++i) EXPECT_FALSE(std::filesystem::exists(marker(i))) << marker(i);
    EXPECT_EQ(log->Count(LogLevel::Warning), 0u);

    // A path with no program behind it has to be noticed by the time OpenAddress returns, because
    // the log is checked with no wait in between.
    app().UseDesktopOpener((dataDir / "no-such-opener").string());
    app().OpenAddress("https://korvamo.example");
    EXPECT_TRUE(Logged(LogLevel::Warning, "Application.OpenAddress: no program took 'https://korvamo.example'"));
}

TEST_F(ApplicationTest, SettingsGiveNameVersionCultureAndExtraSchemes) {
    // The product's names come from the shipped settings; the engine has none of its own.
    EXPECT_EQ(app().appName(), "Korvamo AR");
    EXPECT_EQ(app().makerName(), "Korvamo");
    EXPECT_EQ(AppSettings{}.appName, "");
    EXPECT_EQ(AppSettings{}.makerName, "");
    // Compared with a fresh read of the same settings file, so raising the shipped version needs
    // no change here.
    EXPECT_EQ(app().version(), AppSettings::Load(AssetStore::Of(engine).root() / "settings/app.json").version);
    EXPECT_EQ(app().culture(), "en-US");
    EXPECT_EQ(std::filesystem::path(app().assetsFolder()).filename(), "assets");
    // Minus one is what the rate reads before anything has requested one.
    EXPECT_EQ(app().requestedFrameRate(), -1);
    app().SetRequestedFrameRate(30);
    EXPECT_EQ(app().requestedFrameRate(), 30);

    std::filesystem::create_directories(dataDir);
    const auto file = dataDir / "app.json";
    struct Case {
        const char* text;
        const char* error;  // empty: reads
    };
    // The first entry is the one that reads; the others each break one rule and name the key or
    // place. In the last, the text is 12 characters long, so column 13 is just past its end, where
    // a value was expected.
    for (const Case& c : {Case{R"({"version": "2.0", "urlSchemes": ["MailTo"]})", ""},
                          Case{R"({"versoin": "2.0"})", "unknown key 'versoin'"},
                          Case{R"({"urlSchemes": ["ht tp"]})", "urlSchemes: \"ht tp\" is not a scheme name"},
                          Case{R"({"culture": 5})", "culture: expected a name"},
                          Case{R"({"dataFolderName": "../x"})", "dataFolderName: a folder name, not a path"},
                          Case{R"({"version": )", "app.json:1:13: syntax error: expected a number"}}) {
        SCOPED_TRACE(c.text);
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before Load opens it. Opening it also drops the text of the previous case.
        std::ofstream(file) << c.text;
        try {
            AppSettings s = AppSettings::Load(file);
            // Reached only when the file loads, so a case with an expected error fails here if its
            // text is accepted.
            EXPECT_STREQ(c.error, "");
            EXPECT_EQ(s.version, "2.0");
            // "MailTo" in the file lets a lower-case mailto address through, so extra schemes
            // ignore case too. They add to the web schemes, which is why https still passes below.
            EXPECT_TRUE(Application::IsAllowedAddress("mailto:info@korvamo.example", s.urlSchemes));
            EXPECT_TRUE(Application::IsAllowedAddress("https://korvamo.example", s.urlSchemes));
        } catch (const LoadError& e) {
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
            // Searching backwards from position 0 can match only at the start, so this demands
            // that the message begins with the file's path.
            EXPECT_EQ(std::string(e.what()).rfind(file.string(), 0), 0u);
        }
    }
}

// The folder is a base folder plus a name. The base is XDG_DATA_HOME when that is an absolute
// path, otherwise .local/share under HOME; the name is dataFolderName, or else one derived from
// appName.
TEST_F(ApplicationTest, AppDataFolderIsTheXdgDataFolderOfTheSettingsNameAndSettable) {
    EXPECT_EQ(app().appDataFolder(), dataDir.string());
    struct Case {
        const char* xdg;  // null: unset
        const char* appName;
        const char* dataFolderName;
        const char* folder;
    };
    // A derived name is lower-cased, with each run of other characters made one hyphen and none
    // left at the ends, so " My  App 2! " becomes "my-app-2". With both names empty it is "app".
    for (const Case& c : {Case{"/srv/xdg", "Korvamo AR", "korvamo-ar", "/srv/xdg/korvamo-ar"},
                          Case{"/srv/xdg", "Korvamo AR", "", "/srv/xdg/korvamo-ar"},
                          Case{"/srv/xdg", " My  App 2! ", "", "/srv/xdg/my-app-2"},
                          Case{"/srv/xdg", "", "", "/srv/xdg/app"},
                          Case{"relative/ignored", "", "data", "/home/someone/.local/share/data"},
                          Case{nullptr, "", "data", "/home/someone/.local/share/data"}}) {
        SCOPED_TRACE(std::string(c.appName) + " / " + c.dataFolderName);
        // Both variables hold until the end of the pass, so each Application built below sees this
        // case's values and the process gets its own back afterwards.
        EnvVar xdg("XDG_DATA_HOME", c.xdg);
        EnvVar home("HOME", "/home/someone");
        AppSettings settings;
        settings.appName = c.appName;
        settings.dataFolderName = c.dataFolderName;
        // A temporary Application is asked, so the fixture's own service and its folder stay out
        // of these cases.
        EXPECT_EQ(Application(engine, settings).appDataFolder(), c.folder);
    }
    app().SetAppDataFolder("/data/app");
    EXPECT_EQ(app().appDataFolder(), "/data/app");
}

// Editor mode decides the platform while it is on; once it is off, the platform is that of the
// desktop or of the applied profile.
TEST_F(ApplicationTest, PlatformFollowsEditorModeAndTheProfile) {
    EXPECT_EQ(app().platform(), DevicePlatform::LinuxDesktop);
    EXPECT_FALSE(app().inEditor());
    app().SetEditorMode(true);
    EXPECT_EQ(app().platform(), DevicePlatform::DesktopEditor);
    app().SetEditorMode(false);
    DeviceProfile::Parse(Json::parse(R"({"platform": "Android"})"), "android.json").ApplyTo(engine);
    EXPECT_EQ(app().platform(), DevicePlatform::Android);
    EXPECT_TRUE(app().onPhone());
}

TEST_F(ApplicationTest, PauseAndResumeRunThePauseStepOfLiveComponents) {
    auto* pauser = engine.CreateSceneObject("P")->Attach<Pauser>();
    auto* sleeping = engine.CreateSceneObject("Off")->Attach<Pauser>();
    // Turned off before the first pause, so its component must hear neither the pause nor the
    // resume.
    sleeping->sceneObject().SetActive(false);
    app().SetPaused(true);
    EXPECT_TRUE(app().paused());
    app().SetPaused(true);
    app().SetPaused(false);
    // Three requests give two calls: the second true matches the current state and is dropped.
    EXPECT_EQ(pauser->calls, (std::vector<bool>{true, false})) << "a repeated request changes nothing";
    EXPECT_TRUE(sleeping->calls.empty());
}

// The service is found per engine, so a setting, a record or a mode changed in one must not show
// in the other.
TEST(ApplicationPerEngine, EachEngineHasItsOwnServiceSettingsAndRecords) {
    Engine a, b;
    AppSettings named;
    named.appName = "First App";
    Application::Install(a, named);
    EXPECT_EQ(a.Get<Application>(), &Application::Of(a));
    // Get only looks and leaves the engine without a service, so it must be asked before Of, which
    // makes one.
    EXPECT_EQ(b.Get<Application>(), nullptr);
    EXPECT_EQ(Application::Of(b).appName(), "") << "made on first use, with no product's name";
    EXPECT_EQ(Application::Of(a).appName(), "First App");

    Application::Of(b).SetEditorMode(true);
    EXPECT_FALSE(Application::Of(a).inEditor());
    // No opener was set on this engine, yet the call returns true and the address is recorded.
    EXPECT_TRUE(Application::Of(a).OpenAddress("https://a.example/"));
    EXPECT_EQ(Application::Of(a).openedUrls(), std::vector<std::string>{"https://a.example/"});
    EXPECT_TRUE(Application::Of(b).openedUrls().empty());
    Application::Of(a).Quit();
    Application::Of(b).Quit();
    EXPECT_TRUE(a.quitRequested());
    EXPECT_FALSE(b.quitRequested()) << "the editor's quit does nothing";
    EXPECT_EQ(Application::Of(b).quitCalls(), 1);
}

// --- screen ---

class ScreenTest : public testsupport::AppTest {};

// The safe area starts 100 above the bottom edge and is 2200 high, which leaves 2400 - 100 - 2200
// = 100 for the notch at the top.
TEST_F(ScreenTest, PhoneProfileIsAPortraitScreenWithANotch) {
    EXPECT_EQ(Screen::Of(engine).width(), 1080);
    EXPECT_EQ(Screen::Of(engine).height(), 2400);
    EXPECT_EQ(Screen::Of(engine).orientation(), ScreenOrientation::Portrait);
    EXPECT_EQ(Screen::Of(engine).safeArea(), (Rect{0, 100, 1080, 2200}));
    EXPECT_TRUE(input().hasTouch());
}

TEST_F(ScreenTest, OrientationTurnsTheSizeAndTheSafeArea) {
    // Insets: left 10, bottom 50, right 10, top 100.
    Screen::Of(engine).SetNaturalSafeArea({10, 50, 1060, 2250});
    struct Case {
        ScreenOrientation orientation;
        int width, height;
        Rect safeArea;
    };
    // In LandscapeLeft the old top is on the left, so x is 100, and 2400 - 100 - 2250 = 50 remains
    // on the right from the old bottom. LandscapeRight swaps the two, and upside down puts the top
    // inset of 100 at the bottom.
    for (const Case& c : {Case{ScreenOrientation::LandscapeLeft, 2400, 1080, {100, 10, 2250, 1060}},
                          Case{ScreenOrientation::LandscapeRight, 2400, 1080, {50, 10, 2250, 1060}},
                          Case{ScreenOrientation::PortraitUpsideDown, 1080, 2400, {10, 100, 1060, 2250}},
                          Case{ScreenOrientation::Portrait, 1080, 2400, {10, 50, 1060, 2250}}}) {
        SCOPED_TRACE(std::string(ScreenOrientationName(c.orientation)));
        // Each turn starts from the previous case's orientation, so the area must be worked out
        // from the natural one each time. Turning the last result again would drift, and the final
        // Portrait would not match.
        Screen::Of(engine).SetOrientation(c.orientation);
        EXPECT_EQ(Screen::Of(engine).orientation(), c.orientation);
        EXPECT_EQ(Screen::Of(engine).width(), c.width);
        EXPECT_EQ(Screen::Of(engine).height(), c.height);
        EXPECT_EQ(Screen::Of(engine).safeArea(), c.safeArea);
    }
}

TEST_F(ScreenTest, AutoRotationLetsTheDeviceTurnTheScreen) {
    Screen::Of(engine).DeviceTurned(ScreenOrientation::LandscapeLeft);
    EXPECT_EQ(Screen::Of(engine).orientation(), ScreenOrientation::Portrait) << "a fixed orientation holds";
    // The turn reported while the orientation was fixed is not remembered: switching to automatic
    // leaves the screen in Portrait until the device reports a new turn.
    Screen::Of(engine).SetOrientation(ScreenOrientation::AutoRotation);
    EXPECT_EQ(Screen::Of(engine).orientation(), ScreenOrientation::Portrait);
    EXPECT_TRUE(Screen::Of(engine).autoRotation());
    Screen::Of(engine).DeviceTurned(ScreenOrientation::LandscapeLeft);
    EXPECT_EQ(Screen::Of(engine).orientation(), ScreenOrientation::LandscapeLeft);
    EXPECT_EQ(Screen::Of(engine).width(), 2400);
}

// --- device profile and facts ---

class DeviceProfileTest : public testsupport::AppTest {};

TEST_F(DeviceProfileTest, BadProfilesNameTheFileAndTheKey) {
    struct Case {
        const char* json;
        const char* message;
    };
    // The name "p.json" is only a label for messages, since the text is parsed before it is handed
    // over. Each expected text joins that label, the dotted path of the key and the reason.
    for (const Case& c : {
             Case{R"({"screen": {"width": 0}})", "p.json: screen.width: expected a positive integer"},
             Case{R"({"screen": {"safeArea": [0, 0, 2000, 100]}})", "p.json: screen.safeArea: the safe area must lie inside"},
             Case{R"({"screen": {"orientation": "AutoRotation"}})", "p.json: screen.orientation: the screen starts in a fixed"},
             Case{R"({"screen": {"orientation": "Sideways"}})", "p.json: screen.orientation: unknown value \"Sideways\""},
             Case{R"({"colour": "red"})", "p.json: colour: unknown key"},
             Case{R"({"system": {"ram": 4}})", "p.json: system.ram: unknown device fact"},
             Case{R"({"system": {"processorCount": "eight"}})", "p.json: system.processorCount: expected a whole number"},
             Case{R"({"platform": "DesktopEditor"})", "p.json: platform: the editor is chosen with --editor"},
         }) {
        SCOPED_TRACE(c.json);
        try {
            DeviceProfile::Parse(Json::parse(c.json), "p.json");
            // A recorded failure, not a throw, so the remaining cases still run.
            ADD_FAILURE() << "accepted";
        } catch (const LoadError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    EXPECT_THROW(DeviceProfile::Load(dataDir / "missing.json"), LoadError);
}

// Facts named in a profile replace the host's values one by one, and those it leaves out keep what
// the host reported.
TEST_F(DeviceProfileTest, ProfileOverridesDeviceFactsAndTheHostGivesTheRest) {
    const auto host = DeviceInfo::Facts::FromHost();
    EXPECT_GT(host.processorCount, 0);
    EXPECT_GT(host.systemMemoryMB, 0);
    EXPECT_EQ(host.operatingSystem.rfind("Linux ", 0), 0u) << host.operatingSystem;
    EXPECT_EQ(DeviceInfo::Of(engine).processorCount, host.processorCount);

    // The profile leaves out processorCount and deviceName on purpose; the checks below compare
    // these two with the host's own values.
    DeviceProfile::Parse(Json::parse(R"({"screen": {"width": 720, "height": 1600, "safeArea": [0, 0, 720, 1600]},
        "hasTouch": false,
        "system": {"deviceModel": "Korvamo Test Phone", "systemMemoryMB": 4096, "graphicsApi": "Vulkan",
                   "multithreadedRendering": true}})"),
                         "p.json")
        .ApplyTo(engine);
    EXPECT_EQ(DeviceInfo::Of(engine).deviceModel, "Korvamo Test Phone");
    EXPECT_EQ(DeviceInfo::Of(engine).systemMemoryMB, 4096);
    EXPECT_EQ(DeviceInfo::Of(engine).graphicsApi, GraphicsApi::Vulkan);
    EXPECT_TRUE(DeviceInfo::Of(engine).multithreadedRendering);
    EXPECT_EQ(DeviceInfo::Of(engine).processorCount, host.processorCount);
    EXPECT_EQ(DeviceInfo::Of(engine).deviceName, host.deviceName);
    EXPECT_EQ(Screen::Of(engine).width(), 720);
    EXPECT_FALSE(input().hasTouch());
}

// The readers take text, not a file, so fixed samples give the same result on any machine. A text
// without the wanted line gives 0.
TEST(SystemInfoText, HostReadersTakeTheirNumbersFromProcTexts) {
    // 16318412 / 1024 is about 15935.9, and the fraction is dropped.
    EXPECT_EQ(DeviceInfo::ParseMemInfoMB("MemTotal:       16318412 kB\nMemFree:         1000 kB\n"), 15935);
    EXPECT_EQ(DeviceInfo::ParseMemInfoMB("MemFree: 1 kB\n"), 0);
    // The fastest processor counts, and its 3600.6 is rounded to the nearest whole number, 3601.
    EXPECT_EQ(DeviceInfo::ParseCpuInfoMHz("processor\t: 0\ncpu MHz\t\t: 2400.000\nprocessor\t: 1\ncpu MHz\t\t: 3600.6\n"),
              3601);
    EXPECT_EQ(DeviceInfo::ParseCpuInfoMHz("processor : 0\n"), 0);
}

}  // namespace
