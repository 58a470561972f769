// Writes a synthetic live-tracking sequence: a video of coded markers seen
// along a known camera path, its camera calibration and its ground truth.
//
//   korvamo-make-sequence --out /tmp/seq --name walk --size 1280x720 --frames 120 --markers 4

#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>

#include "sequence/SyntheticSequence.h"

int main(int argc, char** argv) {
    using namespace korvamo::sequence;
    SequencePlan plan;
    std::string out = ".", name = "sequence", size = "640x360";
    int markers = 1;
    CLI::App app{"Writes a synthetic live-tracking sequence: video, camera calibration and ground truth.",
                 "korvamo-make-sequence"};
    app.add_option("--out", out, "Folder to write into (default: here)");
    app.add_option("--name", name, "File name stem (default sequence)");
    app.add_option("--size", size, "Picture size WIDTHxHEIGHT (default 640x360)");
    app.add_option("--frames", plan.frames, "Frames (default 60)")->check(CLI::Range(1, 100000));
    app.add_option("--fps", plan.fps, "Frames per second (default 30)")->check(CLI::Range(1.0, 240.0));
    app.add_option("--focal", plan.focal, "Focal length, pixels (default 600)")->check(CLI::Range(1.0, 1e5));
    app.add_option("--markers", markers, "Markers side by side, IDs 0.. (default 1)")->check(CLI::Range(1, 16));
    app.add_option("--marker-size", plan.markers[0].size, "Printed side of each marker, metres (default 0.1)")
        ->check(CLI::Range(0.001, 10.0));
    app.add_option("--distance", plan.distance, "The camera's mean distance, metres (default 0.6)")
        ->check(CLI::Range(0.01, 100.0));
    app.add_option("--noise", plan.noiseSigma, "Sensor noise sigma, grey levels (default 2)")->check(CLI::Range(0.0, 50.0));
    app.add_option("--blur", plan.blurPixels, "Blur sigma, pixels (default 0.8)")->check(CLI::Range(0.0, 10.0));
    app.add_option("--lighting", plan.lightingSwing, "Brightness change along the run, 0..0.9 (default 0.3)")
        ->check(CLI::Range(0.0, 0.9));
    app.add_flag("!--no-occluder", plan.occluder, "No bar crossing the picture");
    app.add_option("--seed", plan.seed, "Seed of the background and the noise (default 1)");
    CLI11_PARSE(app, argc, argv);
    if (std::sscanf(size.c_str(), "%dx%d", &plan.width, &plan.height) != 2 || plan.width < 16 || plan.height < 16 ||
        plan.width > 8192 || plan.height > 8192) {
        std::fprintf(stderr, "korvamo-make-sequence: --size must be WIDTHxHEIGHT from 16 to 8192, got %s\n",
                     size.c_str());
        return 2;
    }
    const double side = plan.markers[0].size;
    plan.markers.clear();
    // In a row on the plane, a side and a half apart, centred on the origin.
    for (int i = 0; i < markers; ++i)
        plan.markers.push_back({i, side, (i - (markers - 1) / 2.0) * side * 1.5, 0});
    Sequence sequence;
    if (auto error = Write(plan, out, name, sequence)) {
        std::fprintf(stderr, "korvamo-make-sequence: %s\n", error->c_str());
        return 3;
    }
    std::printf("wrote %s, %s and %s\n", sequence.video.c_str(), sequence.calibration.c_str(),
                sequence.groundTruth.c_str());
    return 0;
}
