// The command line's picture options: --screenshot T=FILE (repeatable),
// --frames-out DIR with --every N, and their bad values.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Capture.h"
#include "support/Program.h"
#include "support/ReadFile.h"
#include "zelto/gl/PngImage.h"

namespace {

namespace fs = std::filesystem;

// The process id keeps test processes that run at the same time out of each other's folders. Each
// test passes its own name, for the same reason within one process.
fs::path ScratchDir(const std::string& name) {
    const fs::path dir = fs::temp_directory_path() / ("korvamo-capture-" + name + "-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

TEST(CaptureOptionsTest, ScreenshotValuesAreReadOrRefused) {
    struct Case {
        const char* text;
        bool ok;
        double time;
        const char* file;
    };
    // The second row shows that the text is split at the first "=", so a file name may contain
    // more of them. The refused rows cover a missing part on either side, a negative time, a time
    // that is not a number, and trailing letters after the digits.
    const Case cases[] = {
        {"2.5=a.png", true, 2.5, "a.png"},
        {"0=dir/with=sign.png", true, 0, "dir/with=sign.png"},
        {"a.png", false, 0, ""},
        {"=a.png", false, 0, ""},
        {"2=", false, 0, ""},
        {"-1=a.png", false, 0, ""},
        {"nan=a.png", false, 0, ""},
        {"2s=a.png", false, 0, ""},
    };
    for (const Case& c : cases) {
        korvamo::ScreenshotRequest r;
        // An empty result means success; otherwise it is the reason for the refusal.
        const std::string why = korvamo::ParseScreenshot(c.text, r);
        EXPECT_EQ(why.empty(), c.ok) << c.text << ": " << why;
        // After a refusal the contents of `r` are not checked, so callers shouldn't rely on them.
        if (c.ok) {
            // Exact comparison works because 2.5 and 0 have exact binary forms. A row with a time
            // such as 0.1 would depend on how the text is rounded.
            EXPECT_EQ(r.time, c.time) << c.text;
            EXPECT_EQ(r.file, c.file) << c.text;
        }
    }
}

TEST(CaptureOptionsTest, ScreenshotsAndFramesAreWrittenAtTheirTimes) {
    const fs::path dir = ScratchDir("written");
    const fs::path a = dir / "a.png", b = dir / "b.png";
    ASSERT_EQ(testsupport::RunProgram({"--scene", "1-Menu", "--seconds", "1", "--screenshot", "0.5=" + a.string(),
                                       "--screenshot", "0.9=" + b.string(), "--frames-out", (dir / "frames").string(),
                                       "--every", "25"},
                                      dir),
              0)
        << testsupport::ReadFile(dir / "err.txt");
    const auto image = zelto::gl::ReadPng(a);
    EXPECT_EQ(image.width, 1080);
    EXPECT_EQ(image.height, 2400);
    EXPECT_TRUE(fs::exists(b));
    // 60 frames, one PNG every 25 from the first.
    std::vector<std::string> frames;
    for (const auto& e : fs::directory_iterator(dir / "frames")) frames.push_back(e.path().filename().string());
    // Directory iteration has no fixed order. The zero-padded numbers make the order by name the
    // same as the order by frame.
    std::sort(frames.begin(), frames.end());
    EXPECT_EQ(frames, (std::vector<std::string>{"frame-000001.png", "frame-000026.png", "frame-000051.png"}));
    fs::remove_all(dir);
}

TEST(CaptureOptionsTest, BadValuesAndUnwritableFilesFailWithTheirCause) {
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* message;
    };
    // The first two rows are refused for their values alone. The last two have valid options and
    // fail over the picture itself: one folder doesn't exist, and one shot is due at 3 s in a run
    // of 0.5 s.
    const Case cases[] = {
        {{"--screenshot", "later.png"}, 2, "--screenshot takes T=FILE"},
        {{"--frames-out", "x", "--every", "0"}, 2, "--every"},
        {{"--seconds", "0.2", "--screenshot", "0.1=/nonexistent-folder/a.png"}, 2,
         "/nonexistent-folder/a.png: cannot write the image"},
        {{"--seconds", "0.5", "--screenshot", "3=" + (fs::temp_directory_path() / "never.png").string()}, 2,
         "the run ended at game time 0.500 s, before it"},
    };
    const fs::path dir = ScratchDir("bad");
    for (const Case& c : cases) {
        EXPECT_EQ(testsupport::RunProgram(c.args, dir), c.code) << c.message;
        // The output is read after each run and before the next, since all the rows share one
        // folder.
        EXPECT_NE(testsupport::ReadFile(dir / "err.txt").find(c.message), std::string::npos)
            << testsupport::ReadFile(dir / "err.txt");
    }
    fs::remove_all(dir);
}

}  // namespace
