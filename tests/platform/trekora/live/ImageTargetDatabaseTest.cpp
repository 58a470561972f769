// The image-target database: the checked-in pictures and database are what
// the checked-in tools make, a file reads back to the same bytes, a
// damaged file is refused with a message naming it, and the targets'
// features are distinct enough that none passes for another.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <opencv2/imgcodecs.hpp>

#include "sequence/SyntheticSequence.h"
#include "sequence/TargetPictures.h"
#include "support/Program.h"
#include "support/ReadFile.h"
#include "support/ScratchDir.h"
#include "trekora/live/vision/ImageTargetDatabase.h"
#include "trekora/live/vision/ImageTargetTracker.h"
#include "zelto/TypeRegistry.h"

namespace {

using trekora::ImageTargetDatabase;

// Read-only input for the tests below: the rebuilt database goes to a scratch directory, so a run
// leaves these assets as they were.
const std::filesystem::path kTargets = std::filesystem::path(KORVAMO_SOURCE_DIR) / "assets/targets";

TEST(ImageTargetDatabase, TheCheckedInPicturesAndDatabaseAreWhatTheToolsMake) {
    for (const std::string& name : korvamo::sequence::MissionTargetNames()) {
        SCOPED_TRACE(name);
        const cv::Mat shipped = cv::imread((kTargets / (name + ".png")).string(), cv::IMREAD_GRAYSCALE);
        ASSERT_FALSE(shipped.empty());
        // The ratio is that of the printed size, about 1.428. Width and height are whole pixels
        // and can't match it exactly, hence the tolerance: 1.42 passes, 1.40 does not.
        EXPECT_NEAR(double(shipped.cols) / shipped.rows, 0.247 / 0.173, 0.01);
        // NORM_INF is the largest difference at a single pixel, so 0 means identical pictures.
        // OpenCV throws if the sizes or types differ, which fails the test as well.
        EXPECT_EQ(cv::norm(shipped, korvamo::sequence::DrawTargetPicture(name), cv::NORM_INF), 0);
    }
    testsupport::ScratchDir dir;
    const auto out = dir.path() / "mission.targets";
    std::vector<std::string> args{"--out", out.string()};
    for (const std::string& name : korvamo::sequence::MissionTargetNames())
        args.push_back((kTargets / (name + ".png")).string());
    // Fatal on failure, because the comparison below needs the file this run writes. The streamed
    // error text is read only when the check fails.
    ASSERT_EQ(testsupport::RunExecutable(KORVAMO_TARGET_DB_MAKER, args, dir.path()), 0)
        << testsupport::ReadFile(dir.path() / "err.txt");
    // Comparing inside EXPECT_TRUE keeps a failure to one sentence; EXPECT_EQ would print both
    // binary files.
    EXPECT_TRUE(testsupport::ReadFile(out) == testsupport::ReadFile(kTargets / "mission.targets")) << "rebuilt database differs from the checked-in one";
}

TEST(ImageTargetDatabase, ReadsBackToTheSameBytes) {
    const auto db = ImageTargetDatabase::Load(kTargets / "mission.targets");
    ASSERT_EQ(db.targets.size(), 4u);
    for (const std::string& name : korvamo::sequence::MissionTargetNames()) {
        const auto* t = db.Find(name);
        ASSERT_NE(t, nullptr) << name;
        // Exact equality is sound here: the format stores both sizes as 8-byte doubles, so nothing
        // is rounded on the way through the file.
        EXPECT_EQ(t->width, 0.247);
        EXPECT_EQ(t->height, 0.173);
        EXPECT_GE(t->features.size(), 500u);
        // Descriptors form one flat array with a fixed number of bytes per feature, so adding or
        // dropping a feature must change both containers.
        EXPECT_EQ(t->descriptors.size(), t->features.size() * trekora::kTargetDescriptorBytes);
        // One byte per pixel. Each side is widened before multiplying, so the product is computed
        // in size_t.
        EXPECT_EQ(t->picture.size(), size_t(t->pictureWidth) * size_t(t->pictureHeight));
    }
    EXPECT_EQ(db.Find("Nobody"), nullptr);
    EXPECT_TRUE(db.Serialize() == testsupport::ReadFile(kTargets / "mission.targets"));
}

// A small valid database to damage: one 16 x 16 target with two features.
ImageTargetDatabase Tiny() {
    ImageTargetDatabase db;
    trekora::TargetEntry e;
    e.name = "Tiny";
    e.width = 0.2;
    e.height = 0.2;
    // 16 is the smallest side Parse accepts, which keeps the file short for the test that tries
    // every prefix. The picture below must then hold 16 * 16 = 256 bytes.
    e.pictureWidth = e.pictureHeight = 16;
    // The position comes first and the level last. Both points, (3, 4) and (12, 11), lie inside
    // the 16 x 16 picture, and the second one's level of 1 is what the damage test reads back.
    e.features = {{3, 4, 31, 10, 0.5f, 0}, {12, 11, 37, 200, 0.25f, 1}};
    e.descriptors.assign(2 * trekora::kTargetDescriptorBytes, 0x5a);
    e.picture.assign(256, 128);
    db.targets.push_back(e);
    return db;
}

// Puts a little-endian value at a byte offset.
template <class T>
std::string With(std::string bytes, size_t at, T value) {
    // The argument's type decides how many bytes are replaced: uint8_t one, uint32_t and float
    // four, double eight. The caller must keep at + sizeof value within the string. The string
    // came by value, so the caller's copy stays intact.
    std::memcpy(bytes.data() + at, &value, sizeof value);
    return bytes;
}

TEST(ImageTargetDatabase, ADamagedFileIsRefusedWithItsName) {
    const std::string good = Tiny().Serialize();
    // The undamaged bytes must parse first; otherwise the refusals below could come from a fault
    // in Tiny() and not from the damage.
    ASSERT_EQ(ImageTargetDatabase::Parse(good, "tiny.targets").targets[0].features[1].level, 1);
    // Offsets: signature 0..7, version 8, count 12, name length 16, name 20..23, width 24, height 32,
    // picture size 40 and 44, feature count 48, features from 52 (24 bytes each).
    const struct {
        const char* what;
        std::string bytes;
        // Matched as a part of the error text, so each case must fail at its own check: damage
        // that trips an earlier one gives another message and fails the test.
        const char* message;
    } cases[] = {
        {"empty", "", "truncated: the file's signature is cut short"},
        {"another signature", With(good, 0, uint8_t('X')), "not a target database"},
        {"a later version", With(good, 8, uint32_t(2)), "version 2 is not known"},
        {"no targets", With(good, 12, uint32_t(0)), "the target count 0 is out of range"},
        {"a name too long", With(good, 16, uint32_t(1000)), "the name's length 1000 is out of range"},
        {"a control character in the name", With(good, 20, uint8_t('\n')), "control character"},
        {"a width that is not a number", With(good, 24, std::numeric_limits<double>::quiet_NaN()),
         "a target's width is not a finite number"},
        {"a negative height", With(good, 32, -1.0), "its printed size must be above 0"},
        {"a picture too small", With(good, 40, uint32_t(8)), "its picture size must be 16 to"},
        {"more features than the file holds", With(good, 48, uint32_t(100)), "truncated: a target's features"},
        {"a feature outside the picture", With(good, 52, 40.f), "a feature lies outside its picture"},
        {"a byte after the last target", good + "x", "1 bytes follow the last target"},
        {"cut in the picture", good.substr(0, good.size() - 1), "truncated: a target's picture is cut short"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            ImageTargetDatabase::Parse(c.bytes, "tiny.targets");
            ADD_FAILURE() << "accepted";
        } catch (const zelto::LoadError& e) {
            // rfind with position 0 can match only at the start, so the file's name must lead the
            // message.
            EXPECT_EQ(std::string(e.what()).rfind("tiny.targets: ", 0), 0u) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    // Every shorter prefix of a good file is refused, none read past its end.
    for (size_t n = 0; n < good.size(); ++n)
        EXPECT_THROW(ImageTargetDatabase::Parse(good.substr(0, n), "tiny.targets"), zelto::LoadError) << n;
    // Two targets of one name.
    ImageTargetDatabase twice = Tiny();
    // Pushing back an element of the same vector is allowed: the standard library keeps the value
    // intact even if the storage moves.
    twice.targets.push_back(twice.targets[0]);
    try {
        ImageTargetDatabase::Parse(twice.Serialize(), "twice.targets");
        ADD_FAILURE() << "accepted";
    } catch (const zelto::LoadError& e) {
        EXPECT_NE(std::string(e.what()).find("the target \"Tiny\" is there twice"), std::string::npos) << e.what();
    }
}

TEST(ImageTargetDatabase, AMissingFileIsRefusedWithItsName) {
    testsupport::ScratchDir dir;
    const auto missing = dir.path() / "none.targets";
    try {
        ImageTargetDatabase::Load(missing);
        ADD_FAILURE() << "accepted";
    } catch (const zelto::LoadError& e) {
        // The whole text is compared, so the path must appear exactly as it was passed to Load.
        EXPECT_EQ(std::string(e.what()), missing.string() + ": cannot read the target database: no such file");
    }
}

// Each target in view alone, tracked with a database of the other three:
// none of them is reported.
TEST(ImageTargetDatabase, NoTargetPassesForAnother) {
    const auto db = ImageTargetDatabase::Load(kTargets / "mission.targets");
    korvamo::sequence::SequencePlan plan;
    plan.width = 480;
    plan.height = 270;
    plan.frames = 12;
    plan.focal = 450;
    plan.occluder = false;
    plan.markers.clear();
    trekora::CameraCalibration calibration;
    // The calibration must describe the camera that draws the frames: 450 px focal length and the
    // centre at (240, 135).
    calibration.width = plan.width;
    calibration.height = plan.height;
    calibration.fx = calibration.fy = plan.focal;
    calibration.cx = plan.width / 2.0;
    calibration.cy = plan.height / 2.0;
    for (size_t a = 0; a < db.targets.size(); ++a) {
        SCOPED_TRACE(db.targets[a].name + " in view");
        ImageTargetDatabase others = db;
        // Erased from a copy, so db still holds all four for the next round and index a stays
        // valid.
        others.targets.erase(others.targets.begin() + long(a));
        korvamo::sequence::ImageTargetPlan shown;
        shown.name = db.targets[a].name;
        shown.picture = korvamo::sequence::DrawTargetPicture(shown.name);
        plan.targets = {shown};
        // A new tracker for each print: nothing followed earlier carries over, and the search
        // count starts afresh.
        trekora::ImageTargetTracker tracker(calibration, others);
        for (int i = 0; i < plan.frames; ++i) {
            const cv::Mat frame = korvamo::sequence::DrawFrame(plan, korvamo::sequence::TruthAt(plan, i));
            // Process returns an entry for every target in its database, seen or not, so the
            // status is checked and not whether the list is empty.
            for (const auto& d : tracker.Process(frame.data, frame.cols, frame.rows))
                EXPECT_EQ(d.status.Status, trekora::Status::NO_POSE) << d.name << " reported in frame " << i;
        }
        // Guards against an empty success: a tracker that skipped searching would also report
        // nothing. All 12 frames must have been searched.
        EXPECT_EQ(tracker.searches(), plan.frames) << "with nothing followed, every frame is searched";
    }
}

}  // namespace
