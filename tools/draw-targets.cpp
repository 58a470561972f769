// Draws the image targets' pictures (procedural, from their names) as PNG
// files, one per target: NAME.png.
//
//   korvamo-draw-targets --out assets/targets

#include <CLI/CLI.hpp>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <opencv2/imgcodecs.hpp>

#include "sequence/TargetPictures.h"

// Draws one picture per target name with DrawTargetPicture and saves it as NAME.png in the output
// folder. Names are checked and drawn one at a time, so a bad name or a failed write ends the run
// with the earlier pictures already on disk. A bad name returns 2 and a failed write returns 3.
int main(int argc, char** argv) {
    using namespace korvamo::sequence;
    std::string out = ".";
    std::vector<std::string> names = MissionTargetNames();
    CLI::App app{"Draws the image targets' pictures as PNG files, NAME.png.", "korvamo-draw-targets"};
    app.add_option("--out", out, "Folder to write into (default: here)");
    app.add_option("--names", names, "Targets to draw (default: Astronaut Drone Fissure Oxygen)");
    CLI11_PARSE(app, argc, argv);
    // A folder that cannot be made does not throw; it shows up below as a failed write.
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    for (const std::string& name : names) {
        if (name.empty() || name.find_first_of("/\\") != std::string::npos || name == "." || name == "..") {
            std::fprintf(stderr, "korvamo-draw-targets: a target name is a plain file name, got \"%s\"\n", name.c_str());
            return 2;
        }
        const auto file = std::filesystem::path(out) / (name + ".png");
        if (!cv::imwrite(file.string(), DrawTargetPicture(name))) {
            std::fprintf(stderr, "korvamo-draw-targets: %s: cannot write the picture\n", file.c_str());
            return 3;
        }
        std::printf("wrote %s\n", file.c_str());
    }
    return 0;
}
