// Shipped scenes rendered headless (Mesa's software rasteriser is enough) and
// compared with their golden images under tests/data/golden-images/. With
// KORVAMO_UPDATE_GOLDENS=1 in the environment the run writes the goldens instead.
// A failing case leaves its image and a diff image in its scratch folder.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/ImageCompare.h"
#include "support/Program.h"
#include "zelto/TypeRegistry.h"

namespace {

namespace fs = std::filesystem;

// Must stay above the two paths below: they are built from it, and these constants are initialised
// in the order they are written.
const fs::path kSource = KORVAMO_SOURCE_DIR;
const fs::path kGoldens = kSource / "tests/data/golden-images";
const fs::path kData = kSource / "tests/data/render-scenes";

// The name is used for the golden's file, the scratch folder and the test itself, so it has to be
// unique among the cases.
struct GoldenCase {
    const char* name;
    std::vector<std::string> args;
    double time;  // game seconds of the screenshot
};

// GoogleTest accepts only letters, digits and underscores here, so "main-menu" is listed as
// "main_menu". The files keep the hyphen.
std::string PrintName(const testing::TestParamInfo<GoldenCase>& info) {
    std::string n = info.param.name;
    for (char& ch : n)
        if (ch == '-') ch = '_';
    return n;
}

class GoldenImageTest : public testing::TestWithParam<GoldenCase> {};

TEST_P(GoldenImageTest, MatchesItsGolden) {
    const GoldenCase& c = GetParam();
    // The process id keeps test processes that run at the same time out of each other's folders.
    const fs::path dir = fs::temp_directory_path() / ("korvamo-golden-" + std::string(c.name) + "-" + std::to_string(getpid()));
    // A failed run leaves its folder behind and process ids get reused, so an old screenshot could
    // otherwise be taken for this run's.
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path shot = dir / (std::string(c.name) + ".png");
    std::vector<std::string> args = c.args;
    // The run lasts 0.1 s longer than the screenshot time, so that moment falls inside it. For
    // 0.75 the program gets --seconds 0.850000 and --screenshot 0.750000=<path>.
    for (const std::string& a : std::vector<std::string>{"--profile", (kData / "phone-fixed.json").string(), "--seconds",
                                std::to_string(c.time + 0.1), "--screenshot",
                                std::to_string(c.time) + "=" + shot.string()})
        args.push_back(a);
    ASSERT_EQ(testsupport::RunProgram(args, dir), 0) << "see " << (dir / "err.txt");
    ASSERT_TRUE(fs::exists(shot));
    const fs::path golden = kGoldens / (std::string(c.name) + ".png");
    // Only the variable's presence is tested, not its value. Nothing is compared in this mode. A
    // new case needs one such run first, or there is no golden to read.
    if (std::getenv("KORVAMO_UPDATE_GOLDENS")) {
        fs::create_directories(kGoldens);
        fs::copy_file(shot, golden, fs::copy_options::overwrite_existing);
        fs::remove_all(dir);
        return;
    }
    const auto actual = zelto::gl::ReadPng(shot);
    const auto expected = zelto::gl::ReadPng(golden);
    const auto d = testsupport::CompareImages(actual, expected);
    if (!testsupport::WithinTolerance(d)) {
        // A diff image is written only when both pictures have the same size. FAIL() then returns
        // from the test, so the folder is not removed below.
        if (d.sameSize) zelto::gl::WritePng(dir / (std::string(c.name) + "-diff.png"), d.diff);
        FAIL() << c.name << ": " << testsupport::Describe(d) << "; the image and its diff are in " << dir;
    }
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(
    RenderedScenes, GoldenImageTest,
    testing::Values(
        // The logo half way through its 1.5 s fade-in over the white background.
        GoldenCase{"splash-mid-fade", {}, 0.75},
        GoldenCase{"main-menu", {}, 7.9},
        GoldenCase{"experience-menu-about", {"--scene", "1-Menu", "--input", (kData / "about.jsonl").string()}, 1.4},
        // Coded markers: a tracked marker with its augmentation and info canvas, the screen panel.
        GoldenCase{"tracked-marker",
                   {"--scene", "3-Codetags", "--session", (kSource / "assets/sessions/codetags.json").string()},
                   5.5},
        GoldenCase{"options-panel", {"--scene", "3-ImageTargets", "--input", (kData / "options.jsonl").string()}, 1.9}),
    PrintName);

// The tolerance itself: noise passes, a missing element does not.
TEST(ImageCompareTest, NoisePassesAMissingElementFails) {
    zelto::gl::RgbaImage base;
    base.width = 64;
    base.height = 64;
    // Four bytes a pixel, all 80, alpha included. The button then sets only the three colour
    // bytes: pixel (20, 20) starts at (20 * 64 + 20) * 4 = 5200.
    base.pixels.assign(64 * 64 * 4, 80);
    // A 10 x 10 white "button".
    for (int y = 20; y < 30; ++y)
        for (int x = 20; x < 30; ++x)
            for (int c = 0; c < 3; ++c) base.pixels[(size_t(y) * 64 + size_t(x)) * 4 + size_t(c)] = 255;
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas in the table cannot capture anything.
        void (*change)(zelto::gl::RgbaImage&);
        bool passes;
    };
    const Case cases[] = {
        {"identical", [](zelto::gl::RgbaImage&) {}, true},
        {"noise of two levels everywhere",
         [](zelto::gl::RgbaImage& im) {
             // Flipping this bit turns 80 into 82 and 255 into 253. Steps of 3 over pixels of 4
             // bytes make the noise reach every channel in turn.
             for (size_t i = 0; i < im.pixels.size(); i += 3) im.pixels[i] = uint8_t(im.pixels[i] ^ 2);
         },
         true},
        {"one edge shaded differently",
         [](zelto::gl::RgbaImage& im) {
             // Changes one channel of the button's left column, 10 pixels, from 255 to 200.
             for (int y = 20; y < 30; ++y) im.pixels[(size_t(y) * 64 + 20) * 4] = 200;
         },
         true},
        {"the button missing",
         [](zelto::gl::RgbaImage& im) {
             // Paints the button in the background value: 100 of the 4096 pixels, about 2.4 %,
             // each change by 175 in three channels. The tolerance has to be tight enough to catch
             // so small an area.
             for (int y = 20; y < 30; ++y)
                 for (int x = 20; x < 30; ++x)
                     for (int c = 0; c < 3; ++c) im.pixels[(size_t(y) * 64 + size_t(x)) * 4 + size_t(c)] = 80;
         },
         false},
        {"another size", [](zelto::gl::RgbaImage& im) { im.height = 63, im.pixels.resize(64 * 63 * 4); }, false},
    };
    for (const Case& c : cases) {
        // Each case changes its own copy, so the base stays the reference for the next one.
        zelto::gl::RgbaImage changed = base;
        c.change(changed);
        const auto d = testsupport::CompareImages(changed, base);
        EXPECT_EQ(testsupport::WithinTolerance(d), c.passes) << c.what << ": " << testsupport::Describe(d);
    }
}

}  // namespace
