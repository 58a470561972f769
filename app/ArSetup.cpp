// Joins the AR layer to the run: the recording play mode with the session of
// --session, or the bundled demo. A bad session file ends the run with the
// bad-data exit code before the first frame.

#include <iostream>

#include "App.h"
#include "trekora/Install.h"

namespace {

[[maybe_unused]] const bool kArSetup = [] {
    korvamo::AddSetupStep([](zelto::Engine& engine, const korvamo::AppOptions& options) -> int {
        if (auto error = trekora::Install(engine, {options.session})) {
            std::cerr << "korvamo-ar: " << *error << "\n";
            return korvamo::EXIT_BAD_DATA;
        }
        return korvamo::EXIT_OK;
    });
    return true;
}();

}  // namespace
