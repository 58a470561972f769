// Damaged and hostile data files given to the program: each is refused with
// one line naming the file and the fault, and the right exit code, never a
// crash, a hang or a flood of text.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "support/Program.h"
#include "support/ReadFile.h"

namespace {

namespace fs = std::filesystem;

// The links made by AssetsCopy store paths built from this one, so it has to be absolute: a
// relative link target would be resolved from the folder that holds the link.
const fs::path kAssets = fs::path(KORVAMO_SOURCE_DIR) / "assets";

// Missing parent folders are made and an existing file is replaced. Binary mode keeps deliberately
// broken bytes exactly as given. Writing through a link would overwrite its target, so a case that
// replaces a shipped file must first leave that file out of AssetsCopy.
void Write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// A sparse file of `bytes` bytes: as large as a limit needs, costing no disk.
void Sparse(const fs::path& file, uint64_t bytes) {
    Write(file, "{");
    // resize_file needs an existing file, hence the write before it. The added part reads as zero
    // bytes and takes no blocks on file systems with sparse files, yet the reported size is the
    // full `bytes`.
    fs::resize_file(file, bytes);
}

// Makes two links that name each other: for p.json, p.json points to p.json.b and p.json.b points
// back to p.json. Neither name may exist beforehand.
void Loop(const fs::path& file) {
    fs::create_directories(file.parent_path());
    // The target is a bare file name because a relative link is resolved from its own folder. It
    // may be created before the file it names exists.
    fs::create_symlink(file.filename().string() + ".b", file);
    fs::create_symlink(file.filename(), file.string() + ".b");
}

// An assets folder that is the shipped one except for what a case changes:
// links to every shipped entry, with settings/ a real folder of links so that
// one settings file can be swapped.
fs::path AssetsCopy(const fs::path& dir, const std::vector<std::string>& without) {
    // Names in `without` are relative to the assets folder, such as "build.json" or
    // "settings/app.json". Each named entry is simply absent from the copy, which leaves the place
    // free for a folder, a loop or a new file.
    const fs::path copy = dir / "assets";
    fs::create_directories(copy / "settings");
    // The comparison is of whole names, so a misspelt entry leaves the shipped link in place and
    // the case would then act on the shipped file.
    const auto left = [&](const std::string& name) {
        for (const auto& w : without)
            if (w == name) return false;
        return true;
    };
    for (const auto& entry : fs::directory_iterator(kAssets)) {
        const std::string name = entry.path().filename().string();
        // settings already exists in the copy as a real folder, so linking it here would fail.
        // Other folders are linked whole, which means that a file inside them can't be left out by
        // name.
        if (name != "settings" && left(name)) fs::create_symlink(entry.path(), copy / name);
    }
    for (const auto& entry : fs::directory_iterator(kAssets / "settings")) {
        // The prefix gives the name the same form as the entries in `without`, and also makes it
        // the right path below the copy.
        const std::string name = "settings/" + entry.path().filename().string();
        if (left(name)) fs::create_symlink(entry.path(), copy / name);
    }
    return copy;
}

// Nested(2, "[", "1", "]") gives "[[1]]". The text is built in loops rather than by recursion, so
// a depth of 100,000 costs the test no stack.
std::string Nested(int depth, const std::string& open, const std::string& inner, const std::string& close) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += open;
    s += inner;
    for (int i = 0; i < depth; ++i) s += close;
    return s;
}

// The text stops inside the targets array, after target A, and the array is closed behind
// `extraTarget`. The argument must therefore begin with a comma, or be empty. Target A is well
// formed, which leaves the added target as the one thing a case varies.
std::string SessionWith(const std::string& extraTarget) {
    return R"({"header": {"format": "trekora-session", "version": 1, "duration": 1,
      "targets": [{"name": "A", "kind": "image", "width": 0.2, "height": 0.1})" +
           extraTarget + "]}, \"timeline\": []}";
}

// One row of the table: how to prepare the files and the command line, and what the program must
// answer.
struct Case {
    // Shown when a check fails and also turned into the test's name, so two names must still
    // differ once their punctuation and spaces have become underscores.
    const char* name;
    // Writes the files into the case's folder and gives the arguments.
    std::function<std::vector<std::string>(const fs::path& dir)> setUp;
    // The rows use 3 for a data file that stops the program, 2 for a bad argument, and 0 where the
    // fault is reported but the run carries on.
    int code;
    // Matched anywhere in the output. File names come without their folder, since that differs
    // from one machine to the next.
    const char* err;  // a part of stderr
};

// The table is a static inside a function, so it is built on the first call and is ready whenever
// the test registration asks for its size and names. The setUp functions run later, inside the
// tests, so listing the tests touches no files.
const std::vector<Case>& Cases() {
    static const std::vector<Case> cases = {
        // Not a file at all.
        {"session is a folder",
         [](const fs::path& d) {
             fs::create_directories(d / "s.json");
             return std::vector<std::string>{"--session", (d / "s.json").string()};
         },
         3, "s.json: cannot read the session file: it is a directory, not a file"},
        {"profile is a folder",
         [](const fs::path& d) {
             fs::create_directories(d / "p.json");
             return std::vector<std::string>{"--profile", (d / "p.json").string()};
         },
         3, "p.json: cannot read the device profile: it is a directory, not a file"},
        {"input script is a folder",
         [](const fs::path& d) {
             fs::create_directories(d / "in.jsonl");
             return std::vector<std::string>{"--input", (d / "in.jsonl").string()};
         },
         3, "in.jsonl: cannot read the input script: it is a directory, not a file"},
        {"scene is a folder",
         [](const fs::path& d) {
             fs::create_directories(d / "Scene.json");
             return std::vector<std::string>{"--scene", (d / "Scene.json").string()};
         },
         3, "Scene.json: cannot read the scene file: it is a directory, not a file"},
        {"build list is a folder",
         [](const fs::path& d) {
             const auto a = AssetsCopy(d, {"build.json"});
             // This works because build.json was left out of the copy: with the link still there,
             // the path would already be taken by a file.
             fs::create_directories(a / "build.json");
             return std::vector<std::string>{"--assets", a.string()};
         },
         3, "build.json: cannot read the build list: it is a directory, not a file"},
        {"app settings are a folder",
         [](const fs::path& d) {
             const auto a = AssetsCopy(d, {"settings/app.json"});
             fs::create_directories(a / "settings" / "app.json");
             return std::vector<std::string>{"--assets", a.string()};
         },
         3, "app.json: cannot read the app settings: it is a directory, not a file"},
        {"channel settings are a folder, a channel is tapped",
         [](const fs::path& d) {
             const auto a = AssetsCopy(d, {"settings/channels.json"});
             fs::create_directories(a / "settings" / "channels.json");
             // The fault shows only once a channel is asked for, so the script taps a channel
             // button at 8.0 s and the run goes on to 8.5 s to let the tap take effect.
             Write(d / "tap.jsonl", "{\"t\": 8.0, \"tap\": \"Canvas/Menu/Links/CatalogoButton\"}\n");
             return std::vector<std::string>{"--assets", a.string(), "--input", (d / "tap.jsonl").string(),
                                             "--seconds", "8.5"};
         },
         0, "channels.json: cannot read the channel settings: it is a directory, not a file; no channel can be opened."},
        {"legal links are a folder, an about screen opens",
         [](const fs::path& d) {
             const auto a = AssetsCopy(d, {"settings/legal-links.json"});
             fs::create_directories(a / "settings" / "legal-links.json");
             // The links are needed by the about screen, so the tap at 0.5 s opens one and leaves
             // a second of the run for the message. The exit code stays 0 because built-in links
             // take over.
             Write(d / "tap.jsonl", "{\"t\": 0.5, \"tap\": \"MenuCanvas/Content/Experiences/ImageTargets\"}\n");
             return std::vector<std::string>{"--assets", a.string(), "--scene", "1-Menu",
                                             "--input", (d / "tap.jsonl").string(), "--seconds", "1.5"};
         },
         0, "legal-links.json: cannot read the legal links: it is a directory, not a file; the built-in legal links are used."},
        {"session is a named pipe",
         [](const fs::path& d) {
             ::mkfifo((d / "s.json").c_str(), 0600);
             // Opening a pipe for reading normally blocks until a writer appears, and none ever
             // does here. The file's type therefore has to be checked without such an open, or the
             // run would hang.
             return std::vector<std::string>{"--session", (d / "s.json").string()};
         },
         3, "s.json: cannot read the session file: it is not a regular file"},
        {"input script is a device",
         [](const fs::path&) { return std::vector<std::string>{"--input", "/dev/zero"}; },
         3, "/dev/zero: cannot read the input script: it is not a regular file"},

        // Loops and broken links.
        {"profile is a link loop",
         [](const fs::path& d) {
             Loop(d / "p.json");
             return std::vector<std::string>{"--profile", (d / "p.json").string()};
         },
         3, "p.json: cannot read the device profile: a loop of symbolic links"},
        {"scene is a link loop",
         [](const fs::path& d) {
             Loop(d / "Scene.json");
             return std::vector<std::string>{"--scene", (d / "Scene.json").string()};
         },
         3, "Scene.json: cannot read the scene file: a loop of symbolic links"},
        {"build list is a link loop",
         [](const fs::path& d) {
             const auto a = AssetsCopy(d, {"build.json"});
             Loop(a / "build.json");
             return std::vector<std::string>{"--assets", a.string()};
         },
         3, "build.json: cannot read the build list: a loop of symbolic links"},
        {"app settings are a link loop",
         [](const fs::path& d) {
             const auto a = AssetsCopy(d, {"settings/app.json"});
             Loop(a / "settings" / "app.json");
             return std::vector<std::string>{"--assets", a.string()};
         },
         3, "app.json: cannot read the app settings: a loop of symbolic links"},
        {"session is a link loop",
         [](const fs::path& d) {
             Loop(d / "s.json");
             return std::vector<std::string>{"--session", (d / "s.json").string()};
         },
         3, "s.json: cannot read the session file: a loop of symbolic links"},
        {"profile is a broken link",
         [](const fs::path& d) {
             // gone.json is never created. The expected message names p.json, the path given on
             // the command line, and not the link's target.
             fs::create_symlink(d / "gone.json", d / "p.json");
             return std::vector<std::string>{"--profile", (d / "p.json").string()};
         },
         3, "p.json: cannot read the device profile: no such file"},

        // Too large for its kind.
        {"session above its limit",
         [](const fs::path& d) {
             // One byte over: 2^30 + 1 = 1,073,741,825. This pins the limit from above, since a
             // limit even one byte higher would let the file through to the parser.
             Sparse(d / "s.json", (1ull << 30) + 1);
             return std::vector<std::string>{"--session", (d / "s.json").string()};
         },
         3, "s.json: cannot read the session file: it is larger than the limit of 1 GiB for the session file"},
        {"input script above its limit",
         [](const fs::path& d) {
             // 64 MiB is 64 * 2^20 = 67,108,864 bytes, and the file has one more.
             Sparse(d / "in.jsonl", (64ull << 20) + 1);
             return std::vector<std::string>{"--input", (d / "in.jsonl").string()};
         },
         3, "in.jsonl: cannot read the input script: it is larger than the limit of 64 MiB for the input script"},
        {"scene above its limit",
         [](const fs::path& d) {
             Sparse(d / "Scene.json", (64ull << 20) + 1);
             return std::vector<std::string>{"--scene", (d / "Scene.json").string()};
         },
         3, "Scene.json: cannot read the scene file: it is larger than the limit of 64 MiB for the scene file"},

        // Numbers beyond their type.
        {"input script number beyond a double",
         [](const fs::path& d) {
             // 1e400 is above the largest double, about 1.8e308. Only the file and line number are
             // expected here, so the wording of the cause is left open.
             Write(d / "in.jsonl", "{\"t\": 1e400, \"key\": \"escape\"}\n");
             return std::vector<std::string>{"--input", (d / "in.jsonl").string()};
         },
         3, "in.jsonl:1:"},
        {"profile number beyond a double",
         [](const fs::path& d) {
             // Columns count from 1, and the number begins at column 20, so the position points at
             // the number and not at its key or the end of the line.
             Write(d / "p.json", R"({"screen": {"dpi": 1e400}})");
             return std::vector<std::string>{"--profile", (d / "p.json").string()};
         },
         3, "p.json:1:20: syntax error: number 1e400 is out of range (the largest is about 1.8e308)"},
        {"profile number beyond a float",
         [](const fs::path& d) {
             // 1e300 fits a double, so the JSON parses; it fails only when the value is narrowed
             // to a float. That is why the message names the field screen.dpi instead of a line
             // and column.
             Write(d / "p.json", R"({"screen": {"dpi": 1e300}})");
             return std::vector<std::string>{"--profile", (d / "p.json").string()};
         },
         3, "p.json: screen.dpi: 1e+300 is out of range for a float (at most about 3.4e38)"},
        {"scene number beyond a double",
         [](const fs::path& d) {
             // Column 55 is the first digit of the number inside the position array, so the
             // position must stay exact through nested objects and arrays.
             Write(d / "Scene.json", R"({"objects": [{"name": "A", "transform": {"position": [1e400, 0, 0]}}]})");
             return std::vector<std::string>{"--scene", (d / "Scene.json").string()};
         },
         3, "Scene.json:1:55: syntax error: number 1e400 is out of range"},
        {"session number beyond a double",
         [](const fs::path& d) {
             Write(d / "s.json", SessionWith(R"(, {"name": "B", "kind": "image", "width": 1e400, "height": 1})"));
             return std::vector<std::string>{"--session", (d / "s.json").string()};
         },
         3, "number 1e400 is out of range"},

        // Nesting.
        {"input line nested 100,000 deep",
         [](const fs::path& d) {
             // The brackets are balanced and the JSON is otherwise valid, so depth is the only
             // thing to object to. A parser that recursed without a limit could exhaust its stack
             // here.
             Write(d / "in.jsonl", "{\"t\": 0, \"key\": " + Nested(100000, "[", "1", "]") + "}\n");
             return std::vector<std::string>{"--input", (d / "in.jsonl").string()};
         },
         3, "in.jsonl:1:"},
        {"scene field value nested 100,000 deep",
         [](const fs::path& d) {
             // The deep value sits in a field of an object, which checks that the limit of 256
             // also covers values and not just the tree of children.
             Write(d / "Scene.json", R"({"objects": [{"name": "A", "transform": {"position": )" +
                                         Nested(100000, "[", "0", "]") + "}}]}");
             return std::vector<std::string>{"--scene", (d / "Scene.json").string()};
         },
         3, "syntax error: nested more than 256 deep"},
        {"scene children nested 1,000 deep",
         [](const fs::path& d) {
             // Each level adds an object and a children array, so 1,000 levels give about 2,000
             // levels of JSON nesting, well past 256. The limit counts JSON nesting, not scene
             // objects.
             Write(d / "Scene.json", R"({"objects": [)" +
                                         Nested(1000, R"({"name": "A", "children": [)", R"({"name": "B"})", "]}") +
                                         "]}");
             return std::vector<std::string>{"--scene", (d / "Scene.json").string()};
         },
         3, "syntax error: nested more than 256 deep"},

        // Text that is not UTF-8, keys that come twice.
        {"invalid UTF-8 in a session",
         [](const fs::path& d) {
             // The byte C3 opens a two-byte sequence, but the "(" after it is not a continuation
             // byte.
             Write(d / "s.json", SessionWith(", {\"name\": \"B\xC3(\", \"kind\": \"image\", \"width\": 1, \"height\": 1}"));
             return std::vector<std::string>{"--session", (d / "s.json").string()};
         },
         3, "invalid UTF-8 in a string"},
        {"invalid UTF-8 in a scene",
         [](const fs::path& d) {
             // ED A0 80 has the shape of a three-byte sequence but would encode the surrogate
             // U+D800, which UTF-8 forbids. A check of lead and continuation bytes alone would
             // accept it. Column 24 is the first of the three bytes.
             Write(d / "Scene.json", "{\"objects\": [{\"name\": \"\xED\xA0\x80\"}]}");
             return std::vector<std::string>{"--scene", (d / "Scene.json").string()};
         },
         3, "Scene.json:1:24: syntax error: invalid UTF-8 in a string"},
        {"a key twice in a session",
         [](const fs::path& d) {
             Write(d / "s.json", SessionWith(R"(, {"name": "B", "name": "C", "kind": "image", "width": 1, "height": 1})"));
             return std::vector<std::string>{"--session", (d / "s.json").string()};
         },
         3, "key 'name' appears twice in one object"},
        {"a key twice in a scene",
         [](const fs::path& d) {
             // Column 28 is where the second "name" begins, so the error points at the repeat and
             // not at the first use.
             Write(d / "Scene.json", R"({"objects": [{"name": "A", "name": "B"}]})");
             return std::vector<std::string>{"--scene", (d / "Scene.json").string()};
         },
         3, "Scene.json:1:28: syntax error: key 'name' appears twice in one object"},
        {"a key twice in a profile",
         [](const fs::path& d) {
             // Both values are valid numbers, so a reader that kept the first or the last one
             // would start without complaint. Column 26 is the second "width".
             Write(d / "p.json", R"({"screen": {"width": 10, "width": 20}})");
             return std::vector<std::string>{"--profile", (d / "p.json").string()};
         },
         3, "p.json:1:26: syntax error: key 'width' appears twice in one object"},
        {"a key twice in an input line",
         [](const fs::path& d) {
             Write(d / "in.jsonl", "{\"t\": 0, \"t\": 1, \"key\": \"escape\"}\n");
             return std::vector<std::string>{"--input", (d / "in.jsonl").string()};
         },
         3, "in.jsonl:1:"},

        // The build list.
        {"no build list",
         [](const fs::path& d) {
             // Nothing is put in place of the link that was left out, so the assets folder is
             // complete except for this file.
             return std::vector<std::string>{"--assets", AssetsCopy(d, {"build.json"}).string()};
         },
         3, "build.json: cannot read the build list: no such file"},
        {"an empty build list",
         [](const fs::path& d) {
             const auto a = AssetsCopy(d, {"build.json"});
             // The file is valid JSON of the right shape, so this reaches the check on the
             // content, after reading and parsing have succeeded.
             Write(a / "build.json", R"({"scenes": []})");
             return std::vector<std::string>{"--assets", a.string()};
         },
         3, "build.json: the build list has no scenes"},

        // Bad arguments name their limit plainly.
        {"negative run length",
         [](const fs::path&) { return std::vector<std::string>{"--seconds", "-1"}; },
         2, "--seconds: must be at least 0, got -1"},
        {"zero frame rate",
         [](const fs::path&) { return std::vector<std::string>{"--fps", "0"}; },
         2, "--fps: must be more than 0, got 0"},
    };
    return cases;
}

// The parameter is an index into Cases() and not a Case, which keeps it cheap to copy and also
// gives each case its own folder name.
class BadDataFiles : public ::testing::TestWithParam<size_t> {};

TEST_P(BadDataFiles, OneLineNamingTheFileAndTheExitCode) {
    const Case& c = Cases()[GetParam()];
    SCOPED_TRACE(c.name);
    const fs::path dir = fs::temp_directory_path() / "korvamo-bad-data-test" / std::to_string(GetParam());
    // Clears what an interrupted earlier run may have left. The setUp functions create links and
    // pipes, and those calls fail when the name is already taken.
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The files must be in place before the program starts, and the arguments they return point
    // into `dir`.
    const auto args = c.setUp(dir);
    const int code = testsupport::RunProgram(args, dir);
    const std::string err = testsupport::ReadFile(dir / "err.txt");
    // The output is cut to 2,000 characters in failure messages, so a program that floods stderr
    // doesn't flood the test log too.
    EXPECT_EQ(code, c.code) << err.substr(0, 2000);
    EXPECT_NE(err.find(c.err), std::string::npos) << err.substr(0, 2000);
    // Short, and without a sanitizer's report.
    EXPECT_LT(err.size(), 4000u);
    // Undefined-behaviour reports may leave the exit code unchanged, so a matching code and
    // message are not enough. These two searches catch such a report in the text.
    EXPECT_EQ(err.find("Sanitizer"), std::string::npos) << err.substr(0, 2000);
    EXPECT_EQ(err.find("runtime error"), std::string::npos) << err.substr(0, 2000);
    // remove_all deletes links without following them, so the shipped assets behind the copy's
    // links are not touched.
    fs::remove_all(dir);
}

// The range is half open, from 0 up to but not including the number of cases, so a row added to
// the table becomes a test with no change here.
INSTANTIATE_TEST_SUITE_P(Cases, BadDataFiles, ::testing::Range<size_t>(0, Cases().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names. For example, "input line nested 100,000 deep" becomes
                             // "input_line_nested_100_000_deep".
                             std::string name;
                             for (char ch : std::string(Cases()[info.param].name))
                                 name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return name;
                         });

// A bad value is quoted in a few dozen characters, however large it is.
TEST(BadDataFileMessages, QuoteAShortExcerptOfALargeBadValue) {
    // The folder lies beside those of the numbered cases, and its name can't clash with them
    // because theirs are plain numbers.
    const fs::path dir = fs::temp_directory_path() / "korvamo-bad-data-test" / "excerpt";
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The scale is a string of 2^20 = 1,048,576 letters. It is valid JSON, so the fault is found
    // when the field is read, and the message can name object A and Transform.scale.
    Write(dir / "Scene.json", R"({"objects": [{"name": "A", "transform": {"scale": ")" + std::string(1 << 20, 'x') +
                                  "\"}}]}");
    EXPECT_EQ(testsupport::RunProgram({"--scene", (dir / "Scene.json").string()}, dir), 3);
    const std::string err = testsupport::ReadFile(dir / "err.txt");
    EXPECT_NE(err.find("Scene.json: A: Transform.scale: "), std::string::npos) << err.substr(0, 500);
    // The value alone is over a million bytes, so output below 1,000 shows that it was shortened
    // and not quoted whole.
    EXPECT_LT(err.size(), 1000u);
    fs::remove_all(dir);
}

}  // namespace
