#pragma once
// Application services: quit, open a URL, editor mode, platform, product
// name and version, target frame rate, data folders, culture, pause.
//
// The state lives in one engine service (Application::Service); the static
// functions reach the current engine's, creating it with the app's settings
// on first use, so every test engine starts from a clean one.
//
// Opening a URL: only absolute addresses of an allowed scheme (http, https
// and those assets/settings/app.json adds) are opened; anything else is
// refused with a warning and nothing runs. An opened address is recorded
// (OpenedUrls), printed to stdout in headless runs when asked, and handed to
// the opener: by default none, on the desktop the desktop's opener program
// run directly (posix_spawnp, the address as its one argument, no shell).

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "zelto/Engine.h"
#include "zelto/SceneManager.h"

namespace zelto {

enum class DevicePlatform { LinuxDesktop, DesktopEditor, Android, IPhone };
std::string_view DevicePlatformName(DevicePlatform platform);

// The app's settings file, assets/settings/app.json.
struct AppSettings {
    std::string appName = "Korvamo AR";
    std::string makerName = "Korvamo";
    std::string version = "0.0.0";
    std::string culture = "en-US";
    std::vector<std::string> urlSchemes{"http", "https"};

    // Throws LoadError naming the file and the key.
    static AppSettings Load(const std::filesystem::path& file);
};

// The game engine's own version, as the about screen shows it.
inline constexpr const char* ZELTO_VERSION = "1.4.0";

class Application {
public:
    // Hands an allowed address on; returns false when it could not.
    using Opener = std::function<bool(const std::string& url)>;

    class Service {
    public:
        explicit Service(Engine& engine, AppSettings settings = {});
        ~Service();
        Service(const Service&) = delete;
        Service& operator=(const Service&) = delete;

        Engine& engine() const { return *mEngine; }
        AppSettings settings;
        bool editor = false;
        DevicePlatform devicePlatform = DevicePlatform::LinuxDesktop;  // what a profile says
        int requestedFrameRate = -1;
        LoadPriority sceneLoadPriority = LoadPriority::Normal;
        std::filesystem::path appDataFolder;
        bool printUrls = false;  // echo opened addresses to stdout
        Opener opener;           // none: addresses are only recorded
        std::vector<std::string> openedUrls;
        int quitCalls = 0;

        void Quit(int exitCode);
        // False when the address was refused or the opener failed.
        bool OpenAddress(const std::string& url);

    private:
        Engine* mEngine;
    };

    // The current engine's service, created on first use.
    static Service& Current();
    static Service& Install(Engine& engine, AppSettings settings);

    // Ends the run after this frame with exit code 0; does nothing in the editor.
    static void Quit();
    // Opens an absolute http or https address (or a scheme the settings allow).
    static void OpenAddress(std::string url);
    // Whether an address would be opened; `why` says why not.
    static bool IsAllowedAddress(std::string_view url, const std::vector<std::string>& schemes, std::string* why = nullptr);

    static bool inEditor();
    static void SetEditorMode(bool editor);
    static DevicePlatform platform();
    static bool onPhone();
    static std::string appName();
    static std::string makerName();
    static std::string version();
    static std::string zeltoVersion() { return ZELTO_VERSION; }
    static int requestedFrameRate();
    static void SetRequestedFrameRate(int fps);
    static LoadPriority sceneLoadPriority();
    static void SetSceneLoadPriority(LoadPriority priority);
    // The app's own writable folder: $XDG_DATA_HOME/korvamo-ar, or
    // ~/.local/share/korvamo-ar; settable. It may not exist yet.
    static std::string appDataFolder();
    static void SetAppDataFolder(std::filesystem::path path);
    // The assets folder.
    static std::string assetsFolder();
    static std::string culture();

    // Pause and resume: the application-pause step of every live component.
    static void SetPaused(bool paused);
    static bool paused();

    // --- for tests ---
    static const std::vector<std::string>& OpenedUrls();
    static void ClearOpenedUrls();
    static void SetOpener(Opener opener);
    static int quitCalls();

    // The desktop opener: runs `program url` directly, without a shell, its
    // output sent to stderr. Returns the child's id, or -1 when it could not start.
    static int SpawnOpener(const std::string& program, const std::string& url);
    static Opener DesktopOpener(std::string program = "xdg-open");
    // Waits for the opener programs started so far (tests); otherwise they are
    // reaped as later ones start.
    static void WaitForOpeners();
};

// ---------------------------------------------------------------------------
// Setting up a complete engine: for the app and for end-to-end tests.
// ---------------------------------------------------------------------------

struct ServiceOptions {
    // The assets folder; empty keeps the resource store's.
    std::filesystem::path assetsRoot;
    // A device profile file; empty takes assets/profiles/phone.json.
    std::filesystem::path profile;
    // The app's settings; empty takes assets/settings/app.json (defaults if missing).
    std::filesystem::path settings;
    // The build list; empty takes assets/build.json (an empty build if missing).
    std::filesystem::path buildList;
    bool editor = false;
    std::filesystem::path appDataFolder;  // empty: the XDG default
    bool printUrls = false;
    // Hand opened addresses to the desktop's opener program.
    bool desktopOpener = false;
    std::string openerProgram = "xdg-open";
};

// Installs Input, SceneManager, Application, Screen and DeviceInfo on the
// engine and points the resource store at the assets. Throws LoadError
// naming the file when the profile, the settings or the build list is bad.
void InstallServices(Engine& engine, const ServiceOptions& options);

}  // namespace zelto
