// A real window under a virtual X server (xvfb-run): the app opens its
// window, a scripted tap on "Sobre o app" changes the scene, and a
// screenshot of the window shows the new scene (its golden image). Skipped,
// saying so, where xvfb-run is not installed.

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/ImageCompare.h"
#include "support/ReadFile.h"

// The test looks for xvfb-run on the search path, has it start the app inside a virtual display,
// and waits for it with both output streams sent to files. It then judges the run by its exit
// code, the scene named in the log and the screenshot, which is compared with the golden image or
// replaces it. The variable declared here hands this process's environment on to the child.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// Walks the colon-separated list by hand: for "/usr/bin:/bin" the first colon is at 8, giving
// "/usr/bin", and the search goes on from 9 to the end. Empty parts are skipped.
bool OnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        const size_t end = dirs.find(':', start);
        const std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!dir.empty() && access((fs::path(dir) / program).c_str(), X_OK) == 0) return true;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return false;
}

// Returns the exit code, or -1 if the command could not be started or was ended by a signal. The
// arguments are taken by value because argv needs writable characters, and its pointers stay good
// only while these strings are left alone.
int RunCommand(std::vector<std::string> args, const fs::path& dir) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string out = (dir / "out.txt").string(), err = (dir / "err.txt").string();
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    // The result is an error number, not -1 with errno, so anything but zero means no child exists
    // to wait for.
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(WindowRunTest, AScriptedTapInTheWindowChangesTheScene) {
    if (!OnPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed (Debian package xvfb): no window test";
    const fs::path source = KORVAMO_SOURCE_DIR;
    const fs::path dir = fs::temp_directory_path() / ("korvamo-window-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path shot = dir / "window.png";
    // The option -a lets xvfb-run pick a free display number, so runs side by side do not clash.
    // The screenshot is taken at 1.3 seconds, before the run ends at 1.5.
    const int code = RunCommand({"xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", KORVAMO_BINARY, "--window", "--scene",
                          "MainMenu", "--input", (source / "tests/data/render-scenes/window-tap.jsonl").string(),
                          "--seconds", "1.5", "--screenshot", "1.3=" + shot.string()},
                         dir);
    const std::string err = testsupport::ReadFile(dir / "err.txt");
    ASSERT_EQ(code, 0) << err;
    EXPECT_NE(err.find("Scene \"SobreApp\" active"), std::string::npos) << err;
    ASSERT_TRUE(fs::exists(shot)) << err;

    const fs::path golden = source / "tests/data/golden-images/window-about-app.png";
    // Setting the variable to any value, even an empty one, overwrites the golden image and skips
    // the comparison.
    if (std::getenv("KORVAMO_UPDATE_GOLDENS")) {
        fs::copy_file(shot, golden, fs::copy_options::overwrite_existing);
    } else {
        // The scale is 900 / 2400 = 0.375, and 1080 x 0.375 gives the expected width of 405.
        const auto image = zelto::gl::ReadPng(shot);
        // The phone's 1080 x 2400 screen scaled into a window 900 pixels high.
        EXPECT_EQ(image.width, 405);
        EXPECT_EQ(image.height, 900);
        const auto d = testsupport::CompareImages(image, zelto::gl::ReadPng(golden));
        if (!testsupport::WithinTolerance(d)) {
            if (d.sameSize) zelto::gl::WritePng(dir / "window-diff.png", d.diff);
            FAIL() << testsupport::Describe(d) << "; the image and its diff are in " << dir;
        }
    }
    // A failed ASSERT or FAIL returns before this line, so the folder with the logs, screenshot
    // and diff is kept for inspection.
    fs::remove_all(dir);
}

}  // namespace
