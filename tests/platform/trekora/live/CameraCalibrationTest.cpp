// The camera calibration file: a good one read exactly, every kind of bad
// one refused with a message naming the file and the key.

#include <gtest/gtest.h>

#include <string>

#include "support/ScratchDir.h"
#include "trekora/live/CameraCalibration.h"
#include "zelto/TypeRegistry.h"

namespace {

using trekora::CameraCalibration;

// The two focal lengths differ, as do the two sizes and the two coordinates of the principal
// point, so a pair read in the wrong order would show up.
TEST(CameraCalibration, ReadsEveryValue) {
    testsupport::ScratchDir dir;
    const auto file = dir.Write("camera.json", R"({"imageSize": [1280, 720], "focalLength": [1000.5, 998],
        "principalPoint": [640, 360.25], "distortion": [0.1, -0.2, 0.001, -0.002, 0.05]})");
    const CameraCalibration c = CameraCalibration::Load(file);
    EXPECT_EQ(c.width, 1280);
    EXPECT_EQ(c.height, 720);
    EXPECT_DOUBLE_EQ(c.fx, 1000.5);
    EXPECT_DOUBLE_EQ(c.fy, 998);
    EXPECT_DOUBLE_EQ(c.cx, 640);
    EXPECT_DOUBLE_EQ(c.cy, 360.25);
    EXPECT_DOUBLE_EQ(c.distortion[0], 0.1);
    // Index 4 is the last of the five coefficients, k3 in the order [k1, k2, p1, p2, k3]; checking
    // both ends catches a list that is shifted or cut short.
    EXPECT_DOUBLE_EQ(c.distortion[4], 0.05);
}

// FromJson takes JSON that is already parsed, so no file is needed; "cam" stands in for the path
// in its messages.
TEST(CameraCalibration, DistortionIsOptionalAndZeroByDefault) {
    const auto c = CameraCalibration::FromJson(
        nlohmann::json::parse(R"({"imageSize":[160,120],"focalLength":[150,150],"principalPoint":[80,60]})"), "cam");
    for (double k : c.distortion) EXPECT_EQ(k, 0.0);
}

TEST(CameraCalibration, SizeMismatchIsExplained) {
    const auto c = CameraCalibration::FromJson(
        nlohmann::json::parse(R"({"imageSize":[160,120],"focalLength":[150,150],"principalPoint":[80,60]})"), "cam");
    // An empty string means that the sizes agree, so callers test the text itself and need no
    // separate flag.
    EXPECT_EQ(c.MismatchWith(160, 120), "");
    // Width and height are swapped here and the pixel count stays 19200, so each side has to be
    // compared on its own.
    EXPECT_EQ(c.MismatchWith(120, 160),
              "the camera calibration is for pictures of 160 x 120, the frames are 120 x 160");
}

struct BadCase {
    const char* what;
    const char* json;
    const char* message;  // the text after "cam: "
};

// Apart from the first, each case has one fault among otherwise acceptable keys, so its message
// can't come from another check. A missing key and a wrong value are worded differently: "missing;
// it holds" against "must be", followed by the value found. The centre case has cx = 11 in a
// picture 10 pixels wide.
TEST(CameraCalibration, RefusesBadValues) {
    const BadCase cases[] = {
        {"not an object", "[1,2]", "a camera calibration is a JSON object, got [1,2]"},
        {"no size", R"({"focalLength":[1,1],"principalPoint":[0,0]})",
         "imageSize: missing; it holds two whole numbers of pixels from 1 to 8192, [width, height]"},
        {"fractional size", R"({"imageSize":[10.5,10],"focalLength":[1,1],"principalPoint":[0,0]})",
         "imageSize: must be two whole numbers of pixels from 1 to 8192, [width, height], got [10.5,10]"},
        {"zero width", R"({"imageSize":[0,10],"focalLength":[1,1],"principalPoint":[0,0]})",
         "imageSize: must be two whole numbers of pixels from 1 to 8192, [width, height], got [0,10]"},
        {"three sizes", R"({"imageSize":[1,2,3],"focalLength":[1,1],"principalPoint":[0,0]})",
         "imageSize: must be two whole numbers of pixels from 1 to 8192, [width, height], got [1,2,3]"},
        {"negative focal", R"({"imageSize":[10,10],"focalLength":[-1,1],"principalPoint":[0,0]})",
         "focalLength: must be two numbers of pixels more than 0 and at most 1e6, [fx, fy], got [-1,1]"},
        {"text focal", R"({"imageSize":[10,10],"focalLength":["a",1],"principalPoint":[0,0]})",
         "focalLength[0]: expected a number, got \"a\""},
        {"centre outside", R"({"imageSize":[10,10],"focalLength":[1,1],"principalPoint":[11,5]})",
         "principalPoint: must be two numbers of pixels inside the picture, [cx, cy], got [11,5]"},
        {"short distortion",
         R"({"imageSize":[10,10],"focalLength":[1,1],"principalPoint":[5,5],"distortion":[0,0,0,0]})",
         "distortion: must be five numbers from -1000 to 1000, [k1, k2, p1, p2, k3], got [0,0,0,0]"},
        {"huge distortion",
         R"({"imageSize":[10,10],"focalLength":[1,1],"principalPoint":[5,5],"distortion":[0,0,0,0,1e5]})",
         "distortion: must be five numbers from -1000 to 1000"},
        {"unknown key", R"({"imageSize":[10,10],"focalLength":[1,1],"principalPoint":[5,5],"focal":1})",
         "focal: unknown key"},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            // Each text is well-formed JSON, so parse succeeds and the refusal comes from
            // FromJson. A parser exception is not a LoadError and would escape the catch below.
            CameraCalibration::FromJson(nlohmann::json::parse(c.json), "cam");
            ADD_FAILURE() << "accepted";
        } catch (const zelto::LoadError& e) {
            // The match is on the beginning alone. The huge distortion case uses this to leave out
            // the "got" part, so it doesn't depend on how 1e5 is printed back.
            EXPECT_EQ(std::string(e.what()).rfind(std::string("cam: ") + c.message, 0), 0u) << e.what();
        }
    }
}

TEST(CameraCalibration, FileFaultsNameTheFile) {
    testsupport::ScratchDir dir;
    // The object is never closed, so the file can be read but not parsed; Load has to turn the
    // parser's exception into a LoadError that carries the path.
    const auto bad = dir.Write("bad.json", "{\"imageSize\": [1, 2],");
    const struct {
        std::filesystem::path file;
        // Looked for anywhere after the path, not strictly at the end, since the JSON parser adds
        // its own details after "syntax error".
        std::string ending;
    } cases[] = {
        {dir / "none.json", ": cannot read the camera calibration: no such file"},
        {dir.path(), ": cannot read the camera calibration: it is a directory, not a file"},
        {bad, "syntax error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.string());
        try {
            CameraCalibration::Load(c.file);
            ADD_FAILURE() << "accepted";
        } catch (const zelto::LoadError& e) {
            const std::string m = e.what();
            EXPECT_EQ(m.rfind(c.file.string(), 0), 0u) << m;
            EXPECT_NE(m.find(c.ending), std::string::npos) << m;
        }
    }
}

}  // namespace
