#pragma once

#include "engine/math/vec3.h"
#include "engine/nav/nav_geometry.h"

#include <cstdint>
#include <memory>
#include <vector>

class dtNavMesh;
class dtNavMeshQuery;
class dtQueryFilter;

namespace engine {

// What the walking agents are like, in world units and degrees, and how fine the mesh is.
// Settings outside the limits, and geometry that would need more than kMaxCells voxels, are
// refused with an error: they would overflow the voxel counts or take the machine's memory.
struct NavBuildSettings {
    static constexpr float kMaxAgentSize = 100.0f;
    static constexpr float kMinCellSize = 0.01f;
    static constexpr float kMaxCellSize = 100.0f;
    static constexpr int kMaxTileSize = 1024;
    // An agent at most this many voxels in radius.
    static constexpr int kMaxAgentCells = 255;
    // Voxels over the whole walkable geometry, every tile counted.
    static constexpr double kMaxCells = 64.0 * 1024 * 1024;

    // How far an agent keeps from walls and obstacles. [Limit: > 0, <= kMaxAgentSize]
    float agentRadius = 0.5f;
    // Headroom an agent needs. [Limit: > 0, <= kMaxAgentSize]
    float agentHeight = 2.0f;
    // Highest step an agent walks up or down. [Limit: 0..kMaxAgentSize]
    float agentClimb = 0.4f;
    // Steepest slope it walks, degrees. [Limit: 0..90]
    float agentSlope = 45.0f;
    // Edge of a voxel; 0 picks half the agent radius. [Limit: 0, or kMinCellSize..kMaxCellSize,
    // and at most kMaxAgentCells voxels to the agent's radius]
    float cellSize = 0.0f;
    // Voxels along each side of a tile. [Limit: 16..kMaxTileSize]
    int tileSize = 64;
};

enum class NavPathStatus {
    // No polygon near one of the ends.
    Invalid,
    // The path ends at the reachable point nearest to the goal.
    Partial,
    Complete,
};

// A navigation mesh with its queries. Built from world triangles by Recast, in tiles, and
// searched with Detour. Positions are the engine's own: Recast and Detour work on any frame
// whose up axis is +y, so nothing is converted at this edge.
class NavMesh {
public:
    // Builds the mesh. Throws engine::Error when a step of the build fails (bad settings, a
    // tile too big for the polygon limits); geometry with nothing walkable gives an empty mesh.
    [[nodiscard]] static std::unique_ptr<NavMesh> Build(const NavGeometry& geometry, const NavBuildSettings& settings);

    ~NavMesh();
    // A mesh of the same tiles, made without building again.
    [[nodiscard]] std::unique_ptr<NavMesh> Clone() const;
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    [[nodiscard]] const NavBuildSettings& settings() const { return _settings; }
    [[nodiscard]] int polygonCount() const { return _polygons; }
    [[nodiscard]] int tileCount() const { return _tiles; }
    // How far from a point the mesh is searched for it: across and up/down.
    [[nodiscard]] Vec3 searchExtents() const { return _extents; }

    // The corners of the shortest way from `from` to `to` (both ends included, on the mesh),
    // replacing the contents of `corners`.
    NavPathStatus CalculatePath(Vec3 from, Vec3 to, std::vector<Vec3>& corners) const;
    // The mesh lies under or over the point within the agent's height.
    [[nodiscard]] bool IsOnMesh(Vec3 point) const;
    // The point of the mesh nearest to `point` within the search extents; false when none.
    bool Nearest(Vec3 point, Vec3& onMesh) const;
    // The same with the polygon it lies on (0 when none).
    bool Nearest(Vec3 point, Vec3& onMesh, uint32_t& polygon, bool* overPolygon = nullptr) const;

    [[nodiscard]] dtNavMesh* detour() const { return _mesh; }
    [[nodiscard]] const dtQueryFilter& filter() const { return *_filter; }

    // Every polygon carries this flag: Detour's default filter passes only flagged polygons.
    static constexpr unsigned short kWalkFlag = 1;

private:
    NavMesh() = default;
    // Makes the empty Detour mesh and query for `_params`.
    void Init();

    NavBuildSettings _settings;
    // Detour's tile grid, and a copy of every tile's data for clones.
    float _origin[3] = {0, 0, 0};
    float _tileWorld = 0;
    int _maxTiles = 0;
    int _maxPolys = 0;
    std::vector<std::vector<unsigned char>> _tileData;
    dtNavMesh* _mesh = nullptr;
    dtNavMeshQuery* _query = nullptr;
    std::unique_ptr<dtQueryFilter> _filter;
    int _polygons = 0;
    int _tiles = 0;
    Vec3 _extents;
    // Room for one path search, kept so queries do not allocate.
    mutable std::vector<uint32_t> _pathPolys;
    mutable std::vector<float> _straight;
};

}  // namespace engine
