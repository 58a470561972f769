/*
 * Loads the session first and touches the play mode only once that has succeeded; then the engine
 * gets the session, the configuration and the launch, in that order.
 */
#include "trekora/Install.h"

#include "trekora/ArEngine.h"
#include "trekora/Session.h"
#include "zelto/AssetStore.h"

namespace trekora {

std::filesystem::path DefaultSessionPath(zelto::Engine& engine) {
    return zelto::AssetStore::Of(engine).root() / "sessions" / "demo.json";
}

std::optional<std::string> Install(zelto::Engine& engine, const InstallOptions& options) {
    const std::filesystem::path path = options.session.empty() ? DefaultSessionPath(engine) : options.session;
    ArEngine& ar = ArEngine::Of(engine);
    std::shared_ptr<const Session> session;
    try {
        // The loader needs the engine's entry kinds, so the engine is fetched before. Only
        // SessionError becomes a returned message; other exceptions reach the caller.
        session = Session::Load(path, ar.entryKinds());
    } catch (const SessionError& e) {
        return std::string(e.what());
    }
    DesktopPlayMode& mode = ar.desktopPlayMode();
    mode.available = true;
    mode.playMode = PlayMode::RECORDED_SESSION;
    mode.sessionPath = path.string();
    ar.Preload(path, std::move(session));
    ar.Configure(options.config);
    ar.Launch();
    return std::nullopt;
}

}  // namespace trekora
