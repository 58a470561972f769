// Writes a synthetic live-tracking sequence: a video of coded markers and
// image targets seen along a known camera path, its camera calibration and
// its ground truth.
//
//   korvamo-make-sequence --out /tmp/seq --name walk --size 1280x720 --frames 120 --markers 4
//   korvamo-make-sequence --preset image-targets --targets-dir assets/targets --out /tmp/seq --name astronaut

#include <CLI/CLI.hpp>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <opencv2/imgcodecs.hpp>

#include "sequence/SyntheticSequence.h"
#include "sequence/TargetPictures.h"

// Turns the command line into a SequencePlan, hands it to Write and reports the files and the
// frames in which each target shows. Many options write straight into the plan, so the order
// counts: parse, fill in the preset where no option was given, read the size, then lay out markers
// and targets. The target pictures are loaded here, so the plan carries their pixels along. Its
// own checks return 2 for a bad size or target name and 3 for an unreadable picture or a failed
// write.
int main(int argc, char** argv) {
    using namespace korvamo::sequence;
    SequencePlan plan;
    std::string out = ".", name = "sequence", size = "640x360", preset, targetsDir = "assets/targets";
    std::vector<std::string> targets;
    int markers = 1;
    CLI::App app{"Writes a synthetic live-tracking sequence: video, camera calibration and ground truth.",
                 "korvamo-make-sequence"};
    app.add_option("--preset", preset,
                   "A named plan; options given beside it win. image-targets: 5 s of 1280x720 in which the "
                   "Astronaut target comes into view, is tracked and leaves")
        ->check(CLI::IsMember({"image-targets"}));
    app.add_option("--out", out, "Folder to write into (default: here)");
    app.add_option("--name", name, "File name stem (default sequence)");
    app.add_option("--size", size, "Picture size WIDTHxHEIGHT (default 640x360)");
    app.add_option("--frames", plan.frames, "Frames (default 60)")->check(CLI::Range(1, 100000));
    app.add_option("--fps", plan.fps, "Frames per second (default 30)")->check(CLI::Range(1.0, 240.0));
    app.add_option("--focal", plan.focal, "Focal length, pixels (default 600)")->check(CLI::Range(1.0, 1e5));
    app.add_option("--markers", markers, "Markers side by side, IDs 0.. (default 1; 0 with --targets)")
        ->check(CLI::Range(0, 16));
    // The option is bound to the first marker's size inside the plan, so the list must hold that
    // marker and stay unchanged until parsing is over.
    app.add_option("--marker-size", plan.markers[0].size, "Printed side of each marker, metres (default 0.1)")
        ->check(CLI::Range(0.001, 10.0));
    app.add_option("--targets", targets, "Image targets side by side, by name: NAME.png in --targets-dir");
    app.add_option("--targets-dir", targetsDir, "Folder of the target pictures (default assets/targets)");
    app.add_option("--distance", plan.distance, "The camera's mean distance, metres (default 0.6)")
        ->check(CLI::Range(0.01, 100.0));
    app.add_option("--swing", plan.swingDegrees, "The camera's swing either side, degrees (default 25)")
        ->check(CLI::Range(0.0, 80.0));
    app.add_option("--roll", plan.rollDegrees, "The camera's roll either side, degrees (default 10)")
        ->check(CLI::Range(0.0, 90.0));
    app.add_option("--pan-from", plan.panFrom, "The path's slide along the plane: start, metres (default 0)");
    app.add_option("--pan-to", plan.panTo, "The path's slide along the plane: end, metres (default 0)");
    app.add_option("--noise", plan.noiseSigma, "Sensor noise sigma, grey levels (default 2)")->check(CLI::Range(0.0, 50.0));
    app.add_option("--blur", plan.blurPixels, "Blur sigma, pixels (default 0.8)")->check(CLI::Range(0.0, 10.0));
    app.add_option("--lighting", plan.lightingSwing, "Brightness change along the run, 0..0.9 (default 0.3)")
        ->check(CLI::Range(0.0, 0.9));
    // The leading ! makes the flag store false when it is given; without it the plan keeps its own
    // setting.
    app.add_flag("!--no-occluder", plan.occluder, "No bar crossing the picture");
    app.add_option("--seed", plan.seed, "Seed of the background and the noise (default 1)");
    CLI11_PARSE(app, argc, argv);
    // Counts what was typed, not what differs from a default: --size 640x360 beside the preset
    // still wins over 1280x720.
    const auto given = [&](const char* option) { return app.count(option) > 0; };
    if (preset == "image-targets") {
        // The camera slides past the Astronaut print at 0.6 m: it enters from
        // the right of the picture, crosses it (under the bar in the middle
        // third) and leaves on the left.
        if (!given("--size")) size = "1280x720";
        if (!given("--frames")) plan.frames = 150;
        if (!given("--focal")) plan.focal = 1000;
        if (!given("--swing")) plan.swingDegrees = 12;
        if (!given("--roll")) plan.rollDegrees = 6;
        // With the preset's numbers the camera is 0.6 * (1 + 0.25 * sin 1.3), about 0.74 m, from
        // the plane at both ends. At focal 1000 a slide of 0.75 m then moves the origin about 1000
        // pixels sideways, past the picture's half width of 640.
        if (!given("--pan-from")) plan.panFrom = -0.75;
        if (!given("--pan-to")) plan.panTo = 0.75;
        if (!given("--targets")) targets = {"Astronaut"};
    }
    // The limits are tested only when both numbers were read, as || stops at the first failure.
    if (std::sscanf(size.c_str(), "%dx%d", &plan.width, &plan.height) != 2 || plan.width < 16 || plan.height < 16 ||
        plan.width > 8192 || plan.height > 8192) {
        std::fprintf(stderr, "korvamo-make-sequence: --size must be WIDTHxHEIGHT from 16 to 8192, got %s\n",
                     size.c_str());
        return 2;
    }
    // Targets alone replace the default marker, the preset's Astronaut included. An explicit
    // --markers keeps both kinds in the picture.
    if (!given("--markers") && !targets.empty()) markers = 0;
    // Taken before the list is cleared, because --marker-size was stored in its first entry.
    const double side = plan.markers[0].size;
    // The list is rebuilt from the count. Three markers of 0.1 m get their centres at x = -0.15, 0
    // and 0.15.
    plan.markers.clear();
    // In a row on the plane, a side and a half apart, centred on the origin.
    for (int i = 0; i < markers; ++i)
        plan.markers.push_back({i, side, (i - (markers - 1) / 2.0) * side * 1.5, 0});
    // Targets in a row below the markers (on the origin when there are none), a fifth of a width apart.
    const double below = markers > 0 ? -(side / 2 + kMissionTargetHeight / 2 + 0.03) : 0;
    for (size_t i = 0; i < targets.size(); ++i) {
        const std::string& target = targets[i];
        // The name becomes part of a path below, so separators and the two dot names are refused:
        // they would point away from a file in the targets folder.
        if (target.empty() || target.find_first_of("/\\") != std::string::npos || target == "." || target == "..") {
            std::fprintf(stderr, "korvamo-make-sequence: a target name is a plain file name, got \"%s\"\n",
                         target.c_str());
            return 2;
        }
        const auto file = std::filesystem::path(targetsDir) / (target + ".png");
        ImageTargetPlan t;
        t.name = target;
        t.picture = cv::imread(file.string(), cv::IMREAD_GRAYSCALE);
        // imread reports a missing or undecodable file by an empty matrix, not by an exception.
        if (t.picture.empty()) {
            std::fprintf(stderr, "korvamo-make-sequence: %s: cannot read the target picture\n", file.c_str());
            return 3;
        }
        t.width = kMissionTargetWidth;
        t.height = kMissionTargetHeight;
        // Centres lie 1.2 widths apart and the row is centred on x = 0: two targets sit at -0.6
        // and +0.6 widths, a single one at 0.
        t.x = (double(i) - (double(targets.size()) - 1) / 2.0) * kMissionTargetWidth * 1.2;
        t.y = below;
        plan.targets.push_back(std::move(t));
    }
    Sequence sequence;
    // Write gives back a message on failure and nothing on success; after success the sequence
    // holds the truth of every frame, which the report below reads.
    if (auto error = Write(plan, out, name, sequence)) {
        std::fprintf(stderr, "korvamo-make-sequence: %s\n", error->c_str());
        return 3;
    }
    std::printf("wrote %s, %s and %s\n", sequence.video.c_str(), sequence.calibration.c_str(),
                sequence.groundTruth.c_str());
    // Where each target can be expected found: at least 30 % of it visible.
    for (const ImageTargetPlan& t : plan.targets) {
        std::printf("%s at least 30 %% visible:", t.name.c_str());
        // Both ends of a run are inclusive. At 30 frames per second a run of 45-90 prints as 1.500
        // s to 3.000 s.
        const auto runs = VisibleRuns(sequence.truth, t.name, 0.3);
        if (runs.empty()) std::printf(" never");
        for (const auto& [first, last] : runs)
            std::printf(" frames %d-%d (%.3f s to %.3f s)", first, last, first / plan.fps, last / plan.fps);
        std::printf("\n");
    }
    return 0;
}
