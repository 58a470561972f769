/*
 * Keeps one Application service per engine and wires up a complete engine. InstallServices points
 * the asset store at its root, then reads settings, profile and build list relative to that root,
 * so the order of its steps matters. Application::Install stores the settings on first call; Of
 * falls back to default ones. An address passes through OpenAddress: checked by IsAllowedAddress
 * against the schemes from the settings, then recorded, signalled and handed to the opener. The
 * desktop opener starts a child process whose pid stays in mChildren until Reap collects it.
 */
#include "zelto/Application.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iostream>

#include "zelto/DataFile.h"
#include "zelto/DeviceProfile.h"
#include "zelto/FieldReader.h"
#include "zelto/Input.h"
#include "zelto/Log.h"
#include "zelto/AssetStore.h"
#include "zelto/Screen.h"
#include "zelto/DeviceInfo.h"
#include "zelto/Text.h"
#include "zelto/ui/ScreenRects.h"
#include "zelto/ui/TextFinder.h"
#include "zelto/TypeRegistry.h"

// POSIX leaves this declaration to the program; SpawnOpener passes it on so the child gets this
// process's environment.
extern char** environ;

namespace zelto {

namespace {
// One table serves both ZELTO_ENUM and DevicePlatformName, so a platform's name is spelled in one
// place. A new DevicePlatform value needs a row here.
constexpr EnumName<DevicePlatform> PLATFORM_NAMES[] = {
    {"LinuxDesktop", DevicePlatform::LinuxDesktop},
    {"DesktopEditor", DevicePlatform::DesktopEditor},
    {"Android", DevicePlatform::Android},
    {"IPhone", DevicePlatform::IPhone},
};
}  // namespace

ZELTO_ENUM(DevicePlatform, "DevicePlatform", PLATFORM_NAMES);

ZELTO_ENUM(LoadPriority, "LoadPriority",
           {{"Low", LoadPriority::Low},
            {"Reduced", LoadPriority::Reduced},
            {"Normal", LoadPriority::Normal},
            {"High", LoadPriority::High}});

std::string_view DevicePlatformName(DevicePlatform platform) {
    return NameIn(PLATFORM_NAMES, platform, "LinuxDesktop");
}

namespace {

std::string Lower(std::string s) {
    // The cast to unsigned char matters: tolower is undefined for negative values other than EOF,
    // and char may be signed.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Accepts a letter followed by letters, digits, '+', '-' or '.'; the empty string fails. Load uses
// it on configured schemes and IsAllowedAddress on the part before the colon.
bool IsSchemeName(std::string_view s) {
    if (s.empty() || !std::isalpha(static_cast<unsigned char>(s[0]))) return false;
    for (char c : s)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return false;
    return true;
}

std::filesystem::path DefaultAppDataFolder(const std::string& name) {
    // A relative XDG_DATA_HOME is passed over, so the folder doesn't depend on the working
    // directory through it. Next comes HOME, and the temp directory when neither is usable.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && xdg[0] == '/')
        return std::filesystem::path(xdg) / name;
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / name;
    return std::filesystem::temp_directory_path() / name;
}

// A refused address goes to the log without control characters.
std::string Printable(std::string_view s) {
    std::string out;
    for (char c : s) out += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? '?' : c;
    return out;
}

}  // namespace

// ---------------------------------------------------------------------------
// Settings
// ---------------------------------------------------------------------------

AppSettings AppSettings::Load(const std::filesystem::path& file) {
    const std::string f = file.string();
    const Json j = ReadJsonFile(file, "the app settings");
    if (!j.is_object()) throw LoadError(f + ": expected an object");
    AppSettings s;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        const Json& v = *it;
        // Runs only for keys that are present: a missing key keeps the AppSettings default, while
        // an empty string is an error and not a way to ask for the default.
        auto text = [&](std::string& out) {
            if (!v.is_string() || v.get<std::string>().empty()) throw LoadError(f + ": " + k + ": expected a name");
            out = v.get<std::string>();
        };
        if (k == "appName") text(s.appName);
        else if (k == "makerName") text(s.makerName);
        else if (k == "dataFolderName") {
            text(s.dataFolderName);
            // The name is appended to the user's data folder, so a slash, "." or ".." would make
            // the result point somewhere other than a direct child of it.
            if (s.dataFolderName.find('/') != std::string::npos || s.dataFolderName == "." || s.dataFolderName == "..")
                throw LoadError(f + ": dataFolderName: a folder name, not a path");
        }
        else if (k == "version") text(s.version);
        else if (k == "culture") text(s.culture);
        else if (k == "urlSchemes") {
            if (!v.is_array()) throw LoadError(f + ": urlSchemes: expected an array of scheme names");
            for (const Json& scheme : v) {
                if (!scheme.is_string() || !IsSchemeName(scheme.get<std::string>()))
                    throw LoadError(f + ": urlSchemes: " + ValueExcerpt(scheme) + " is not a scheme name");
                std::string name = Lower(scheme.get<std::string>());
                // The list starts with http and https, and names are lowered before the
                // comparison, so "HTTP" in the settings adds nothing. IsAllowedAddress relies on
                // the stored names being lower case.
                if (std::find(s.urlSchemes.begin(), s.urlSchemes.end(), name) == s.urlSchemes.end())
                    s.urlSchemes.push_back(name);
            }
        } else if (k != "comment") {
            // Unknown keys stop the load, so a misspelt key is reported; "comment" is the one
            // extra key let through.
            throw LoadError(f + ": unknown key '" + k +
                            "' (appName, makerName, dataFolderName, version, culture, urlSchemes)");
        }
    }
    return s;
}

// Each run of other characters becomes a single dash, with none at either end. "Tiny  Cafe 2!"
// gives "tiny-cafe-2": the second space finds a dash already there, and the dash for '!' is
// popped. A name with no letters or digits, or an empty one, gives "app".
std::string AppSettings::DataFolderName() const {
    if (!dataFolderName.empty()) return dataFolderName;
    std::string name;
    for (char c : appName) {
        if (std::isalnum(static_cast<unsigned char>(c)))
            name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        else if (!name.empty() && name.back() != '-')
            name += '-';
    }
    while (!name.empty() && name.back() == '-') name.pop_back();
    return name.empty() ? "app" : name;
}

// ---------------------------------------------------------------------------
// The service
// ---------------------------------------------------------------------------

Application::Application(Engine& engine, AppSettings settings)
    : mEngine(&engine), mSettings(std::move(settings)), mAppDataFolder(DefaultAppDataFolder(mSettings.DataFolderName())) {}

// Collects children that have ended without blocking, so an opener still running doesn't hold up
// shutdown.
Application::~Application() { Reap(false); }

// The first call wins: if the engine already has the service, the settings passed here are
// dropped. Calling Of earlier therefore fixes the default settings in place.
Application& Application::Install(Engine& engine, AppSettings settings) {
    if (Application* existing = engine.Get<Application>()) return *existing;
    return engine.Set(std::make_shared<Application>(engine, std::move(settings)));
}

Application& Application::Of(Engine& engine) {
    if (Application* existing = engine.Get<Application>()) return *existing;
    return Install(engine, AppSettings{});
}

void Application::Quit() {
    // Counted before the editor check, so quitCalls also shows requests the editor ignored.
    ++mQuitCalls;
    if (mEditor) return;  // quitting does nothing inside the editor
    mEngine->RequestQuit(0);
}

bool Application::OpenAddress(const std::string& url) {
    std::string why;
    if (!IsAllowedAddress(url, mSettings.urlSchemes, &why)) {
        Log::Warning("Application.OpenAddress refused '" + Printable(url) + "': " + why);
        return false;
    }
    // Recorded and signalled before the opener runs, so an address whose opener fails still
    // appears in openedUrls although the result is false.
    mOpenedUrls.push_back(url);
    addressOpened(url);
    if (mPrintUrls) std::cout << "Opened URL: " << url << std::endl;
    if (mOpener && !mOpener(url)) {
        Log::Warning("Application.OpenAddress: no program took '" + url + "'");
        return false;
    }
    return true;
}

// Expects `schemes` in lower case: the address's own scheme is lowered, the list entries are
// compared as they stand. `why` may be null and is written only on refusal.
bool Application::IsAllowedAddress(std::string_view url, const std::vector<std::string>& schemes, std::string* why) {
    auto no = [why](const char* reason) {
        if (why) *why = reason;
        return false;
    };
    if (url.empty()) return no("the address is empty");
    // Compared as unsigned, so bytes from 0x80 up pass instead of counting as negative and being
    // refused.
    for (char c : url)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f)
            return no("the address contains spaces or control characters");
    // The first colon ends the scheme. In "a/b:c" the part before it is "a/b", which isn't a
    // scheme name, so the address is refused.
    const size_t colon = url.find(':');
    if (colon == std::string_view::npos || !IsSchemeName(url.substr(0, colon)))
        return no("not an absolute address");
    const std::string scheme = Lower(std::string(url.substr(0, colon)));
    bool listed = scheme == "http" || scheme == "https";
    for (const std::string& s : schemes) listed = listed || s == scheme;
    if (!listed) return no("the scheme is not allowed (http, https and those of the app's settings)");
    if (scheme == "http" || scheme == "https") {
        std::string_view rest = url.substr(colon + 1);
        if (rest.substr(0, 2) != "//") return no("not an absolute address");
        std::string_view host = rest.substr(2);
        // The host part runs to the first '/', '?' or '#', or to the end. With "//?q" after the
        // colon it is empty and the address is refused.
        host = host.substr(0, host.find_first_of("/?#"));
        if (host.empty()) return no("the address has no host");
    }
    return true;
}

bool Application::onPhone() const {
    DevicePlatform p = platform();
    return p == DevicePlatform::Android || p == DevicePlatform::IPhone;
}

std::string Application::assetsFolder() const {
    std::error_code ec;
    const std::filesystem::path& root = AssetStore::Of(*mEngine).root();
    auto p = std::filesystem::absolute(root, ec);
    // If the absolute path can't be worked out, the root is returned as stored, only normalised.
    return (ec ? root : p).lexically_normal().string();
}

std::string Application::culture() const { return std::string(Culture::Of(*mEngine).name()); }

void Application::SetPaused(bool paused) {
    // Setting the current state again raises no signal. On a real change the engine is switched
    // first, so listeners already see the new state.
    if (mEngine->paused() == paused) return;
    mEngine->SetPaused(paused);
    pauseChanged(paused);
}

bool Application::paused() const { return mEngine->paused(); }

// ---------------------------------------------------------------------------
// The desktop opener
// ---------------------------------------------------------------------------

void Application::Reap(bool wait) {
    std::erase_if(mChildren, [wait](pid_t pid) {
        int status = 0;
        // With WNOHANG, waitpid returns 0 for a child still running, the one result that keeps its
        // pid in the list. With `wait` set, the call blocks on each child in turn.
        pid_t r = waitpid(pid, &status, wait ? 0 : WNOHANG);
        return r != 0;  // reaped, or not ours any more
    });
}

pid_t Application::SpawnOpener(const std::string& program, const std::string& url) {
    // Collecting ended children at every start keeps them from piling up over a long run.
    Reap(false);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The opener's chatter goes to the log stream, not to the app's results.
    posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
    // argv needs writable char pointers, so both strings are copied into locals that outlive the
    // spawn call.
    std::string arg0 = program, arg1 = url;
    char* argv[] = {arg0.data(), arg1.data(), nullptr};
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    mChildren.push_back(pid);
    return pid;
}

// Success means the program was started; its exit status is not looked at.
void Application::UseDesktopOpener(std::string program) {
    // The service owns the opener, so the opener may hold the service.
    mOpener = [this, program = std::move(program)](const std::string& url) { return SpawnOpener(program, url) > 0; };
}

void Application::WaitForOpeners() { Reap(true); }

// ---------------------------------------------------------------------------
// A complete engine
// ---------------------------------------------------------------------------

void InstallServices(Engine& engine, const ServiceOptions& options) {
    AssetStore& store = AssetStore::Of(engine);
    if (!options.assetsRoot.empty()) store.SetRoot(options.assetsRoot);
    // Taken after SetRoot, because the default settings, profile and build list paths are built
    // from it.
    const std::filesystem::path root = store.root();

    Random::Install(engine, options.seed);

    AppSettings settings;
    const auto settingsFile = options.settings.empty() ? root / "settings" / "app.json" : options.settings;
    // A path given in the options is loaded without the NothingAt test; only the default file may
    // be absent, which leaves the AppSettings defaults. The profile and build list follow the same
    // pattern.
    if (!options.settings.empty() || !NothingAt(settingsFile)) settings = AppSettings::Load(settingsFile);
    if (!Culture::TrySet(engine, settings.culture))
        throw LoadError(settingsFile.string() + ": culture: unknown culture '" + settings.culture + "'");

    Application& app = Application::Install(engine, settings);
    app.SetEditorMode(options.editor);
    if (!options.appDataFolder.empty()) app.SetAppDataFolder(options.appDataFolder);
    app.SetPrintUrls(options.printUrls);
    if (options.desktopOpener) app.UseDesktopOpener(options.openerProgram);

    // Scripted taps on objects by path land on the object's screen centre.
    Input::Install(engine).SetPathResolver(&ScreenRects::ScreenCenterOf);
    // And those on a UI element by its visible text, on the topmost that shows it.
    Input::Of(engine).SetTextFinder(&FindElementShowingText);
    Screen::Of(engine);
    const auto profileFile = options.profile.empty() ? root / "profiles" / "phone.json" : options.profile;
    // Without a profile, the device facts come from the host machine.
    if (!options.profile.empty() || !NothingAt(profileFile))
        DeviceProfile::Load(profileFile).ApplyTo(engine);
    else
        DeviceInfo::Install(engine, DeviceInfo::Facts::FromHost());

    // A scene manager already on the engine is kept and gets the build list.
    if (!engine.Get<SceneManager>()) engine.Set(std::make_shared<SceneManager>(engine));
    SceneManager& scenes = *engine.Get<SceneManager>();
    const auto buildFile = options.buildList.empty() ? root / "build.json" : options.buildList;
    // The path is set even when no file is there to load.
    scenes.SetBuildListFile(buildFile);
    if (!options.buildList.empty() || !NothingAt(buildFile)) scenes.LoadBuildList(buildFile);
}

}  // namespace zelto
