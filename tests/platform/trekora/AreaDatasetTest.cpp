/*
 * Checks the reading of area datasets and model files, mostly by making a good one and then
 * breaking one thing at a time. A dataset is an XML description beside a data file, tied together
 * by the size and CRC-32 that the description holds. Parsing, data checking and target creation
 * are tested in that order, each building on the one before. The parsers hand back an error text,
 * while the functions that create scene objects return null and log the error. The last test
 * compares the dataset generator's output with the checked-in samples byte for byte.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>

#include "support/EngineTest.h"
#include "support/ScratchDir.h"
#include "trekora/AreaDataset.h"
#include "trekora/AreaTargets.h"
#include "zelto/SceneObject.h"
#include "zelto/physics/MeshShape.h"
#include "zelto/physics/Physics.h"
#include "zelto/render/MeshRenderer.h"
#include "zelto/render/MeshShapes.h"
#include "zelto/render/ModelWriter.h"

using namespace trekora;
using zelto::LogLevel;
using zelto::Vector3;

namespace {

// Reads in binary mode so that no line ending is translated. A file that cannot be opened gives no
// bytes instead of an error, so a missing counterpart shows up as a difference in content.
std::string Slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A dataset folder N with its description and checked data, in `root`.
AreaDescription WriteDataset(const testsupport::ScratchDir& dir, const std::string& n) {
    const Bounds bounds{{0, 1.3f, 0}, {6, 2.6f, 5}};
    const std::string data = MakeAreaDataBytes(bounds, 10, 7);
    // Size and checksum are computed from the very bytes written below, so the pair agrees. Tests
    // get a mismatch by changing one side afterwards.
    AreaDescription d{n, n + ".dat", data.size(), Crc32(data), bounds};
    dir.Write(n + "/" + n + ".xml", WriteAreaDescription(d));
    dir.Write(n + "/" + d.dataFile, data);
    return d;
}

TEST(AreaDatasetTest, ChecksumIsTheCommonCrc32) {
    // The widely published check value for CRC-32 over these nine digits; a variant with another
    // polynomial or bit order would give a different number.
    EXPECT_EQ(Crc32("123456789"), 0xCBF43926u);
    EXPECT_EQ(Crc32(""), 0u);
}

TEST(AreaDatasetTest, DescriptionReadsBackAndItsFaultsNameTheFile) {
    // The numbers of the bounds are exact in binary floating point, so they can be compared for
    // equality after a trip through text.
    const AreaDescription d{"Office", "Office.dat", 1234, 0xdeadbeef, {{0, 1.25f, 0.5f}, {6, 2.5f, 5}}};
    const std::string good = WriteAreaDescription(d);
    std::string error;
    auto back = ParseAreaDescription(good, "Office.xml", "Office", error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->dataFile, "Office.dat");
    EXPECT_EQ(back->dataSize, 1234u);
    EXPECT_EQ(back->dataChecksum, 0xdeadbeefu);
    EXPECT_EQ(back->bounds, d.bounds);

    // Replaces the first occurrence in a copy of the good text. The piece to replace must exist:
    // if find fails, replace throws std::out_of_range.
    auto edit = [&](const std::string& from, const std::string& to) {
        std::string s = good;
        s.replace(s.find(from), from.size(), to);
        return s;
    };
    struct Case {
        const char* what;
        std::string text;
        std::string name;
        const char* error;
    };
    // Names are matched by case, so "office" does not find "Office". The checksum case adds a
    // ninth digit that is itself hexadecimal, so it is the length that must be rejected.
    const Case cases[] = {
        {"other name", good, "office", "Office.xml: names no area target 'office'"},
        {"cut", good.substr(0, good.size() / 2), "Office", "Office.xml: malformed XML at byte"},
        {"not ours", "<Dataset/>", "Office", "Office.xml: not an area dataset description"},
        {"version", edit("version=\"1\"", "version=\"2\""), "Office", "Office.xml: version '2' (only 1 is read)"},
        {"data with a path", edit("Office.dat", "../Office.dat"), "Office",
         "Office.xml: area target 'Office': 'data' must name a file beside the description"},
        {"data with a backslash", edit("Office.dat", "x\\Office.dat"), "Office", "'data' must name a file"},
        {"size", edit("1234", "12x4"), "Office", "'size' is not a byte count"},
        {"checksum", edit("deadbeef", "deadbeefa"), "Office", "'checksum' is not 8 hexadecimal digits"},
        {"center", edit("0 1.25 0.5", "0 nan 0"), "Office", "'center' and 'extent' must each be three numbers"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared so that a message left by the previous case cannot satisfy the check of this
        // one.
        error.clear();
        EXPECT_FALSE(ParseAreaDescription(c.text, "Office.xml", c.name, error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

TEST(AreaDatasetTest, DataFileIsCheckedAgainstTheDescription) {
    testsupport::ScratchDir dir;
    const AreaDescription d = WriteDataset(dir, "Office");
    const auto folder = dir / "Office";
    EXPECT_EQ(CheckAreaData(folder, d), "");
    struct Case {
        const char* what;
        std::function<void(AreaDescription&)> change;
        const char* error;
    };
    // The file stays as it is and the description is altered. The checksum case flips one bit and
    // keeps the size right, so the check gets past the size before it fails.
    const Case cases[] = {
        {"missing", [](AreaDescription& x) { x.dataFile = "Other.dat"; }, "cannot read the dataset data: no such file"},
        {"size", [](AreaDescription& x) { x.dataSize += 1; }, "bytes, but the description says"},
        {"checksum", [](AreaDescription& x) { x.dataChecksum ^= 1; }, "but the description says"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AreaDescription x = d;
        c.change(x);
        const std::string error = CheckAreaData(folder, x);
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        // The error must give the full path of the data file that the altered description names,
        // which is Other.dat in the first case.
        EXPECT_NE(error.find((folder / x.dataFile).string()), std::string::npos) << error;
    }
    const std::string noMagic(40, 'x');
    dir.Write("Office/Bad.dat", noMagic);
    // The description gives the true size of 40 and the true checksum, so the refusal can only
    // come from the content of the file.
    EXPECT_NE(CheckAreaData(folder, {"Office", "Bad.dat", 40, Crc32(noMagic), {}}).find("not area dataset data"),
              std::string::npos);
}

TEST(AreaDatasetTest, TriangleFilesReadBackAndTheirFaultsAreBounded) {
    zelto::MeshData box = zelto::BoxMesh("Box", {0, 0.5f, 0}, {1, 1, 1});
    const std::string good = WriteTriangleBytes(box);
    // A 16-byte header, then 24 vertices and 12 triangles of 12 bytes each: 16 + 288 + 144 = 448.
    // The box has four vertices for each of its six faces.
    EXPECT_EQ(good.size(), 16 + 24 * 12 + 12 * 12u);
    std::string error;
    auto back = ParseTriangleBytes(good, "Box.3dt", error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->positions.size(), 24u);
    EXPECT_EQ(back->indices, box.indices);
    // The 12 bytes per vertex hold just its position, so normals are not stored and have to be
    // worked out on reading.
    EXPECT_EQ(back->normals[0], Vector3::up());
    EXPECT_EQ(back->Check(), "");

    // Overwrites four bytes in a copy of the good file. The version is at offset 4, the vertex
    // count at 8, the triangle count at 12, the positions from 16 and the indices from 16 + 24 *
    // 12 = 304.
    auto patch = [&](size_t at, uint32_t v) {
        std::string s = good;
        std::memcpy(s.data() + at, &v, 4);
        return s;
    };
    struct Case {
        const char* what;
        std::string bytes;
        const char* error;
    };
    // Thirteen triangles would need 16 + 288 + 156 = 460 bytes, more than the 448 present. Index
    // 24 is one past the last vertex, 23, and 0x7FC00000 is the bit pattern of a NaN. The last
    // case also cuts the file to 304 bytes, so that its length agrees with a count of zero and the
    // check for no triangles is reached.
    const Case cases[] = {
        {"empty", "", "not a .3dt triangle file"},
        {"version", patch(4, 9), ".3dt version 9 (only 1 is read)"},
        {"huge counts", patch(8, 0xFFFFFFFFu), "4294967295 vertices and 12 triangles is more than a model may hold"},
        {"counts beyond the file", patch(12, 13), "24 vertices and 13 triangles take 460 bytes, but the file has 448"},
        {"cut", good.substr(0, good.size() - 1), "but the file has 447"},
        {"index past", patch(16 + 24 * 12 + 8, 24), "index 2 is 24, past the 24 vertices"},
        {"not finite", patch(16, 0x7FC00000u), "vertex 0 is not a finite number"},
        {"no triangles", patch(12, 0).substr(0, 16 + 24 * 12), "it holds no triangles"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        error.clear();
        EXPECT_FALSE(ParseTriangleBytes(c.bytes, "Box.3dt", error));
        // Searching backwards from position 0 can match only at the start, so this requires each
        // message to begin with the file name.
        EXPECT_EQ(error.rfind("Box.3dt: cannot load the model: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

class AreaTargetsTest : public testsupport::EngineTest {};

TEST_F(AreaTargetsTest, TargetIsMadeOnlyFromADescriptionThatNamesItWithGoodData) {
    testsupport::ScratchDir dir;
    WriteDataset(dir, "Office");
    AreaTargetObserver* target = CreateAreaTarget(engine, dir / "Office/Office.xml", "Office", false);
    ASSERT_TRUE(target);
    EXPECT_EQ(target->TargetName, "Office");
    EXPECT_EQ(target->sceneObject().name(), "Office");
    EXPECT_EQ(target->boundingBox().size, (Vector3{6, 2.6f, 5}));
    EXPECT_EQ(log->Count(LogLevel::Error), 0u);

    struct Case {
        const char* what;
        std::filesystem::path file;
        std::string name;
        bool external;
        std::string error;
    };
    const Case cases[] = {
        {"missing", dir / "Office/Other.xml", "Other", false,
         (dir / "Office/Other.xml").string() + ": cannot read the dataset description: no such file"},
        {"other name", dir / "Office/Office.xml", "Lobby", false,
         (dir / "Office/Office.xml").string() + ": names no area target 'Lobby'"},
        {"a folder", dir / "Office", "Office", false, "it is a directory, not a file"},
        {"external positions", dir / "Office/Office.xml", "Office", true, "external positions are not offered"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log->Clear();
        EXPECT_FALSE(CreateAreaTarget(engine, c.file, c.name, c.external));
        // Each refusal logs exactly one error. The assertion also protects the access to the first
        // entry below.
        ASSERT_EQ(log->Count(LogLevel::Error), 1u);
        EXPECT_NE(log->Texts(LogLevel::Error)[0].find(c.error), std::string::npos) << log->Texts(LogLevel::Error)[0];
    }
    // The description is still good here, so this shows that creating a target checks the data
    // file as well. It comes after the cases because they share the same folder.
    std::filesystem::remove(dir / "Office/Office.dat");
    log->Clear();
    EXPECT_FALSE(CreateAreaTarget(engine, dir / "Office/Office.xml", "Office", false));
    EXPECT_TRUE(log->Contains(LogLevel::Error,
                              (dir / "Office/Office.dat").string() + ": cannot read the dataset data: no such file"));
}

TEST_F(AreaTargetsTest, MeshSetModelLoadsBothKindsUnderItsParent) {
    testsupport::ScratchDir dir;
    zelto::MeshData room = zelto::BoxMesh("Shell", {0, 1.3f, 0}, {6, 2.6f, 5}, true);
    dir.Write("Room_occlusion.3dt", WriteTriangleBytes(room));
    dir.Write("Room.glb", zelto::WriteModelBytes({room}));
    auto* parent = engine.CreateSceneObject("Room");
    // Both formats hold the same mesh and must pass the same checks, so a difference between the
    // two loaders shows up here.
    for (const char* file : {"Room_occlusion.3dt", "Room.glb"}) {
        SCOPED_TRACE(file);
        zelto::SceneObject* model = LoadMeshSetModel(engine, "Room", (dir / file).string(), &parent->transform(),
                                                     StorageType::ABSOLUTE, true, true, nullptr);
        ASSERT_TRUE(model);
        EXPECT_EQ(model->name(), "Room_Model");
        EXPECT_EQ(model->transform().parent(), &parent->transform());
        auto renderers = model->FindAllInSubtree<zelto::MeshRenderer>();
        ASSERT_EQ(renderers.size(), 1u);
        EXPECT_TRUE(renderers[0]->depthOnly);
        EXPECT_EQ(renderers[0]->meshData->triangleCount(), 12u);
        zelto::RayHit hit;
        // The room is centred at y = 1.3 with a height of 2.6, which puts its floor at y = 0. A
        // ray going down from y = 1 meets it after 1.0, which also shows that the model can be hit
        // by physics rays.
        ASSERT_TRUE(zelto::Physics::Raycast(engine, zelto::Ray({0, 1, 0}, {0, -1, 0}), hit));
        EXPECT_NEAR(hit.distance, 1.0f, 1e-5f);  // the floor
        // Removed before the next round, or the ray could hit the model from the first format and
        // hide a missing shape in the second.
        engine.DestroyNow(model);
    }
    EXPECT_EQ(log->Count(LogLevel::Error), 0u);
    // Room.obj was not written to the folder, yet the error expected is about its type: the
    // extension is judged before the file is looked for.
    EXPECT_FALSE(LoadMeshSetModel(engine, "Room", (dir / "Room.obj").string(), nullptr, StorageType::ABSOLUTE, false,
                                  true, nullptr));
    EXPECT_TRUE(log->Contains(LogLevel::Error, (dir / "Room.obj").string() +
                                                   ": cannot load the model: only .3dt and .glb files are read"));
    // Four bytes are less than the 16-byte header, so the file must be refused before any count is
    // read from it.
    dir.Write("Bad.3dt", "T3DT");
    EXPECT_FALSE(LoadMeshSetModel(engine, "Room", (dir / "Bad.3dt").string(), nullptr, StorageType::ABSOLUTE, false,
                                  true, nullptr));
    EXPECT_TRUE(log->Contains(LogLevel::Error,
                              (dir / "Bad.3dt").string() + ": cannot load the model: not a .3dt triangle file"));
}

// The checked-in samples are what the checked-in generator makes.
TEST(SampleDatasetsTest, GeneratorMakesTheCheckedInFiles) {
    testsupport::ScratchDir dir;
    // The path of the generator comes from a build definition. It is run as a separate process and
    // writes into the scratch folder, so the checked-in files stay untouched.
    const std::string command = std::string(KORVAMO_DATASET_MAKER) + " " + dir.path().string();
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::filesystem::path shipped = std::filesystem::path(KORVAMO_SOURCE_DIR) / "assets/datasets";
    size_t files = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir.path())) {
        if (!e.is_regular_file()) continue;
        ++files;
        const auto rel = std::filesystem::relative(e.path(), dir.path());
        SCOPED_TRACE(rel.string());
        // Compares whole files by their path relative to each root. A change in the generator's
        // output therefore needs the samples to be generated and checked in again.
        EXPECT_EQ(Slurp(e.path()), Slurp(shipped / rel));
    }
    EXPECT_EQ(files, 6u);
    size_t shippedFiles = 0;
    // The loop above cannot notice a checked-in file that the generator no longer makes. Counting
    // the regular files on this side closes that gap.
    for (const auto& e : std::filesystem::recursive_directory_iterator(shipped)) shippedFiles += e.is_regular_file();
    EXPECT_EQ(shippedFiles, files);
}

}  // namespace
