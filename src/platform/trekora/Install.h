#pragma once
// Setting the AR layer up for the desktop runner: the recording play mode,
// playing a recorded session (the bundled demo unless one is given).
//
//   if (auto error = trekora::Install(engine, {options.session})) {
//       std::cerr << *error << "\n";
//       return 3;
//   }

#include <filesystem>
#include <optional>
#include <string>

#include "zelto/Engine.h"

namespace trekora {

struct InstallOptions {
    // The session file; empty plays the bundled demo, assets/sessions/demo.json.
    std::filesystem::path session;
};

// The bundled demo session under the assets folder of the engine's store.
std::filesystem::path DefaultSessionPath(zelto::Engine& engine);

// Loads and checks the session, then puts the engine's AR layer in the
// recording play mode with it. A bad session file gives its error (naming
// the file and the entry) and leaves the engine as it was.
std::optional<std::string> Install(zelto::Engine& engine, const InstallOptions& options);

}  // namespace trekora
