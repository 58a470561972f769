#include "zelto/Application.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <mutex>

#include "zelto/DeviceProfile.h"
#include "zelto/Input.h"
#include "zelto/Log.h"
#include "zelto/AssetStore.h"
#include "zelto/Screen.h"
#include "zelto/DeviceInfo.h"
#include "zelto/Text.h"
#include "zelto/TypeRegistry.h"

extern char** environ;

namespace zelto {

ZELTO_ENUM(DevicePlatform, "DevicePlatform",
           {{"LinuxDesktop", DevicePlatform::LinuxDesktop},
            {"DesktopEditor", DevicePlatform::DesktopEditor},
            {"Android", DevicePlatform::Android},
            {"IPhone", DevicePlatform::IPhone}});

ZELTO_ENUM(LoadPriority, "LoadPriority",
           {{"Low", LoadPriority::Low},
            {"Reduced", LoadPriority::Reduced},
            {"Normal", LoadPriority::Normal},
            {"High", LoadPriority::High}});

std::string_view DevicePlatformName(DevicePlatform platform) {
    switch (platform) {
        case DevicePlatform::LinuxDesktop: return "LinuxDesktop";
        case DevicePlatform::DesktopEditor: return "DesktopEditor";
        case DevicePlatform::Android: return "Android";
        case DevicePlatform::IPhone: return "IPhone";
    }
    return "LinuxDesktop";
}

namespace {

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool IsSchemeName(std::string_view s) {
    if (s.empty() || !std::isalpha(static_cast<unsigned char>(s[0]))) return false;
    for (char c : s)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return false;
    return true;
}

std::filesystem::path DefaultAppDataFolder() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && xdg[0] == '/')
        return std::filesystem::path(xdg) / "korvamo-ar";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "korvamo-ar";
    return std::filesystem::temp_directory_path() / "korvamo-ar";
}

// Children of the desktop opener, reaped as later ones start.
std::mutex gChildMutex;
std::vector<pid_t> gChildren;

void Reap(bool wait) {
    std::lock_guard lock(gChildMutex);
    std::erase_if(gChildren, [wait](pid_t pid) {
        int status = 0;
        pid_t r = waitpid(pid, &status, wait ? 0 : WNOHANG);
        return r != 0;  // reaped, or not ours any more
    });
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
    std::ifstream in(file, std::ios::binary);
    if (!in) throw LoadError(f + ": cannot read the app settings");
    Json j;
    try {
        j = Json::parse(in);
    } catch (const Json::parse_error& e) {
        throw LoadError(f + ": " + e.what());
    }
    if (!j.is_object()) throw LoadError(f + ": expected an object");
    AppSettings s;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        const Json& v = *it;
        auto text = [&](std::string& out) {
            if (!v.is_string() || v.get<std::string>().empty()) throw LoadError(f + ": " + k + ": expected a name");
            out = v.get<std::string>();
        };
        if (k == "appName") text(s.appName);
        else if (k == "makerName") text(s.makerName);
        else if (k == "version") text(s.version);
        else if (k == "culture") text(s.culture);
        else if (k == "urlSchemes") {
            if (!v.is_array()) throw LoadError(f + ": urlSchemes: expected an array of scheme names");
            for (const Json& scheme : v) {
                if (!scheme.is_string() || !IsSchemeName(scheme.get<std::string>()))
                    throw LoadError(f + ": urlSchemes: " + scheme.dump() + " is not a scheme name");
                std::string name = Lower(scheme.get<std::string>());
                if (std::find(s.urlSchemes.begin(), s.urlSchemes.end(), name) == s.urlSchemes.end())
                    s.urlSchemes.push_back(name);
            }
        } else if (k != "comment") {
            throw LoadError(f + ": unknown key '" + k +
                            "' (appName, makerName, version, culture, urlSchemes)");
        }
    }
    return s;
}

// ---------------------------------------------------------------------------
// The service
// ---------------------------------------------------------------------------

Application::Service::Service(Engine& engine, AppSettings s)
    : settings(std::move(s)), appDataFolder(DefaultAppDataFolder()), mEngine(&engine) {}

Application::Service::~Service() = default;

void Application::Service::Quit(int exitCode) {
    ++quitCalls;
    if (editor) return;  // quitting does nothing inside the editor
    mEngine->RequestQuit(exitCode);
}

bool Application::Service::OpenAddress(const std::string& url) {
    std::string why;
    if (!IsAllowedAddress(url, settings.urlSchemes, &why)) {
        Log::Warning("Application.OpenAddress refused '" + Printable(url) + "': " + why);
        return false;
    }
    openedUrls.push_back(url);
    if (printUrls) std::cout << "Opened URL: " << url << std::endl;
    if (opener && !opener(url)) {
        Log::Warning("Application.OpenAddress: no program took '" + url + "'");
        return false;
    }
    return true;
}

Application::Service& Application::Install(Engine& engine, AppSettings settings) {
    if (Service* existing = engine.Get<Service>()) return *existing;
    return engine.Set(std::make_shared<Service>(engine, std::move(settings)));
}

Application::Service& Application::Current() {
    Engine& engine = Engine::Current();
    if (Service* existing = engine.Get<Service>()) return *existing;
    AppSettings settings;
    const auto file = AssetStore::Of(engine).root() / "settings" / "app.json";
    if (std::filesystem::exists(file)) {
        try {
            settings = AppSettings::Load(file);
        } catch (const LoadError& e) {
            Log::Error(e.what());
        }
    }
    return Install(engine, std::move(settings));
}

// ---------------------------------------------------------------------------
// Static front
// ---------------------------------------------------------------------------

bool Application::IsAllowedAddress(std::string_view url, const std::vector<std::string>& schemes, std::string* why) {
    auto no = [why](const char* reason) {
        if (why) *why = reason;
        return false;
    };
    if (url.empty()) return no("the address is empty");
    for (char c : url)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f)
            return no("the address contains spaces or control characters");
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
        host = host.substr(0, host.find_first_of("/?#"));
        if (host.empty()) return no("the address has no host");
    }
    return true;
}

void Application::Quit() { Current().Quit(0); }
void Application::OpenAddress(std::string url) { Current().OpenAddress(url); }
bool Application::inEditor() { return Current().editor; }
void Application::SetEditorMode(bool editor) { Current().editor = editor; }
DevicePlatform Application::platform() {
    const Service& s = Current();
    return s.editor ? DevicePlatform::DesktopEditor : s.devicePlatform;
}
bool Application::onPhone() {
    DevicePlatform p = platform();
    return p == DevicePlatform::Android || p == DevicePlatform::IPhone;
}
std::string Application::appName() { return Current().settings.appName; }
std::string Application::makerName() { return Current().settings.makerName; }
std::string Application::version() { return Current().settings.version; }
int Application::requestedFrameRate() { return Current().requestedFrameRate; }
void Application::SetRequestedFrameRate(int fps) { Current().requestedFrameRate = fps; }
LoadPriority Application::sceneLoadPriority() { return Current().sceneLoadPriority; }
void Application::SetSceneLoadPriority(LoadPriority p) { Current().sceneLoadPriority = p; }
std::string Application::appDataFolder() { return Current().appDataFolder.string(); }
void Application::SetAppDataFolder(std::filesystem::path path) { Current().appDataFolder = std::move(path); }
std::string Application::assetsFolder() {
    std::error_code ec;
    const std::filesystem::path& root = AssetStore::Of(Current().engine()).root();
    auto p = std::filesystem::absolute(root, ec);
    return (ec ? root : p).lexically_normal().string();
}
std::string Application::culture() { return std::string(Culture::Of(Current().engine()).name()); }
void Application::SetPaused(bool paused) {
    Engine& engine = Current().engine();
    if (engine.paused() != paused) engine.SetPaused(paused);
}
bool Application::paused() { return Current().engine().paused(); }
const std::vector<std::string>& Application::OpenedUrls() { return Current().openedUrls; }
void Application::ClearOpenedUrls() { Current().openedUrls.clear(); }
void Application::SetOpener(Opener opener) { Current().opener = std::move(opener); }
int Application::quitCalls() { return Current().quitCalls; }

int Application::SpawnOpener(const std::string& program, const std::string& url) {
    Reap(false);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The opener's chatter goes to the log stream, not to the app's results.
    posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
    std::string arg0 = program, arg1 = url;
    char* argv[] = {arg0.data(), arg1.data(), nullptr};
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    std::lock_guard lock(gChildMutex);
    gChildren.push_back(pid);
    return pid;
}

Application::Opener Application::DesktopOpener(std::string program) {
    return [program = std::move(program)](const std::string& url) { return SpawnOpener(program, url) > 0; };
}

void Application::WaitForOpeners() { Reap(true); }

// ---------------------------------------------------------------------------
// A complete engine
// ---------------------------------------------------------------------------

void InstallServices(Engine& engine, const ServiceOptions& options) {
    AssetStore& store = AssetStore::Of(engine);
    if (!options.assetsRoot.empty()) store.SetRoot(options.assetsRoot);
    const std::filesystem::path root = store.root();

    AppSettings settings;
    const auto settingsFile = options.settings.empty() ? root / "settings" / "app.json" : options.settings;
    if (!options.settings.empty() || std::filesystem::exists(settingsFile)) settings = AppSettings::Load(settingsFile);
    if (!Culture::TrySet(engine, settings.culture))
        throw LoadError(settingsFile.string() + ": culture: unknown culture '" + settings.culture + "'");

    Application::Service& app = Application::Install(engine, settings);
    app.editor = options.editor;
    if (!options.appDataFolder.empty()) app.appDataFolder = options.appDataFolder;
    app.printUrls = options.printUrls;
    if (options.desktopOpener) app.opener = Application::DesktopOpener(options.openerProgram);

    Input::Install(engine);
    Screen::Of(engine);
    const auto profileFile = options.profile.empty() ? root / "profiles" / "phone.json" : options.profile;
    if (!options.profile.empty() || std::filesystem::exists(profileFile))
        DeviceProfile::Load(profileFile).ApplyTo(engine);
    else
        DeviceInfo::Install(engine, DeviceInfo::Facts::FromHost());

    if (!engine.Get<SceneManager>()) engine.Set(std::make_shared<SceneManager>(engine));
    SceneManager& scenes = *engine.Get<SceneManager>();
    const auto buildFile = options.buildList.empty() ? root / "build.json" : options.buildList;
    if (!options.buildList.empty() || std::filesystem::exists(buildFile)) scenes.LoadBuildList(buildFile);
}

}  // namespace zelto
