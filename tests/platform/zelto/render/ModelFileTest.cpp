/*
 * Writes models to glTF binary bytes, reads them back and uses the result as scene objects with
 * colliders. TwoBoxes supplies the meshes for the round trip, for the damaged files and for the
 * model hit by rays. ParseModelBytes works on bytes in memory and returns its fault in a string,
 * while LoadModelFile reads from disk and logs the fault. BuildModelObject then makes a child with
 * renderer and collider for each mesh, and the ray tests check these in world space.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <unistd.h>
#include <fstream>

#include "support/EngineTest.h"
#include "zelto/SceneObject.h"
#include "zelto/physics/MeshShape.h"
#include "zelto/physics/Physics.h"
#include "zelto/render/MeshRenderer.h"
#include "zelto/render/MeshShapes.h"
#include "zelto/render/ModelFile.h"
#include "zelto/render/ModelWriter.h"

using namespace zelto;

namespace {

// The table is one part of 36 indices. The floor mesh has two parts, 6 indices for the floor and
// 36 for the box on it, so part offsets are tested as well.
std::vector<MeshData> TwoBoxes() {
    MeshData table = BoxMesh("Table", {0, 0.375f, 0}, {1.6f, 0.75f, 0.8f});
    MeshData floor;
    floor.name = "Floor";
    AddFloor(floor, -3, -2, 3, 2, 0);
    AddBox(floor, {2, 0.5f, 1}, {0.5f, 1, 0.5f});  // a second part in the same mesh
    return {table, floor};
}

// Overwrites four bytes in place, so at + 4 must not pass the end of the string. The bytes go in
// host order, which matches the format's little-endian numbers on a little-endian machine.
void PutU32(std::string& s, size_t at, uint32_t v) { std::memcpy(s.data() + at, &v, 4); }

TEST(MeshDataTest, CheckNamesTheFirstFault) {
    MeshData m = BoxMesh("Box", {0, 0, 0}, {1, 1, 1});
    EXPECT_EQ(m.Check(), "");
    EXPECT_EQ(m.triangleCount(), 12u);
    // Each fault is made on its own copy of the sound mesh, so just one thing is wrong at a time.
    MeshData cut = m;
    cut.indices.pop_back();
    EXPECT_EQ(cut.Check(), "35 indices is not a whole number of triangles");
    MeshData past = m;
    past.indices[4] = 99;
    EXPECT_EQ(past.Check(), "index 4 is 99, past the 24 positions");
    MeshData part = m;
    // 39 is still a multiple of 3, so the fault is the range alone: 0 + 39 runs past the 36
    // indices.
    part.parts[0].indexCount = 39;
    EXPECT_EQ(part.Check(), "the index run of material slot 0 (39 indices from 0) lies outside the 36 indices");
}

TEST(ModelFileTest, WrittenModelReadsBackWithPartsAndNormals) {
    const std::string bytes = WriteModelBytes(TwoBoxes());
    std::string error;
    auto model = ParseModelBytes(bytes, "room.glb", error);
    ASSERT_TRUE(model) << error;
    ASSERT_EQ(model->meshes.size(), 2u);
    const MeshData& table = *model->meshes[0];
    EXPECT_EQ(table.name, "Table");
    EXPECT_EQ(table.triangleCount(), 12u);
    EXPECT_EQ(table.Check(), "");
    Vector3 lo, hi;
    table.BoxOf(lo, hi);
    // Centre plus and minus half the size: 0.8 and 0.4 to the sides, and 0.375 - 0.375 = 0 at the
    // bottom.
    EXPECT_EQ(lo, (Vector3{-0.8f, 0, -0.4f}));
    EXPECT_EQ(hi, (Vector3{0.8f, 0.75f, 0.4f}));
    const MeshData& floor = *model->meshes[1];
    ASSERT_EQ(floor.parts.size(), 2u);
    EXPECT_EQ(floor.parts[0].indexCount, 6u);
    // The box's indices start after the 6 of the floor's two triangles.
    EXPECT_EQ(floor.parts[1].firstIndex, 6u);
    EXPECT_EQ(floor.parts[1].indexCount, 36u);
    EXPECT_EQ(floor.normals.size(), floor.positions.size());
    EXPECT_EQ(floor.normals[0], Vector3::up());
}

// Each malformed file gives one message naming the file and the fault, never a crash.
TEST(ModelFileTest, MalformedFilesAreRefusedWithTheirFault) {
    const std::string good = WriteModelBytes(TwoBoxes());
    // The file begins with 12 bytes of magic, version (at 4) and total length (at 8). The JSON
    // chunk's length follows at 12, its type at 16 and its text at 20; the offsets below rest on
    // this layout.
    const uint32_t jsonLength = [&] { uint32_t v; std::memcpy(&v, good.data() + 12, 4); return v; }();
    struct Case {
        const char* what;
        std::function<std::string()> make;
        const char* fault;
    };
    // The same file with its JSON chunk edited, its lengths made right again.
    auto replaceJson = [&](const std::string& from, const std::string& to) {
        std::string json = good.substr(20, jsonLength);
        auto at = json.find(from);
        // The ASSERT macros return without a value and so cannot be used in a lambda that returns
        // a string. The check below keeps replace from being called with npos.
        EXPECT_NE(at, std::string::npos) << from;
        // Replaces the first match alone, so "count":24 changes accessor 0 and leaves the later
        // ones as they were.
        if (at != std::string::npos) json.replace(at, from.size(), to);
        while (json.size() % 4) json.push_back(' ');
        // What is left after the JSON, the binary chunk with its own header, is carried over
        // unchanged.
        const std::string bin = good.substr(20 + jsonLength);
        std::string out = good.substr(0, 20) + json + bin;
        // Both lengths must match the edited text. Otherwise the loader would stop at the header
        // and never reach the fault the case is about.
        PutU32(out, 8, uint32_t(out.size()));
        PutU32(out, 12, uint32_t(json.size()));
        return out;
    };
    // Each case breaks one thing in a good file, or is no model at all. In the index case, 576 is
    // the size of two runs of 24 vectors of 12 bytes, and 580 moves the start of the data there by
    // four bytes.
    const Case cases[] = {
        {"empty", [] { return std::string(); }, "0 bytes is too short for a glTF binary file"},
        {"text", [] { return std::string(40, 'x'); }, "it is not a glTF binary file (no 'glTF' at its start)"},
        {"version 1", [&] { std::string s = good; PutU32(s, 4, 1); return s; }, "glTF binary version 1 (only 2 is read)"},
        {"cut", [&] { return good.substr(0, good.size() - 8); }, "the header gives a length of"},
        {"json past end", [&] { std::string s = good; PutU32(s, 12, uint32_t(good.size())); return s; },
         "the JSON chunk runs past the end of the file"},
        {"bad json", [&] { std::string s = good; s[20] = '['; return s; }, "its JSON chunk is malformed"},
        {"accessor count past its view", [&] { return replaceJson("\"count\":24", "\"count\":99999"); },
         "positions: accessor 0 runs past its buffer view"},
        {"missing accessor", [&] { return replaceJson("\"POSITION\":0", "\"POSITION\":9"); }, "accessor"},
        {"index past positions", [&] { return replaceJson("\"byteOffset\":576", "\"byteOffset\":580"); }, "past the"},
        {"external buffer", [&] { return replaceJson("\"buffers\":[{", "\"buffers\":[{\"uri\":\"/etc/passwd\","); },
         "/etc/passwd"},  // never opened: no file exists for the loader
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string bytes = c.make();
        std::string error;
        EXPECT_FALSE(ParseModelBytes(bytes, "room.glb", error));
        // rfind with position 0 matches at the very start only, so the message must begin with the
        // file's name.
        EXPECT_EQ(error.rfind("room.glb: cannot load the model: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.fault), std::string::npos) << error;
    }
}

class ModelObjectTest : public testsupport::EngineTest {};

TEST_F(ModelObjectTest, MissingFileIsOneErrorNamingIt) {
    // Here the fault goes to the engine's log and the caller just gets an empty result.
    EXPECT_FALSE(LoadModelFile("/nonexistent-korvamo/room.glb"));
    ASSERT_EQ(log->Count(LogLevel::Error), 1u);
    EXPECT_EQ(log->Texts(LogLevel::Error)[0], "/nonexistent-korvamo/room.glb: cannot read the model: no such file");
}

TEST_F(ModelObjectTest, BuiltModelIsHitByRaysThroughItsColliders) {
    const auto dir = std::filesystem::temp_directory_path() / ("korvamo-model-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // it is loaded.
        std::ofstream(dir / "room.glb", std::ios::binary) << WriteModelBytes(TwoBoxes());
    }
    auto model = LoadModelFile(dir / "room.glb");
    // The loaded model no longer needs its file. Removing the folder before the assertion cleans
    // up even when loading failed.
    std::filesystem::remove_all(dir);
    ASSERT_TRUE(model);
    auto* parent = engine.CreateSceneObject("Target");
    // The parent is moved so that hits show whether the colliders take up its transform: the
    // table's centre is now at x = 10.
    parent->transform().localPosition = {10, 0, 0};
    SceneObject* root = BuildModelObject(engine, *model, "Room", &parent->transform(), true, true, nullptr);
    ASSERT_EQ(root->transform().childCount(), 2);
    auto* table = root->transform().GetChild(0)->sceneObject().FindComponent<MeshRenderer>();
    ASSERT_TRUE(table);
    EXPECT_TRUE(table->depthOnly);
    EXPECT_EQ(table->meshData->triangleCount(), 12u);

    RayHit hit;
    ASSERT_TRUE(Physics::Raycast(engine, Ray({10, 3, 0}, {0, -1, 0}), hit));  // down onto the table top
    EXPECT_EQ(hit.sceneObject()->name(), "Table");
    // From y = 3 down to the table top at 0.75.
    EXPECT_NEAR(hit.distance, 2.25f, 1e-5f);
    EXPECT_EQ(hit.normal, Vector3::up());
    // This is (2, -1) in the model. The floor's box covers z from 0.75 to 1.25, so the ray misses
    // it and lands on the floor.
    ASSERT_TRUE(Physics::Raycast(engine, Ray({12, 3, -1}, {0, -1, 0}), hit));  // beside it: the floor
    EXPECT_EQ(hit.sceneObject()->name(), "Floor");
    EXPECT_NEAR(hit.distance, 3.0f, 1e-5f);
    EXPECT_FALSE(Physics::Raycast(engine, Ray({0, 3, 0}, {0, -1, 0})));  // where the model is not
    // The table top is 2.25 away, so a reach of 2 ends above it.
    EXPECT_FALSE(Physics::Raycast(engine, Ray({10, 3, 0}, {0, -1, 0}), 2.0f));  // too short

    root->transform().GetChild(0)->sceneObject().FindComponent<MeshShape>()->SetEnabled(false);
    ASSERT_TRUE(Physics::Raycast(engine, Ray({10, 3, 0}, {0, -1, 0}), hit));
    EXPECT_EQ(hit.sceneObject()->name(), "Floor");  // through the table once its collider is off
}

TEST_F(ModelObjectTest, MeshColliderHitsFromInsideAndFollowsItsObject) {
    auto* go = engine.CreateSceneObject("Walls");
    go->Attach<MeshShape>()->SetMesh(std::make_shared<MeshData>(BoxMesh("Walls", {0, 1, 0}, {4, 2, 4}, true)));
    RayHit hit;
    ASSERT_TRUE(Physics::Raycast(engine, Ray({0, 1, 0}, {1, 0, 0}), hit));
    // The ray starts in the middle of a box 4 wide, so the wall is 2 away.
    EXPECT_NEAR(hit.distance, 2.0f, 1e-5f);
    EXPECT_EQ(hit.normal, (Vector3{-1, 0, 0}));  // facing the ray
    go->transform().localPosition = {0, 0, 5};
    go->transform().localRotation = Quaternion::Euler(0, 90, 0);
    go->transform().localScale = {2, 1, 1};
    ASSERT_TRUE(Physics::Raycast(engine, Ray({0, 1, 5}, {0, 0, 1}), hit));
    // Half the width of 4, doubled by the scale, is 4. Without the turn the wall along z would be
    // just 2 away.
    EXPECT_NEAR(hit.distance, 4.0f, 1e-4f);  // the scaled x axis now lies along z
}

}  // namespace
