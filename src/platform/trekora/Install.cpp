#include "trekora/Install.h"

#include "trekora/ArEngine.h"
#include "trekora/Session.h"
#include "zelto/Resources.h"

namespace trekora {

std::filesystem::path DefaultSessionPath() { return zelto::Resources::Instance().root() / "sessions" / "demo.json"; }

std::optional<std::string> Install(zelto::Engine& engine, const InstallOptions& options) {
    const std::filesystem::path path = options.session.empty() ? DefaultSessionPath() : options.session;
    std::shared_ptr<const Session> session;
    try {
        session = Session::Load(path);
    } catch (const SessionError& e) {
        return std::string(e.what());
    }
    ArEngine& ar = ArEngine::Of(engine);
    PlayModeConfiguration& mode = ar.playModeConfiguration();
    mode.available = true;
    mode.playModeType = PlayModeType::RECORDING;
    mode.sequencePath = path.string();
    ar.Preload(path, std::move(session));
    return std::nullopt;
}

}  // namespace trekora
