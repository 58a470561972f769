/*
 * Builds navigation meshes from a small room and searches them, first directly and then through
 * engine components. The direct tests hand positions and indices to NavigationMesh::Build and read
 * either the path corners or the error text. In the engine tests a WalkableArea builds its mesh as
 * it becomes active and leaves it in NavigationWorld, where a PathAgent's request is answered
 * during the next frame. The agent tests therefore step frames between GoTo and reading the
 * corners or the logged warnings.
 */
#include <gtest/gtest.h>

#include "support/EngineTest.h"
#include "zelto/SceneObject.h"
#include "zelto/nav/NavigationMesh.h"
#include "zelto/nav/PathAgent.h"
#include "zelto/render/MeshRenderer.h"
#include "zelto/render/MeshShapes.h"

using namespace zelto;

namespace {

// A 6 x 4 m floor with a 1.6 x 0.8 m table in its middle.
MeshData Room() {
    MeshData m;
    m.name = "Room";
    AddFloor(m, -3, -2, 3, 2, 0);
    // The centre lies at half the height, 0.375, so the box stands on the floor and its top is at
    // 0.75.
    AddBox(m, {0, 0.375f, 0}, {1.6f, 0.75f, 0.8f});
    return m;
}

// Whether the segment a-b passes over the rectangle |x| < hx, |z| < hz.
bool CrossesRect(Vector3 a, Vector3 b, float hx, float hz) {
    // Samples 101 points, so a 4 m segment is tested every 4 cm and a cut across a corner shorter
    // than that can go unseen. The comparison is strict: running along the edge does not count as
    // crossing.
    for (int i = 0; i <= 100; ++i) {
        Vector3 p = Vector3::Lerp(a, b, i / 100.0f);
        if (math::Abs(p.x) < hx && math::Abs(p.z) < hz) return true;
    }
    return false;
}

TEST(NavigationMeshTest, PathBendsAroundTheTableAndKeepsOffIt) {
    MeshData room = Room();
    std::string error;
    auto mesh = NavigationMesh::Build(room.positions, room.indices, NavigationSettings{}, error);
    ASSERT_TRUE(mesh) << error;
    EXPECT_GT(mesh->polygonCount(), 0);

    std::vector<Vector3> corners;
    ASSERT_EQ(mesh->FindCorners({-2, 0, 0}, {2, 0, 0}, corners), NavigationMesh::PathResult::Found);
    // Stops the test here on a short path, before front() and back() are read below.
    ASSERT_GT(corners.size(), 2u);  // straight through would be two points
    EXPECT_NEAR(corners.front().x, -2, 0.05f);
    EXPECT_NEAR(corners.back().x, 2, 0.05f);
    for (size_t i = 0; i + 1 < corners.size(); ++i) {
        SCOPED_TRACE(i);
        // 0.8 and 0.4 are half the table's 1.6 x 0.8 footprint, which is centred on the origin.
        EXPECT_FALSE(CrossesRect(corners[i], corners[i + 1], 0.8f, 0.4f));
        EXPECT_NEAR(corners[i].y, 0, 0.1f);  // on the floor, not over the table top
    }

    // Within the open floor the path is straight.
    ASSERT_EQ(mesh->FindCorners({-2, 0, 1.5f}, {2, 0, 1.5f}, corners), NavigationMesh::PathResult::Found);
    EXPECT_EQ(corners.size(), 2u);

    // The search before left two corners in the vector, so finding it empty shows that a failed
    // search clears it.
    EXPECT_EQ(mesh->FindCorners({-2, 0, 0}, {0, 0, 10}, corners), NavigationMesh::PathResult::EndOffMesh);
    EXPECT_TRUE(corners.empty());
    EXPECT_EQ(mesh->FindCorners({0, 5, 10}, {2, 0, 0}, corners), NavigationMesh::PathResult::StartOffMesh);
    EXPECT_TRUE(corners.empty());
}

TEST(NavigationMeshTest, BuildsThatCannotWorkSayWhy) {
    struct Case {
        const char* what;
        MeshData mesh;
        const char* error;
    };
    MeshData wall;
    wall.positions = {{0, 0, 0}, {0, 2, 0}, {1, 0, 0}};  // upright: nothing to stand on
    wall.indices = {0, 1, 2};
    MeshData huge;
    // The floor is 200 km on a side, so at the default settings the grid passes the cell limit and
    // the build is refused.
    AddFloor(huge, -1e5f, -1e5f, 1e5f, 1e5f, 0);
    MeshData broken = Room();
    // Only one index is changed, so the rest of the room is still sound and the message must name
    // this one.
    broken.indices[0] = 999;
    const Case cases[] = {
        {"nothing", MeshData{}, "no triangles to walk on"},
        {"upright", wall, "nothing is walkable"},
        {"too large", huge, "past the limit of 67108864 cells"},
        {"out of range", broken, "index 999 is past the"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_FALSE(NavigationMesh::Build(c.mesh.positions, c.mesh.indices, NavigationSettings{}, error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

class PathAgentTest : public testsupport::EngineTest {
protected:
    // The mesh data has to be on the renderer before WalkableArea is attached, because attaching
    // to an active object builds at once from the meshes under it. The agent at x = -1 stands at
    // -2 in the room's own coordinates, as the room is moved by 1.
    PathAgent* MakeRoomAndAgent() {
        auto* roomGo = engine.CreateSceneObject("Room");
        roomGo->transform().localPosition = {1, 0, 0};  // the mesh is built where the room stands
        roomGo->Attach<MeshRenderer>()->meshData = std::make_shared<MeshData>(Room());
        roomGo->Attach<WalkableArea>();
        auto* agentGo = engine.CreateSceneObject("Agent");
        agentGo->transform().localPosition = {-1, 0, 0};
        return agentGo->Attach<PathAgent>();
    }
};

TEST_F(PathAgentTest, PathIsPendingUntilTheLateStepAndFollowsTheAgent) {
    PathAgent* agent = MakeRoomAndAgent();
    // No frame has run yet: the mesh is there as soon as the area is attached.
    ASSERT_TRUE(NavigationWorld::Of(engine).mesh);
    // A frame without a destination must neither start a path nor give corners.
    Frames(1);
    EXPECT_FALSE(agent->IsComputingPath());
    EXPECT_TRUE(agent->corners().empty());

    // World x = 3 is 2 in the room, so the table lies between agent and goal, as in the direct
    // test. GoTo only marks the path as pending; the corners come with the next frame.
    agent->GoTo({3, 0, 0});
    EXPECT_TRUE(agent->IsComputingPath());
    EXPECT_TRUE(agent->corners().empty());
    Frames(1);
    EXPECT_FALSE(agent->IsComputingPath());
    ASSERT_GT(agent->corners().size(), 2u);
    EXPECT_NEAR(agent->corners().front().x, -1, 0.05f);

    agent->transform().localPosition = {-1, 0, 1.5f};  // moved into the open: the path follows
    Frames(1);
    // The straight line from (-1, 1.5) to (3, 0) passes the table's corner at x = 1.8 with z =
    // 0.45, just 5 cm off its edge at 0.4. The mesh keeps more distance than that, so one bend is
    // left between start and end.
    EXPECT_EQ(agent->corners().size(), 3u);
    EXPECT_NEAR(agent->corners().front().z, 1.5f, 0.05f);
    // Following a path is not the agent's doing here: it stays where the transform was put.
    EXPECT_EQ(agent->position(), (Vector3{-1, 0, 1.5f}));
    EXPECT_EQ(log->Count(LogLevel::Warning), 0u);
}

TEST_F(PathAgentTest, DestinationOffTheMeshGivesNoCornersAndOneWarning) {
    PathAgent* agent = MakeRoomAndAgent();
    // A good path comes first, so that the empty corners below show the old path being dropped.
    agent->GoTo({3, 0, 0});
    Frames(1);
    ASSERT_FALSE(agent->corners().empty());
    agent->GoTo({0, 0, 9});
    // Five frames with one warning: a failed request is not tried and reported again on each
    // frame.
    Frames(5);
    EXPECT_FALSE(agent->IsComputingPath());
    EXPECT_TRUE(agent->corners().empty());
    ASSERT_EQ(log->Count(LogLevel::Warning), 1u);
    EXPECT_EQ(log->Texts(LogLevel::Warning)[0],
              "PathAgent Agent: no path to (0.00, 0.00, 9.00): the destination is not on the navigation mesh");
    agent->GoTo({0, 0, 9});  // asked again: warned again
    Frames(1);
    EXPECT_EQ(log->Count(LogLevel::Warning), 2u);
}

TEST_F(PathAgentTest, WalkableAreaBuildsFromAModelOfTheAssetsOrSaysWhyNot) {
    auto* go = engine.CreateSceneObject("Area");
    // The area builds when it becomes active, so the object is switched off until modelFile is
    // set. Otherwise it would build from the meshes under it, and there are none.
    go->SetActive(false);
    auto* area = go->Attach<WalkableArea>();
    area->modelFile = "datasets/Studio/Studio.glb";
    go->SetActive(true);
    ASSERT_TRUE(NavigationWorld::Of(engine).mesh);
    Vector3 onMesh;
    EXPECT_TRUE(NavigationWorld::Of(engine).mesh->NearestPoint({-2, 0, 0}, onMesh));
    EXPECT_EQ(log->Count(LogLevel::Error), 0u);

    area->modelFile = "datasets/Studio/Missing.glb";
    // Build can also be called directly. It returns false and logs the reason, which raises the
    // error count from 0 to 1.
    EXPECT_FALSE(area->Build());
    ASSERT_EQ(log->Count(LogLevel::Error), 1u);
    EXPECT_NE(log->Texts(LogLevel::Error)[0].find("Missing.glb: cannot read the model: no such file"), std::string::npos);
    EXPECT_TRUE(NavigationWorld::Of(engine).mesh);  // the mesh built before stays

    auto* bare = engine.CreateSceneObject("Bare")->Attach<WalkableArea>();  // no meshes under it
    EXPECT_EQ(log->Texts(LogLevel::Error).back(),
              "WalkableArea Bare: no navigation mesh from the meshes under Bare: no triangles to walk on");
    (void)bare;
}

TEST_F(PathAgentTest, WithoutAMeshTheAgentWarnsOnce) {
    auto* agent = engine.CreateSceneObject("Agent")->Attach<PathAgent>();
    agent->GoTo({1, 0, 0});
    Frames(3);
    EXPECT_TRUE(agent->corners().empty());
    // Comparing the whole list checks the text and also that three frames gave exactly one
    // warning.
    EXPECT_EQ(log->Texts(LogLevel::Warning),
              std::vector<std::string>{"PathAgent Agent: no path to (1.00, 0.00, 0.00): there is no navigation mesh"});
}

}  // namespace
