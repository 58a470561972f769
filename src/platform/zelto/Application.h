#pragma once
// Application services, one per engine: quit, open a URL, editor mode,
// platform, product name and version, target frame rate, data folders,
// culture, pause. Components reach their engine's through
// Application::Of(engine()).
//
// Opening a URL: only absolute addresses of an allowed scheme (http, https
// and those assets/settings/app.json adds) are opened; anything else is
// refused with a warning and nothing runs. An opened address is recorded
// (openedUrls), printed to stdout in headless runs when asked, and handed to
// the opener: by default none, on the desktop the desktop's opener program
// run directly (posix_spawnp, the address as its one argument, no shell).
// The opener's child processes belong to the engine's service, which reaps
// them: two engines never wait for each other's.

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "zelto/Engine.h"
#include "zelto/Event.h"
#include "zelto/Math.h"
#include "zelto/SceneManager.h"

namespace zelto {

enum class DevicePlatform { LinuxDesktop, DesktopEditor, Android, IPhone };
std::string_view DevicePlatformName(DevicePlatform platform);

// The app's settings file, assets/settings/app.json. The engine knows no
// product: names are empty until the settings give them.
struct AppSettings {
    std::string appName;
    std::string makerName;
    // The persistent data folder's name inside the user's data folder; empty
    // takes the app's name in lower case with dashes ("My App" -> "my-app").
    std::string dataFolderName;
    std::string version = "0.0.0";
    std::string culture = "en-US";
    std::vector<std::string> urlSchemes{"http", "https"};

    // Throws LoadError naming the file and the key.
    static AppSettings Load(const std::filesystem::path& file);
    // The folder name as used: dataFolderName, or the one made from appName.
    std::string DataFolderName() const;
};

// The game engine's own version, as the about screen shows it.
inline constexpr const char* ZELTO_VERSION = "1.4.0";

class Application {
public:
    // Hands an allowed address on; returns false when it could not.
    using Opener = std::function<bool(const std::string& url)>;

    explicit Application(Engine& engine, AppSettings settings = {});
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The engine's service; one with default settings is made on first use
    // (an engine set up by InstallServices has the app's).
    static Application& Of(Engine& engine);
    // Makes the engine's service with these settings, unless it has one.
    static Application& Install(Engine& engine, AppSettings settings);

    Engine& engine() const { return *mEngine; }
    const AppSettings& settings() const { return mSettings; }

    // Ends the run after this frame with exit code 0; does nothing in the editor.
    void Quit();
    // Opens an absolute http or https address (or a scheme the settings
    // allow); false when the address was refused or the opener failed.
    bool OpenAddress(const std::string& url);
    // Whether an address would be opened; `why` says why not.
    static bool IsAllowedAddress(std::string_view url, const std::vector<std::string>& schemes, std::string* why = nullptr);

    bool inEditor() const { return mEditor; }
    void SetEditorMode(bool editor) { mEditor = editor; }
    // What the run looks like: the editor, else the device profile's platform.
    DevicePlatform platform() const { return mEditor ? DevicePlatform::DesktopEditor : mDevicePlatform; }
    void SetDevicePlatform(DevicePlatform platform) { mDevicePlatform = platform; }
    bool onPhone() const;
    const std::string& appName() const { return mSettings.appName; }
    const std::string& makerName() const { return mSettings.makerName; }
    const std::string& version() const { return mSettings.version; }
    static std::string zeltoVersion() { return ZELTO_VERSION; }
    int requestedFrameRate() const { return mRequestedFrameRate; }
    void SetRequestedFrameRate(int fps) { mRequestedFrameRate = fps; }
    LoadPriority sceneLoadPriority() const { return mSceneLoadPriority; }
    void SetSceneLoadPriority(LoadPriority priority) { mSceneLoadPriority = priority; }
    // The app's own writable folder: $XDG_DATA_HOME/<data folder name>, or
    // ~/.local/share/<data folder name>; settable. It may not exist yet.
    std::string appDataFolder() const { return mAppDataFolder.string(); }
    void SetAppDataFolder(std::filesystem::path path) { mAppDataFolder = std::move(path); }
    // The assets folder.
    std::string assetsFolder() const;
    std::string culture() const;

    // Pause and resume: the application-pause step of every live component.
    void SetPaused(bool paused);
    bool paused() const;

    // Raised for every address that was allowed (before the opener runs), and
    // after every change of pause; the run trace listens.
    Signal<const std::string&> addressOpened;
    Signal<bool> pauseChanged;

    // Echo opened addresses to stdout (headless runs).
    void SetPrintUrls(bool print) { mPrintUrls = print; }
    // None: addresses are only recorded.
    void SetOpener(Opener opener) { mOpener = std::move(opener); }
    // The desktop opener: runs `program url` directly, without a shell, its
    // output sent to stderr.
    void UseDesktopOpener(std::string program = "xdg-open");
    // Shares a file through the desktop's file opener: the program runs with
    // the file's absolute path as its one argument, never through a shell.
    // Without a desktop opener the file is only recorded (sharedFiles). False
    // when the file does not exist or the opener could not start.
    bool ShareFile(const std::filesystem::path& file);
    const std::vector<std::string>& sharedFiles() const { return mSharedFiles; }
    // Waits for the opener programs started so far (tests); otherwise those
    // that have ended are reaped as later ones start and when the engine goes.
    void WaitForOpeners();

    // --- for tests ---
    const std::vector<std::string>& openedUrls() const { return mOpenedUrls; }
    void ClearOpenedUrls() { mOpenedUrls.clear(); }
    int quitCalls() const { return mQuitCalls; }

private:
    // The child's id, or -1 when it could not start.
    pid_t SpawnOpener(const std::string& program, const std::string& url);
    void Reap(bool wait);

    Engine* mEngine;
    AppSettings mSettings;
    bool mEditor = false;
    DevicePlatform mDevicePlatform = DevicePlatform::LinuxDesktop;  // what a profile says
    int mRequestedFrameRate = -1;
    LoadPriority mSceneLoadPriority = LoadPriority::Normal;
    std::filesystem::path mAppDataFolder;
    bool mPrintUrls = false;
    Opener mOpener;
    Opener mFileOpener;
    std::vector<std::string> mSharedFiles;
    std::vector<std::string> mOpenedUrls;
    int mQuitCalls = 0;
    std::vector<pid_t> mChildren;  // the desktop opener's, not yet reaped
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
    std::filesystem::path appDataFolder;  // empty: the XDG default for the settings' data folder name
    bool printUrls = false;
    // Hand opened addresses to the desktop's opener program.
    bool desktopOpener = false;
    std::string openerProgram = "xdg-open";
    // The seed of the engine's random source (Random::Of).
    uint32_t seed = Random::DEFAULT_SEED;
};

// Installs, in this order, the random source (with the seed), Application (with the app's settings), Input (with
// the UI's path resolver and text finder), Screen, DeviceInfo and SceneManager (with the build
// list) on the engine, after pointing the resource store at the assets. Throws LoadError
// naming the file when the profile, the settings or the build list is bad.
void InstallServices(Engine& engine, const ServiceOptions& options);

}  // namespace zelto
