#pragma once
// A navigation mesh: the walkable surface of triangles (a room's model),
// built with Recast, and path queries on it with Detour. Coordinates are
// those of the triangles given (metres, +y up). One mesh serves one engine's
// main thread: its query keeps scratch state between calls.

#include <memory>
#include <string>
#include <vector>

#include "zelto/Math.h"
#include "zelto/render/MeshData.h"

class dtNavMesh;
class dtNavMeshQuery;

namespace zelto {

struct NavigationSettings {
    float cellSize = 0.05f;     // horizontal voxel size
    float cellHeight = 0.02f;   // vertical voxel size
    float agentHeight = 1.8f;   // clearance the agent needs: the floor under a table is not walkable
    float agentRadius = 0.25f;  // walls and obstacles are kept this far off
    float maxClimb = 0.2f;      // highest step the agent takes
    float maxSlope = 45.0f;     // degrees
    // How far from the mesh a point may lie and still be taken as on it.
    Vector3 searchExtent{0.5f, 2.0f, 0.5f};  // a camera at eye height still finds the floor
};

// Builds stop at this many triangles or grid cells, so a huge model cannot exhaust memory.
inline constexpr size_t NAVIGATION_MAX_TRIANGLES = 2u << 20;
inline constexpr long long NAVIGATION_MAX_CELLS = 64ll << 20;

class NavigationMesh {
public:
    ~NavigationMesh();
    NavigationMesh(const NavigationMesh&) = delete;
    NavigationMesh& operator=(const NavigationMesh&) = delete;

    // The mesh walkable on the triangles (upward faces by the right-hand
    // rule); none, with `error` saying why, when nothing is walkable.
    static std::shared_ptr<NavigationMesh> Build(const std::vector<Vector3>& positions,
                                                 const std::vector<uint32_t>& indices,
                                                 const NavigationSettings& settings, std::string& error);
    // From meshes, each placed by its matrix.
    static std::shared_ptr<NavigationMesh> Build(const std::vector<std::pair<SharedMesh, Matrix4>>& meshes,
                                                 const NavigationSettings& settings, std::string& error);

    // The nearest point of the mesh within the search extent; false when none.
    bool NearestPoint(Vector3 point, Vector3& onMesh) const;
    enum class PathResult { Found, StartOffMesh, EndOffMesh };
    // The corners of the straight path from start to end, both ends included
    // (snapped onto the mesh). A reachable end gives the full path; an end on
    // another island gives the path to the nearest point reachable. `corners`
    // is cleared and filled without allocating once it is large enough.
    PathResult FindCorners(Vector3 start, Vector3 end, std::vector<Vector3>& corners) const;

    int polygonCount() const { return mPolygons; }
    const NavigationSettings& settings() const { return mSettings; }

private:
    NavigationMesh() = default;
    dtNavMesh* mMesh = nullptr;
    dtNavMeshQuery* mQuery = nullptr;
    NavigationSettings mSettings;
    int mPolygons = 0;
};

}  // namespace zelto
