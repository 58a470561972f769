/*
 * Builds a walkable surface from triangles and answers nearest-point and path queries on it. Build
 * checks the input, runs Recast's stages from voxels to polygons, and packs the result into a
 * single Detour tile with a query object on top. NearestPoint and FindCorners both snap points to
 * the surface through that query, within the search extent kept from the build settings. The query
 * is changed by each search even though these methods are const, so calls on one mesh must not
 * overlap.
 */
#include "zelto/nav/NavigationMesh.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>
#include <fmt/format.h>

#include <cmath>

namespace zelto {

namespace {

// Caps both the polygons in a path and its corners; FindCorners keeps arrays of this size on the
// stack.
constexpr int MAX_POLYS_IN_PATH = 512;
// Nodes the path search may hold. When they run out, Detour gives the best partial path it has
// found.
constexpr int MAX_NODES = 4096;
constexpr unsigned short WALK_FLAG = 1;

// Frees Recast's intermediate results however the build ends.
struct Stages {
    rcHeightfield* solid = nullptr;
    rcCompactHeightfield* compact = nullptr;
    rcContourSet* contours = nullptr;
    rcPolyMesh* polys = nullptr;
    rcPolyMeshDetail* detail = nullptr;
    // Stages that were not reached are still null, which Recast's free functions accept.
    ~Stages() {
        rcFreeHeightField(solid);
        rcFreeCompactHeightfield(compact);
        rcFreeContourSet(contours);
        rcFreePolyMesh(polys);
        rcFreePolyMeshDetail(detail);
    }
};

bool FiniteVec(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

// The query points into the mesh, so it is freed first. Either may be null when Build gives up
// half way, and Detour's free functions accept that.
NavigationMesh::~NavigationMesh() {
    dtFreeNavMeshQuery(mQuery);
    dtFreeNavMesh(mMesh);
}

// Joins the meshes into one triangle list, in the space their matrices lead to, for the other
// Build. Null meshes are skipped; if nothing is left, the other Build reports that there are no
// triangles.
std::shared_ptr<NavigationMesh> NavigationMesh::Build(const std::vector<std::pair<SharedMesh, Matrix4>>& meshes,
                                                      const NavigationSettings& settings, std::string& error) {
    std::vector<Vector3> positions;
    std::vector<uint32_t> indices;
    for (const auto& [mesh, matrix] : meshes) {
        if (!mesh) continue;
        const uint32_t base = uint32_t(positions.size());
        for (const Vector3& p : mesh->positions) positions.push_back(matrix.ApplyToPoint(p));
        // Each mesh counts its indices from its own first position: after a mesh of 100 positions,
        // index 2 becomes 102.
        for (uint32_t i : mesh->indices) indices.push_back(base + i);
    }
    return Build(positions, indices, settings, error);
}

// Each Recast stage reads the result of the one before, so their order is fixed. A failure at any
// stage sets `error` and returns null, while Stages frees what was made so far.
std::shared_ptr<NavigationMesh> NavigationMesh::Build(const std::vector<Vector3>& positions,
                                                      const std::vector<uint32_t>& indices,
                                                      const NavigationSettings& s, std::string& error) {
    // Indices left over after the last whole triangle are not built from, though the range check
    // below still covers them: 8 indices give 2 triangles.
    const size_t nt = indices.size() / 3;
    if (nt == 0) {
        error = "no triangles to walk on";
        return nullptr;
    }
    if (nt > NAVIGATION_MAX_TRIANGLES) {
        error = fmt::format("{} triangles is more than the {} a navigation mesh is built from", nt, NAVIGATION_MAX_TRIANGLES);
        return nullptr;
    }
    // Recast does not check indices itself, so one out of range would read past the vertex array.
    for (uint32_t i : indices)
        if (i >= positions.size()) {
            error = fmt::format("index {} is past the {} positions", i, positions.size());
            return nullptr;
        }
    float bmin[3] = {INFINITY, INFINITY, INFINITY}, bmax[3] = {-INFINITY, -INFINITY, -INFINITY};
    // Every position counts towards the bounds, used by a triangle or not, so one stray point far
    // away enlarges the grid.
    for (const Vector3& p : positions) {
        if (!FiniteVec(p)) {
            error = "a position is not a finite number";
            return nullptr;
        }
        for (int a = 0; a < 3; ++a) {
            bmin[a] = std::min(bmin[a], p[a]);
            bmax[a] = std::max(bmax[a], p[a]);
        }
    }

    // A cell of margin, so a flat or upright set of triangles still spans a grid.
    for (int a = 0; a < 3; ++a) {
        bmin[a] -= s.cellSize;
        bmax[a] += s.cellSize;
    }
    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.maxSlope;
    // Metres become whole cells, rounded to the strict side: clearance and radius up, climb down.
    // A radius of 0.22 m over 0.05 m cells is 4.4 and becomes 5, while a climb of 0.19 m over 0.02
    // m is 9.5 and becomes 9.
    cfg.walkableHeight = int(std::ceil(s.agentHeight / s.cellHeight));
    cfg.walkableClimb = int(std::floor(s.maxClimb / s.cellHeight));
    cfg.walkableRadius = int(std::ceil(s.agentRadius / s.cellSize));
    cfg.maxEdgeLen = int(12.0f / s.cellSize);
    cfg.maxSimplificationError = 1.3f;
    // Both areas are counted in cells, so they shrink with the cell size: at 0.05 m, 64 cells are
    // 0.16 square metres and 400 cells are 1 square metre.
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    cfg.maxVertsPerPoly = 6;
    // These two are in metres, not cells: 0.3 and 0.02 with the default settings.
    cfg.detailSampleDist = s.cellSize * 6;
    cfg.detailSampleMaxError = s.cellHeight;
    rcVcopy(cfg.bmin, bmin);
    rcVcopy(cfg.bmax, bmax);
    const long long w = (long long)((bmax[0] - bmin[0]) / cfg.cs + 0.5f), h = (long long)((bmax[2] - bmin[2]) / cfg.cs + 0.5f);
    if (!(s.cellSize > 0.001f && s.cellHeight > 0.001f)) {
        error = "the cell size and height must be above 1 mm";
        return nullptr;
    }
    // The limit equals a square of 8192 x 8192 cells, about 410 m a side at 0.05 m a cell.
    if (w * h > NAVIGATION_MAX_CELLS) {
        error = fmt::format("the triangles span {} x {} cells of {} m, past the limit of {} cells", w, h, cfg.cs,
                            NAVIGATION_MAX_CELLS);
        return nullptr;
    }
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);

    rcContext ctx(false);
    Stages st;
    std::vector<float> verts;
    verts.reserve(positions.size() * 3);
    for (const Vector3& p : positions) verts.insert(verts.end(), {p.x, p.y, p.z});
    std::vector<int> tris(indices.begin(), indices.begin() + nt * 3);
    // Zero is Recast's unwalkable area. The marking step changes it only for triangles facing up
    // within the slope limit.
    std::vector<unsigned char> areas(nt, 0);

    st.solid = rcAllocHeightfield();
    if (!st.solid || !rcCreateHeightfield(&ctx, *st.solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
        error = "the height field could not be made";
        return nullptr;
    }
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts.data(), int(positions.size()), tris.data(), int(nt),
                            areas.data());
    if (!rcRasterizeTriangles(&ctx, verts.data(), int(positions.size()), tris.data(), areas.data(), int(nt), *st.solid,
                              cfg.walkableClimb)) {
        error = "the triangles could not be rasterized";
        return nullptr;
    }
    // This filter can make a low obstacle walkable when it is within the climb of a walkable span
    // below. The next two only take walkability away, so they come after it; otherwise it could
    // restore what they removed.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *st.solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *st.solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *st.solid);

    st.compact = rcAllocCompactHeightfield();
    // Erosion takes the agent's radius off the edges, which lets path queries treat the agent as a
    // point. It comes before the distance field and the regions because both are made from the
    // area that remains.
    if (!st.compact || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *st.solid, *st.compact) ||
        !rcErodeWalkableArea(&ctx, cfg.walkableRadius, *st.compact) || !rcBuildDistanceField(&ctx, *st.compact) ||
        !rcBuildRegions(&ctx, *st.compact, 0, cfg.minRegionArea, cfg.mergeRegionArea)) {
        error = "the walkable regions could not be found";
        return nullptr;
    }
    st.contours = rcAllocContourSet();
    if (!st.contours ||
        !rcBuildContours(&ctx, *st.compact, cfg.maxSimplificationError, cfg.maxEdgeLen, *st.contours)) {
        error = "the outlines of the walkable regions could not be traced";
        return nullptr;
    }
    st.polys = rcAllocPolyMesh();
    if (!st.polys || !rcBuildPolyMesh(&ctx, *st.contours, cfg.maxVertsPerPoly, *st.polys)) {
        error = "the walkable polygons could not be made";
        return nullptr;
    }
    st.detail = rcAllocPolyMeshDetail();
    if (!st.detail || !rcBuildPolyMeshDetail(&ctx, *st.polys, *st.compact, cfg.detailSampleDist,
                                             cfg.detailSampleMaxError, *st.detail)) {
        error = "the walkable polygons' heights could not be sampled";
        return nullptr;
    }
    // Recast does not treat an empty polygon mesh as a failure, so it is caught here with a
    // message that tells the user why.
    if (st.polys->npolys == 0) {
        error = "nothing is walkable: no upward surface with room enough for the agent";
        return nullptr;
    }
    // Detour's default query filter passes only polygons with at least one flag set, and Recast
    // leaves the flags at zero. Without this, no query would find a polygon.
    for (int i = 0; i < st.polys->npolys; ++i) st.polys->flags[i] = WALK_FLAG;

    dtNavMeshCreateParams p{};
    p.verts = st.polys->verts;
    p.vertCount = st.polys->nverts;
    p.polys = st.polys->polys;
    p.polyAreas = st.polys->areas;
    p.polyFlags = st.polys->flags;
    p.polyCount = st.polys->npolys;
    p.nvp = st.polys->nvp;
    p.detailMeshes = st.detail->meshes;
    p.detailVerts = st.detail->verts;
    p.detailVertsCount = st.detail->nverts;
    p.detailTris = st.detail->tris;
    p.detailTriCount = st.detail->ntris;
    // Detour takes these in metres, so they come from the settings and not from the cell counts in
    // cfg.
    p.walkableHeight = s.agentHeight;
    p.walkableRadius = s.agentRadius;
    p.walkableClimb = s.maxClimb;
    // The polygon vertices are stored as whole cells from this corner, so the bounds and cell
    // sizes must be those the polygons were made with.
    rcVcopy(p.bmin, st.polys->bmin);
    rcVcopy(p.bmax, st.polys->bmax);
    p.cs = cfg.cs;
    p.ch = cfg.ch;
    p.buildBvTree = true;
    unsigned char* data = nullptr;
    int dataSize = 0;
    if (!dtCreateNavMeshData(&p, &data, &dataSize)) {
        error = "the navigation data could not be made (too many vertices for one tile?)";
        return nullptr;
    }
    std::shared_ptr<NavigationMesh> mesh(new NavigationMesh());
    mesh->mSettings = s;
    mesh->mPolygons = st.polys->npolys;
    mesh->mMesh = dtAllocNavMesh();
    // With DT_TILE_FREE_DATA the mesh owns the buffer once the tile is in and frees it with
    // itself, so it must not be freed here after a successful init.
    if (!mesh->mMesh || dtStatusFailed(mesh->mMesh->init(data, dataSize, DT_TILE_FREE_DATA))) {
        if (!mesh->mMesh) dtFree(data);
        error = "the navigation mesh could not be set up";
        return nullptr;
    }
    mesh->mQuery = dtAllocNavMeshQuery();
    if (!mesh->mQuery || dtStatusFailed(mesh->mQuery->init(mesh->mMesh, MAX_NODES))) {
        error = "the path query could not be set up";
        return nullptr;
    }
    return mesh;
}

// Searches a box reaching searchExtent to each side of the point; the default gives a box of 1 x 4
// x 1 m. `onMesh` is left unchanged when the result is false.
bool NavigationMesh::NearestPoint(Vector3 point, Vector3& onMesh) const {
    if (!FiniteVec(point)) return false;
    dtQueryFilter filter;
    const float ext[3] = {mSettings.searchExtent.x, mSettings.searchExtent.y, mSettings.searchExtent.z};
    const float c[3] = {point.x, point.y, point.z};
    dtPolyRef ref = 0;
    float nearest[3];
    // Finding nothing in the box is no error to Detour: the call succeeds with a zero reference,
    // so both are tested.
    if (dtStatusFailed(mQuery->findNearestPoly(c, ext, &filter, &ref, nearest)) || !ref) return false;
    onMesh = {nearest[0], nearest[1], nearest[2]};
    return true;
}

// Snaps both ends to the mesh, finds the chain of polygons between them, then pulls a straight
// line through that chain to get the corners. The start is tested first, so StartOffMesh is the
// answer when both ends are off. A point that is not finite counts as off the mesh.
NavigationMesh::PathResult NavigationMesh::FindCorners(Vector3 start, Vector3 end, std::vector<Vector3>& corners) const {
    corners.clear();
    dtQueryFilter filter;
    const float ext[3] = {mSettings.searchExtent.x, mSettings.searchExtent.y, mSettings.searchExtent.z};
    float sp[3] = {start.x, start.y, start.z}, ep[3] = {end.x, end.y, end.z};
    float ns[3], ne[3];
    dtPolyRef startRef = 0, endRef = 0;
    if (!FiniteVec(start) || dtStatusFailed(mQuery->findNearestPoly(sp, ext, &filter, &startRef, ns)) || !startRef)
        return PathResult::StartOffMesh;
    if (!FiniteVec(end) || dtStatusFailed(mQuery->findNearestPoly(ep, ext, &filter, &endRef, ne)) || !endRef)
        return PathResult::EndOffMesh;
    dtPolyRef path[MAX_POLYS_IN_PATH];
    int count = 0;
    mQuery->findPath(startRef, endRef, ns, ne, &filter, path, &count, MAX_POLYS_IN_PATH);
    if (count == 0) return PathResult::EndOffMesh;
    float target[3];
    rcVcopy(target, ne);
    // The last polygon also differs from the end's when the search runs out of nodes or the chain
    // is longer than the array, so a Found path may stop short of the end.
    if (path[count - 1] != endRef) {
        // Another island: walk to the reachable point nearest the end.
        mQuery->closestPointOnPoly(path[count - 1], ne, target, nullptr);
    }
    float straight[MAX_POLYS_IN_PATH * 3];
    int n = 0;
    mQuery->findStraightPath(ns, target, path, count, straight, nullptr, nullptr, &n, MAX_POLYS_IN_PATH);
    for (int i = 0; i < n; ++i) corners.push_back({straight[i * 3], straight[i * 3 + 1], straight[i * 3 + 2]});
    return PathResult::Found;
}

}  // namespace zelto
