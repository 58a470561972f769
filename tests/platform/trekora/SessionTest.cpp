/*
 * Checks how session text becomes a compiled timeline, how faulty text is refused, and how a
 * session is installed in an engine. The parsing tests build their text with SessionText and pass
 * it through ParseOk or ParseError, which give it the fixed name "s.json" so that messages can be
 * compared. The test of registered kinds calls Session::Parse itself, because it has to hand over
 * an engine's own set of entry kinds. The install tests start from the bundled demo or from a path
 * on disk and then look at the engine's play mode; with the demo, Install comes first, then
 * Initialize, and then the player's session is read.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "ArTestSupport.h"
#include "trekora/Install.h"
#include "trekora/Session.h"

using namespace trekora;
using trekoratest::SessionText;

namespace {

// A SessionError becomes a non-fatal failure and a null result, so the caller must stop with
// ASSERT_TRUE before it reads the session.
std::shared_ptr<const Session> ParseOk(const std::string& text) {
    try {
        return Session::Parse(text, "s.json");
    } catch (const SessionError& e) {
        ADD_FAILURE() << e.what();
        return nullptr;
    }
}

std::string ParseError(const std::string& text) {
    try {
        Session::Parse(text, "s.json");
    } catch (const SessionError& e) {
        return e.what();
    }
    // Text that loads by mistake gives this marker, which contains none of the expected messages,
    // so the comparison fails and prints it.
    return "(loaded)";
}

// The order matters to the tests: slot 0 is the device and targets follow from 1, so Lander, at
// index 2, has slot 3. The first Codetag instance to appear comes after all four targets, in slot
// 5.
const char* const TARGETS = R"("targets": [
  {"name": "Astronaut", "kind": "image", "width": 0.25, "height": 0.17},
  {"name": "Oil", "kind": "cylinder", "bottomDiameter": 0.06, "topDiameter": 0.05, "sideLength": 0.12},
  {"name": "Lander", "kind": "model", "guideViews": 3, "boundingBox": {"center": [0, 1, 0], "size": [2, 2, 2]}},
  {"name": "Codetag", "kind": "codetag", "printedSize": [0.1, 0.05]}])";

// The last two entries share the time 1.5, which is allowed because time may stand still but not
// go back. They stay separate entries: m1 appears and is observed in one and leaves in the next.
TEST(SessionLoad, ReadsHeaderFactsTargetsAndCompilesTheTimeline) {
    auto s = ParseOk(SessionText(std::string(R"("duration": 9, "loop": true,
        "device": {"fusionProvider": "PLATFORM_SENSOR_FUSION", "initError": "MISSING_PERMISSION",
                   "anchorsSupported": false, "flash": false, "focusModes": ["NORMAL"]},
        "camera": {"recommendedFrameRate": 60}, )") + TARGETS,
                                 R"({"t": 0, "device": {"status": "LIMITED", "info": "INITIALIZING"}},
        {"t": 1.5, "codetags": {"appear": [{"instance": "m1", "target": "Codetag",
                                            "id": {"type": "bytes", "value": "0aff"},
                                            "image": {"width": 1, "height": 1, "pixels": [1, 2, 3, 4]}}]},
                   "observers": {"Astronaut": {"status": "TRACKED", "info": "NORMAL", "pose": [1, 2, 3, 0, 0, 0, 2]},
                                 "m1": {"status": "TRACKED"}},
                   "camera": [0, 0, -1, 0, 0, 0, 1], "illumination": {"ambientIntensity": 700}},
        {"t": 1.5, "codetags": {"disappear": ["m1"]}, "illumination": null})"));
    ASSERT_TRUE(s);
    EXPECT_DOUBLE_EQ(s->duration, 9);
    EXPECT_TRUE(s->loop);
    EXPECT_EQ(s->device.fusionProvider, FusionProvider::PLATFORM_SENSOR_FUSION);
    EXPECT_EQ(s->device.initError, InitError::MISSING_PERMISSION);
    EXPECT_FALSE(s->device.anchorsSupported);
    EXPECT_FALSE(s->device.camera.flash);
    // The header's list replaces the focus modes as a whole, so the one mode it names is the one
    // mode left.
    EXPECT_EQ(s->device.camera.focusModes, std::vector<FocusMode>{FocusMode::NORMAL});
    EXPECT_EQ(s->device.camera.recommendedFrameRate, 60);

    ASSERT_EQ(s->targets.size(), 4u);
    EXPECT_EQ(s->targets[1].kind, ObserverKind::Cylinder);
    EXPECT_FLOAT_EQ(s->targets[1].topDiameter, 0.05f);
    EXPECT_EQ(s->targets[2].guideViews, 3);
    EXPECT_EQ(s->targets[2].boundingBox.size, (zelto::Vector3{2, 2, 2}));
    EXPECT_EQ(s->targets[3].printedSize, (zelto::Vector2{0.1f, 0.05f}));
    EXPECT_EQ(s->TargetSlot("Lander"), 3);

    ASSERT_EQ(s->entries.size(), 3u);
    ASSERT_EQ(s->appearances.size(), 1u);
    EXPECT_EQ(s->appearances[0].id.HexText(), "0aff");
    EXPECT_EQ(s->appearances[0].image->Pixels, (std::vector<uint8_t>{1, 2, 3, 4}));
    EXPECT_EQ(s->appearances[0].slot, 5u) << "device, four targets, then the instance";
    // Members apply in the order written: appear, Astronaut, m1, camera, light.
    const SessionEntry& e = s->entries[1];
    // An entry owns a run of opCount operations in the shared ops array, starting at firstOp.
    // Appear has to come before the observation of m1, since the name m1 can't be resolved until
    // the instance is in view.
    ASSERT_EQ(e.opCount, 5u);
    EXPECT_EQ(s->ops[e.firstOp].kind, SessionOp::Kind::Appear);
    const SessionOp& astronaut = s->ops[e.firstOp + 1];
    // The operation holds the slot and not the position in targets: Astronaut is targets[0] but
    // slot 1.
    EXPECT_EQ(astronaut.index, 1u);
    EXPECT_EQ(astronaut.status, Status::TRACKED);
    // The file gives the rotation as (0, 0, 0, 2), of length 2; divided by its length, w becomes
    // 1.
    EXPECT_FLOAT_EQ(astronaut.pose.rotation.w, 1.0f) << "rotations are normalised";
    EXPECT_EQ(s->ops[e.firstOp + 2].index, 5u);
    // The entry for m1 gives a status and no info, and hasInfo keeps that apart from an info that
    // was written.
    EXPECT_FALSE(s->ops[e.firstOp + 2].hasInfo);
    EXPECT_EQ(s->illuminations[0].ambientIntensity, 700.0f);
    // A null illumination is stored as a record of its own with no intensity, so playback can tell
    // "no estimate" from an intensity of 0.
    EXPECT_FALSE(s->illuminations[1].ambientIntensity.has_value());
}

// The list mixes short decimals with harder ones: 9007199254740993 is 2^53 + 1, which a double
// can't hold and must round, and the long value of pi has more digits than a 64-bit integer can
// take.
TEST(SessionLoad, NumbersReadExactlyAsDoubles) {
    // The fast path and the general one must agree with the C library.
    for (const char* n : {"0.1", "-2.5e-3", "123456.789", "0.000001", "1e22", "9007199254740993", "-0",
                          "3.14159265358979323846", "1E+2"}) {
        auto s = ParseOk(SessionText("", std::string(R"({"t": 0, "camera": [)") + n + ", 0, 0, 0, 0, 0, 1]}"));
        ASSERT_TRUE(s) << n;
        // Positions are stored as floats, so the C library's double is narrowed in the same way
        // before the exact comparison.
        EXPECT_EQ(s->ops[0].pose.position.x, static_cast<float>(std::strtod(n, nullptr))) << n;
    }
    // Entry times stay doubles, so here the full precision is checked. The first is the smallest
    // normal double and the second is the neighbour of 0.3 that 0.1 + 0.2 gives; they are written
    // in rising order because time may not go back.
    auto s = ParseOk(SessionText("", R"({"t": 2.2250738585072014e-308}, {"t": 0.30000000000000004})"));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->entries[0].time, 2.2250738585072014e-308);
    EXPECT_EQ(s->entries[1].time, 0.30000000000000004);
}

struct BadFile {
    const char* name;
    std::string text;
    // A part of the message is enough. Cases that spell out "s.json:line:column" also fix the
    // place, with both counted from 1.
    const char* message;
};

// Puts the four shared targets in the header, so that a timeline case can name Astronaut or
// Codetag and fail for its own fault instead of for an unknown target.
std::string WithTargets(std::string_view timeline) { return SessionText(TARGETS, timeline); }

TEST(SessionLoad, BadFilesNameTheFileThePlaceAndTheFault) {
    // Columns point at the offending value or just past the text: the cut-short text is 77
    // characters long and fails at column 78. Two number cases look alike but differ: 1e999 is
    // beyond a double, while 1e300 fits a double and fails when narrowed to a float. An instance
    // that has left is reported like an unknown target, because its name is no longer known.
    const BadFile cases[] = {
        {"not json", "header", "s.json:1:1: expected '{', found 'h'"},
        {"cut short", R"({"header": {"format": "trekora-session", "version": 1}, "timeline": [{"t": 0})",
         "s.json:1:78: timeline[0]: expected ',' or ']'"},
        {"no header", R"({"timeline": []})", "s.json:1:14: the header must come before the timeline"},
        {"wrong format", R"({"header": {"format": "other", "version": 1}, "timeline": []})",
         "s.json:1:23: header: format 'other' is not 'trekora-session'"},
        {"future version", R"({"header": {"format": "trekora-session", "version": 2}, "timeline": []})",
         "header: version 2 is not supported (this engine reads version 1)"},
        {"unknown target kind",
         SessionText(R"("targets": [{"name": "Ball", "kind": "sphere"}])", ""),
         "header: targets[0] 'Ball': unknown kind 'sphere'"},
        {"measure of another kind",
         SessionText(R"("targets": [{"name": "A", "kind": "image", "sideLength": 1}])", ""),
         "header: targets[0] 'A': 'sideLength' is not a measure of image targets"},
        {"twice the same target",
         SessionText(R"("targets": [{"name": "A", "kind": "image"}, {"name": "A", "kind": "multi"}])", ""),
         "header: targets[1] 'A': a second target named 'A'"},
        {"unknown entry kind", WithTargets(R"({"t": 0}, {"t": 1, "hitTest": {}})"),
         "timeline[1]: unknown entry kind 'hitTest'"},
        {"time going backwards", WithTargets(R"({"t": 0}, {"t": 2}, {"t": 1})"),
         "timeline[2]: time 1 goes backwards (timeline[1] is at 2)"},
        {"entry without time", WithTargets(R"({"t": 0}, {"camera": [0, 0, 0, 0, 0, 0, 1]})"),
         "timeline[1]: the entry has no time \"t\""},
        {"target the header lacks", WithTargets(R"({"t": 0, "observers": {"Drone": {"status": "TRACKED"}}})"),
         "timeline[0]: target 'Drone' is not in the header"},
        {"unknown status", WithTargets(R"({"t": 0, "observers": {"Astronaut": {"status": "FOUND"}}})"),
         "timeline[0]: unknown status 'FOUND'"},
        {"number too large", WithTargets(R"({"t": 0, "camera": [1e999, 0, 0, 0, 0, 0, 1]})"),
         "timeline[0]: number 1e999 is out of range (the largest is about 1.8e308)"},
        {"NaN", WithTargets(R"({"t": NaN})"), "timeline[0]: number NaN is not finite"},
        {"too large for a float", WithTargets(R"({"t": 0, "camera": [1e300, 0, 0, 0, 0, 0, 1]})"),
         "timeline[0]: number 1E+300 is not finite as a float"},
        {"short pose", WithTargets(R"({"t": 0, "camera": [0, 0, 0, 1]})"),
         "timeline[0]: a pose [x, y, z, qx, qy, qz, qw] needs 7 numbers"},
        {"zero rotation", WithTargets(R"({"t": 0, "camera": [0, 0, 0, 0, 0, 0, 0]})"),
         "timeline[0]: the pose's rotation is not a quaternion (its length is 0)"},
        {"codetag target observed directly", WithTargets(R"({"t": 0, "observers": {"Codetag": {}}})"),
         "timeline[0]: Codetag target 'Codetag' is observed through its instances"},
        {"instance never appeared", WithTargets(R"({"t": 0, "codetags": {"disappear": ["m9"]}})"),
         "timeline[0]: Codetag instance 'm9' is not in view"},
        {"instance used after it left",
         WithTargets(R"({"t": 0, "codetags": {"appear": [{"instance": "m1", "target": "Codetag", "id": {"type": "numeric", "value": 1}}]}},
                        {"t": 1, "codetags": {"disappear": ["m1"]}}, {"t": 2, "observers": {"m1": {}}})"),
         "timeline[2]: target 'm1' is not in the header"},
        {"bad image size",
         WithTargets(R"({"t": 0, "codetags": {"appear": [{"instance": "m1", "target": "Codetag", "id": {"type": "string", "value": "x"},
                                                          "image": {"width": 2, "height": 2, "pixels": [1, 2, 3, 4]}}]}})"),
         "the image has 4 bytes, not width * height * 4 = 16"},
        {"duration before the end", SessionText(R"("duration": 1)", R"({"t": 0}, {"t": 3})"),
         "timeline[1]: the header's duration 1 ends before this entry at 3"},
        {"text after the end", SessionText("", "") + " {}", "text after the end of the session"},
    };
    // The checks are non-fatal, so one wrong message doesn't hide the cases after it; the case's
    // name is printed to tell them apart.
    for (const BadFile& c : cases) {
        std::string message = ParseError(c.text);
        EXPECT_NE(message.find(c.message), std::string::npos) << c.name << ": " << message;
        // Searching backwards from position 0 can match at the start alone, so this demands that
        // the message begins with the file's name.
        EXPECT_EQ(message.rfind("s.json:", 0), 0u) << c.name << ": " << message;
    }
}

// Entry kinds belong to one engine and are not global. Two engines read the same text here, and
// the one that registered the kind accepts it.
TEST(SessionLoad, RegisteredEntryKindsAreKeptForTheirPartAndOnlyWhereRegistered) {
    const std::string text = SessionText("", R"({"t": 1, "hitTests": {"pressed": ["Red"]}})");
    zelto::Engine withButtons, without;
    ArEngine::Of(withButtons).RegisterEntryKind("hitTests");
    ArEngine::Of(withButtons).RegisterEntryKind("hitTests");  // once is enough
    EXPECT_EQ(ArEngine::Of(withButtons).entryKinds(), EntryKinds{"hitTests"});
    auto s = Session::Parse(text, "s.json", ArEngine::Of(withButtons).entryKinds());
    ASSERT_EQ(s->extensions.size(), 1u);
    EXPECT_EQ(s->extensions[0].kind, "hitTests");
    // The parser keeps the payload as plain JSON under its kind and leaves its meaning to the part
    // that registered it.
    EXPECT_EQ(s->extensions[0].payload["pressed"][0], "Red");

    // Another engine's parts know nothing of that kind.
    EXPECT_TRUE(ArEngine::Of(without).entryKinds().empty());
    try {
        Session::Parse(text, "s.json", ArEngine::Of(without).entryKinds());
        // Reached when Parse returns normally; without it the test would pass although nothing was
        // refused.
        ADD_FAILURE() << "an unregistered kind was taken";
    } catch (const SessionError& e) {
        EXPECT_NE(std::string(e.what()).find("unknown entry kind 'hitTests'"), std::string::npos) << e.what();
    }
}

class InstallTest : public testsupport::EngineTest {};

TEST_F(InstallTest, TheBundledDemoIsTheDefaultAndPutsTheEngineInTheRecordingPlayMode) {
    auto error = Install(engine, {});
    // The message after << is evaluated on failure alone, so the empty error isn't dereferenced
    // when Install succeeds.
    ASSERT_FALSE(error) << *error;
    ArEngine& ar = ArEngine::Of(engine);
    EXPECT_TRUE(ar.IsPlayModeActive());
    EXPECT_TRUE(ar.IsPlayingRecording());
    EXPECT_FALSE(ar.IsUsingLiveCamera());
    EXPECT_EQ(std::filesystem::path(ar.desktopPlayMode().sessionPath), DefaultSessionPath(engine));
    ar.Initialize();
    ASSERT_TRUE(ar.IsInitialized());
    // The path is set by Install, but the session is looked for after Initialize; the null check
    // must stop the test before its targets are read.
    ASSERT_TRUE(ar.player().session());
    EXPECT_GT(ar.player().session()->targets.size(), 0u);
}

TEST_F(InstallTest, ABadSessionFileIsReportedAndNothingIsInstalled) {
    auto file = std::filesystem::temp_directory_path() / "korvamo-bad-session.json";
    // The temporary stream closes at the end of this statement, which flushes the text to disk
    // before Install opens the file.
    std::ofstream(file) << SessionText("", R"({"t": 1}, {"t": 0})");
    auto error = Install(engine, {file, {}});
    // Removed before the first assertion, so a failed ASSERT can't leave the file behind.
    std::filesystem::remove(file);
    ASSERT_TRUE(error);
    EXPECT_NE(error->find(file.string() + ":"), std::string::npos) << *error;
    EXPECT_NE(error->find("timeline[1]: time 0 goes backwards"), std::string::npos) << *error;
    // The session is refused before the engine is changed: play mode stays off, as if Install had
    // not been called.
    EXPECT_FALSE(ArEngine::Of(engine).IsPlayModeActive());

    auto missing = Install(engine, {"/nonexistent/session.json", {}});
    ASSERT_TRUE(missing);
    EXPECT_EQ(*missing, "/nonexistent/session.json: cannot read the session file: no such file");
}

}  // namespace
