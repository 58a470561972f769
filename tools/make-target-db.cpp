// Builds an image-target database (docs/target-database-format.md) from
// target pictures: each picture's features computed once, with the target's
// name (the picture's file name without its extension) and printed size.
//
//   korvamo-make-target-db --out assets/targets/mission.targets --size 0.247x0.173
//       assets/targets/Astronaut.png assets/targets/Drone.png ...   (one line)

#include <CLI/CLI.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <opencv2/core/utility.hpp>
#include <opencv2/imgcodecs.hpp>

#include "trekora/live/vision/ImageTargetDatabase.h"
#include "zelto/DataFile.h"
#include "zelto/TypeRegistry.h"

// Decodes each picture to grey, computes its features and gathers the entries in one database,
// which is serialized and written at the end. The checks inside the loop throw LoadError and are
// caught in one place, so the output file is not opened until every picture has passed. A bad size
// returns 2; a refused picture or a failed write returns 3.
int main(int argc, char** argv) {
    std::string out, size = "0.247x0.173";
    std::vector<std::string> pictures;
    trekora::TargetFeatureOptions options;
    CLI::App app{"Builds an image-target database from target pictures (PNG or JPEG); a target's name is its "
                 "picture's file name without the extension.",
                 "korvamo-make-target-db"};
    app.add_option("--out", out, "The database file to write")->required();
    app.add_option("--size", size, "Printed size of every target, WIDTHxHEIGHT in metres (default 0.247x0.173)");
    app.add_option("--features", options.features, "Features per target at most (default 700)")
        ->check(CLI::Range(16, int(trekora::kMaxTargetFeatures)));
    app.add_option("pictures", pictures, "Target pictures")->required();
    CLI11_PARSE(app, argc, argv);
    double width = 0, height = 0;
    // The ranges are written as negated conditions so that a NaN, which %lf accepts, fails them
    // too: every comparison with NaN is false.
    if (std::sscanf(size.c_str(), "%lfx%lf", &width, &height) != 2 || !(width > 0 && width <= 100) ||
        !(height > 0 && height <= 100)) {
        std::fprintf(stderr, "korvamo-make-target-db: --size must be WIDTHxHEIGHT in metres, above 0 and at most 100, got %s\n",
                     size.c_str());
        return 2;
    }
    cv::setNumThreads(1);  // one order of work: the same bytes on every run
    trekora::ImageTargetDatabase db;
    try {
        for (const std::string& path : pictures) {
            const std::string bytes = zelto::ReadDataFile(path, "the target picture");
            // A one-row matrix laid over the string's own bytes without a copy, so the string must
            // outlive it. The constructor wants a non-const pointer, but imdecode only reads
            // through it.
            const cv::Mat encoded(1, int(bytes.size()), CV_8U, const_cast<char*>(bytes.data()));
            const cv::Mat grey = cv::imdecode(encoded, cv::IMREAD_GRAYSCALE);
            // imdecode answers undecodable bytes with an empty matrix, so this must come before
            // the size test, which would otherwise blame the dimensions.
            if (grey.empty()) throw zelto::LoadError(path + ": not a picture this tool reads (PNG or JPEG)");
            if (grey.cols < 16 || grey.rows < 16 || grey.cols > trekora::kMaxTargetPicturePixels ||
                grey.rows > trekora::kMaxTargetPicturePixels)
                throw zelto::LoadError(path + ": the picture must be 16 to " +
                                       std::to_string(trekora::kMaxTargetPicturePixels) + " pixels a side");
            // The folder and extension are dropped, so a/Drone.png and b/Drone.jpg both become
            // Drone and the second is refused.
            std::string name = std::filesystem::path(path).stem().string();
            if (db.Find(name)) throw zelto::LoadError(path + ": a target named \"" + name + "\" is there already");
            // The step is the distance in bytes from one row to the next; it is passed separately
            // from the width because a matrix's rows may be padded.
            auto entry = trekora::ComputeTargetFeatures(name, width, height, grey.data, grey.cols, grey.rows,
                                                        grey.step[0], options);
            // The same 16 is the lowest value --features accepts, so the option cannot ask for a
            // limit that makes every picture fail here.
            if (entry.features.size() < 16)
                throw zelto::LoadError(path + ": too few features (" + std::to_string(entry.features.size()) +
                                       ") for a target: the picture needs more texture");
            std::printf("%s: %zu features\n", name.c_str(), entry.features.size());
            // The entry is moved from here, so its feature count has to be printed before this
            // line.
            db.targets.push_back(std::move(entry));
        }
        if (db.targets.size() > trekora::kMaxTargets)
            throw zelto::LoadError("at most " + std::to_string(trekora::kMaxTargets) + " targets fit a database");
    } catch (const zelto::LoadError& e) {
        std::fprintf(stderr, "korvamo-make-target-db: %s\n", e.what());
        return 3;
    }
    const std::string bytes = db.Serialize();
    std::ofstream file(out, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), std::streamsize(bytes.size()));
    // Closed before the test because buffered bytes may reach the disk only now; a failure to
    // flush them sets the stream's error state.
    file.close();
    if (!file) {
        std::fprintf(stderr, "korvamo-make-target-db: %s: cannot write the database\n", out.c_str());
        return 3;
    }
    std::printf("wrote %s (%zu targets, %zu bytes)\n", out.c_str(), db.targets.size(), bytes.size());
    return 0;
}
