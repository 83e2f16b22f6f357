/*
 * Turns triangle geometry into a tiled Recast/Detour navigation mesh and answers nearest-point and
 * path questions on it. Build checks the settings, sizes a tile grid, sorts triangles into tiles
 * and runs each non-empty tile through Recast's voxel stages before handing the result to Detour.
 * It also keeps a plain byte copy of every tile, which Clone replays into a fresh mesh without
 * voxelising again. Both go through Init, which needs the settings, origin and tile limits filled
 * in beforehand. Queries snap their points to the mesh with Nearest first; build failures are
 * thrown as Error, while failed queries are reported in the return value.
 */
#include "engine/nav/nav_mesh.h"

#include "engine/core/error.h"

#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/DetourNavMeshQuery.h>
#include <recastnavigation/Recast.h>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace engine {
namespace {

// Detour accepts at most six vertices per polygon, so a larger value would make creating the tile
// data fail.
constexpr int kMaxVertsPerPoly = 6;
// Longest polygon corridor a path query can return. A route needing more is cut off before its
// goal, and CalculatePath then reports it as partial.
constexpr int kPathPolys = 512;
// Search nodes available to one query; when they run out, Detour returns the best route found so
// far instead of a full one.
constexpr int kQueryNodes = 4096;

// Recast's working data, freed whichever way a tile's build ends.
struct TileWork {
    rcHeightfield* solid = nullptr;
    rcCompactHeightfield* compact = nullptr;
    rcContourSet* contours = nullptr;
    rcPolyMesh* polys = nullptr;
    rcPolyMeshDetail* detail = nullptr;
    // Recast's free functions accept null, so a tile left early, by an exception or by a continue,
    // releases just the stages it reached.
    ~TileWork() {
        rcFreeHeightField(solid);
        rcFreeCompactHeightfield(compact);
        rcFreeContourSet(contours);
        rcFreePolyMesh(polys);
        rcFreePolyMeshDetail(detail);
    }
};

[[noreturn]] void Fail(const char* step, int tx, int tz) {
    throw Error(fmt::format("navigation mesh: {} failed in tile ({}, {})", step, tx, tz));
}

// Smallest power of two not below v: 28 gives 32, 32 stays 32, and 0 or 1 gives 1. v must not
// exceed 2^30, or the shift overflows.
int NextPow2(int v) {
    int p = 1;
    while (p < v) p <<= 1;
    return p;
}

// Rounds up: the smallest b with 2^b >= v, so 32 gives 5 and 33 gives 6.
int Log2(int v) {
    int b = 0;
    while ((1 << b) < v) ++b;
    return b;
}

// The triangles whose box meets each tile, so a tile rasterises only its own.
struct TileBins {
    int columns = 0;
    int rows = 0;
    // Row by row, at z * columns + x. One triangle may be listed in several tiles.
    std::vector<std::vector<int>> triangles;
};

// The tile a world coordinate falls in, clamped to the grid in floating point first: a coordinate
// far outside the grid (content may place a collider at 3e38) does not fit an int.
int TileIndex(float offset, float tileWorld, int count) {
    const float f = std::floor(offset / tileWorld);
    // The negated test also sends NaN to tile 0, before the cast could see it.
    if (!(f > 0)) return 0;
    // The far edge belongs to the last tile: with tiles of 10 m and 3 columns, an offset of 30
    // gives f = 3 and returns 2.
    if (f >= static_cast<float>(count - 1)) return count - 1;
    return static_cast<int>(f);
}

// Each triangle's box is widened by the border because a tile also voxelises a margin of its
// neighbours. With 10 m tiles and a 1 m border, a triangle spanning x 9.5 to 9.8 reaches 8.5 to
// 10.8 and lands in columns 0 and 1. Without this, tile 1 would miss a wall just across its edge.
TileBins BinTriangles(const NavGeometry& g, const float* origin, float tileWorld, float border, int columns, int rows) {
    TileBins bins;
    bins.columns = columns;
    bins.rows = rows;
    bins.triangles.resize(static_cast<size_t>(columns) * rows);
    const int n = g.triangleCount();
    for (int t = 0; t < n; ++t) {
        // Only x and z matter, since a tile covers the full height of the world.
        float minX = 1e30f, maxX = -1e30f, minZ = 1e30f, maxZ = -1e30f;
        for (int k = 0; k < 3; ++k) {
            const float* v = &g.vertices[3 * static_cast<size_t>(g.triangles[3 * t + k])];
            minX = std::min(minX, v[0]);
            maxX = std::max(maxX, v[0]);
            minZ = std::min(minZ, v[2]);
            maxZ = std::max(maxZ, v[2]);
        }
        const int x0 = TileIndex(minX - border - origin[0], tileWorld, columns);
        const int x1 = TileIndex(maxX + border - origin[0], tileWorld, columns);
        const int z0 = TileIndex(minZ - border - origin[2], tileWorld, rows);
        const int z1 = TileIndex(maxZ + border - origin[2], tileWorld, rows);
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x) bins.triangles[static_cast<size_t>(z) * columns + x].push_back(t);
    }
    return bins;
}

void CheckSettings(const NavBuildSettings& s) {
    using S = NavBuildSettings;
    // Must match the default cell size in Build, so that the radius limit is tested against the
    // cell really used: radius 0.5 with cell 0 gives 0.25, two cells per radius.
    const float cs = s.cellSize > 0 ? s.cellSize : s.agentRadius * 0.5f;
    // Written so that NaN fails every test. Beyond the limits the voxel counts below would
    // overflow an int or ask for more memory than the machine has.
    if (!(s.agentRadius > 0 && s.agentRadius <= S::kMaxAgentSize) || !(s.agentHeight > 0 && s.agentHeight <= S::kMaxAgentSize) ||
        !(s.agentClimb >= 0 && s.agentClimb <= S::kMaxAgentSize) || !(s.agentSlope >= 0 && s.agentSlope <= 90) ||
        !(s.cellSize == 0 || (s.cellSize >= S::kMinCellSize && s.cellSize <= S::kMaxCellSize)) || s.tileSize < 16 ||
        s.tileSize > S::kMaxTileSize || !(s.agentRadius / cs <= S::kMaxAgentCells))
        throw Error(fmt::format("navigation mesh: bad settings (radius {}, height {}, climb {}, slope {}, cell {}, tile {}): "
                                "agent sizes are 0..{} m, the cell 0 or {}..{} m and at most 1/{} of the radius, "
                                "the tile 16..{} cells",
                                s.agentRadius, s.agentHeight, s.agentClimb, s.agentSlope, s.cellSize, s.tileSize,
                                S::kMaxAgentSize, S::kMinCellSize, S::kMaxCellSize, S::kMaxAgentCells, S::kMaxTileSize));
}

}  // namespace

// The query goes first because it points into the mesh. Either may still be null if Init threw;
// the mesh frees the tile blocks it was given.
NavMesh::~NavMesh() {
    dtFreeNavMeshQuery(_query);
    dtFreeNavMesh(_mesh);
}

// Reads _settings, _origin, _tileWorld, _maxTiles and _maxPolys, so callers set them first. Tiles
// can be added only after it returns.
void NavMesh::Init() {
    _filter = std::make_unique<dtQueryFilter>();
    // Detour passes a polygon only if it shares a bit with the include flags, so one whose flags
    // are 0 is never entered.
    _filter->setIncludeFlags(kWalkFlag);
    _filter->setExcludeFlags(0);
    // Half sizes of the box Nearest searches. Radius 0.5 and height 2 give 2 by 4 by 2 m each way;
    // larger agents search further.
    _extents = {std::max(2.0f, _settings.agentRadius * 4), std::max(4.0f, _settings.agentHeight * 2),
                std::max(2.0f, _settings.agentRadius * 4)};
    _pathPolys.resize(kPathPolys);
    // Three floats per path corner.
    _straight.resize(kPathPolys * 3);
    dtNavMeshParams params{};
    for (int k = 0; k < 3; ++k) params.orig[k] = _origin[k];
    params.tileWidth = _tileWorld;
    params.tileHeight = _tileWorld;
    params.maxTiles = _maxTiles;
    params.maxPolys = _maxPolys;
    _mesh = dtAllocNavMesh();
    if (!_mesh || dtStatusFailed(_mesh->init(&params))) throw Error("navigation mesh: Detour could not make the mesh");
    _query = dtAllocNavMeshQuery();
    if (!_query || dtStatusFailed(_query->init(_mesh, kQueryNodes))) throw Error("navigation mesh: Detour could not make the query");
}

// The copy shares no memory with this mesh and has its own query and scratch buffers, so the two
// can be used and destroyed independently.
std::unique_ptr<NavMesh> NavMesh::Clone() const {
    std::unique_ptr<NavMesh> copy(new NavMesh());
    copy->_settings = _settings;
    for (int k = 0; k < 3; ++k) copy->_origin[k] = _origin[k];
    copy->_tileWorld = _tileWorld;
    copy->_maxTiles = _maxTiles;
    copy->_maxPolys = _maxPolys;
    copy->Init();
    for (const std::vector<unsigned char>& tile : _tileData) {
        // Allocated with Detour's own allocator because DT_TILE_FREE_DATA makes the mesh release
        // the block with dtFree.
        auto* data = static_cast<unsigned char*>(dtAlloc(static_cast<int>(tile.size()), DT_ALLOC_PERM));
        if (!data) throw Error("navigation mesh: out of memory copying a tile");
        std::copy(tile.begin(), tile.end(), data);
        if (dtStatusFailed(copy->_mesh->addTile(data, static_cast<int>(tile.size()), DT_TILE_FREE_DATA, 0, nullptr))) {
            // A refused tile is not taken over by the mesh, so the block is still ours to free.
            dtFree(data);
            throw Error("navigation mesh: Detour refused a copied tile");
        }
    }
    copy->_tileData = _tileData;
    copy->_polygons = _polygons;
    copy->_tiles = _tiles;
    return copy;
}

// Returns a usable mesh even for empty geometry; it has no tiles, so every Nearest on it fails. An
// exception at any step discards the whole mesh.
std::unique_ptr<NavMesh> NavMesh::Build(const NavGeometry& g, const NavBuildSettings& s) {
    CheckSettings(s);
    std::unique_ptr<NavMesh> nav(new NavMesh());
    nav->_settings = s;

    const float cs = s.cellSize > 0 ? s.cellSize : s.agentRadius * 0.5f;
    // Voxel height: half a cell, or half the climb if that is smaller, but at least 0.05 m. Cell
    // 0.25 with climb 0.4 gives 0.125; with climb 0.1 it gives 0.05. A zero climb falls back to
    // half a cell.
    const float ch = std::max(0.05f, std::min(cs * 0.5f, s.agentClimb > 0 ? s.agentClimb * 0.5f : cs * 0.5f));
    // Height and radius round up and climb rounds down, so voxel rounding never lets the agent
    // through a gap too small or up a step too high. At cell 0.25 and voxel height 0.125, height 2
    // is 16, climb 0.4 is 3 and radius 0.5 is 2.
    const int walkHeight = static_cast<int>(std::ceil(s.agentHeight / ch));
    const int walkClimb = static_cast<int>(std::floor(s.agentClimb / ch));
    const int walkRadius = static_cast<int>(std::ceil(s.agentRadius / cs));
    // Extra cells around each tile: erosion reaches walkRadius cells inward from the outer edge,
    // and three more keep that edge's effects out of the tile proper.
    const int border = walkRadius + 3;
    const float tileWorld = static_cast<float>(s.tileSize) * cs;

    float bmin[3] = {0, 0, 0}, bmax[3] = {0, 0, 0};
    if (!g.empty()) rcCalcBounds(g.vertices.data(), g.vertexCount(), bmin, bmax);
    // Counted in double first: geometry far apart (or at float's end) must not overflow the
    // tile counts, nor ask for billions of voxels.
    const double wide = g.empty() ? 1 : std::max(1.0, std::ceil((double(bmax[0]) - bmin[0]) / tileWorld));
    // Flat geometry still gets one tile. With 16 m tiles, a span of 100 by 60 m makes 7 by 4
    // tiles.
    const double deep = g.empty() ? 1 : std::max(1.0, std::ceil((double(bmax[2]) - bmin[2]) / tileWorld));
    const double cells = wide * deep * double(s.tileSize) * s.tileSize;
    if (!(cells <= NavBuildSettings::kMaxCells))
        throw Error(fmt::format("navigation mesh: the walkable geometry spans {} by {} m, more than {} cells of {} m; "
                                "raise the cell size or keep the geometry closer together",
                                double(bmax[0]) - bmin[0], double(bmax[2]) - bmin[2], NavBuildSettings::kMaxCells, cs));
    // Cast only after the cell limit above has bounded both counts.
    const int columns = static_cast<int>(wide);
    const int rows = static_cast<int>(deep);

    // Detour packs tile, polygon and a salt of at least 10 bits into a 32-bit reference, which
    // leaves 22 bits to share. 28 tiles round up to 32, taking 5 bits and leaving 17, or 131072
    // polygons per tile. Tile bits stop at 14, so at most 16384 non-empty tiles fit; adding one
    // more fails.
    const int tileBits = std::min(Log2(NextPow2(columns * rows)), 14);
    const int polyBits = 22 - tileBits;
    for (int k = 0; k < 3; ++k) nav->_origin[k] = bmin[k];
    nav->_tileWorld = tileWorld;
    nav->_maxTiles = 1 << tileBits;
    nav->_maxPolys = 1 << polyBits;
    nav->Init();
    if (g.empty()) return nav;

    // Which triangles may be walked: by slope, unless they only block.
    const int triangleCount = g.triangleCount();
    // Starts as unwalkable; the marking call below changes only triangles whose slope is gentle
    // enough. Unwalkable ones are still rasterised, so they take up room.
    std::vector<unsigned char> areas(static_cast<size_t>(triangleCount), 0);
    // False turns off Recast's logging and timers.
    rcContext ctx(false);
    rcMarkWalkableTriangles(&ctx, s.agentSlope, g.vertices.data(), g.vertexCount(), g.triangles.data(), triangleCount,
                            areas.data());
    for (int t = 0; t < triangleCount; ++t)
        if (g.blocking[t]) areas[t] = RC_NULL_AREA;

    const TileBins bins = BinTriangles(g, bmin, tileWorld, static_cast<float>(border) * cs, columns, rows);
    std::vector<int> tileTris;
    std::vector<unsigned char> tileAreas;
    for (int tz = 0; tz < rows; ++tz) {
        for (int tx = 0; tx < columns; ++tx) {
            const std::vector<int>& mine = bins.triangles[static_cast<size_t>(tz) * columns + tx];
            if (mine.empty()) continue;
            rcConfig cfg{};
            cfg.cs = cs;
            cfg.ch = ch;
            cfg.walkableSlopeAngle = s.agentSlope;
            cfg.walkableHeight = walkHeight;
            cfg.walkableClimb = walkClimb;
            cfg.walkableRadius = walkRadius;
            // These limits are in cells, not metres: 12 m becomes 48 cells at cell 0.25. The
            // region areas count cells too, so a 64-cell minimum is 4 square metres there and
            // changes with the cell size.
            cfg.maxEdgeLen = static_cast<int>(12.0f / cs);
            cfg.maxSimplificationError = 1.3f;
            cfg.minRegionArea = 8 * 8;
            cfg.mergeRegionArea = 20 * 20;
            cfg.maxVertsPerPoly = kMaxVertsPerPoly;
            cfg.tileSize = s.tileSize;
            cfg.borderSize = border;
            // The border is on both sides: 64 cells with a border of 5 makes 74.
            cfg.width = s.tileSize + border * 2;
            cfg.height = s.tileSize + border * 2;
            cfg.detailSampleDist = cs * 6;
            cfg.detailSampleMaxError = ch;
            // The box grows by the border to match the width and height above. For tx = 1, origin
            // 0, 16 m tiles and a 1.25 m border it runs from 14.75 to 33.25, which is 74 cells of
            // 0.25.
            cfg.bmin[0] = bmin[0] + static_cast<float>(tx) * tileWorld - static_cast<float>(border) * cs;
            cfg.bmin[1] = bmin[1];
            cfg.bmin[2] = bmin[2] + static_cast<float>(tz) * tileWorld - static_cast<float>(border) * cs;
            cfg.bmax[0] = bmin[0] + static_cast<float>(tx + 1) * tileWorld + static_cast<float>(border) * cs;
            cfg.bmax[1] = bmax[1];
            cfg.bmax[2] = bmin[2] + static_cast<float>(tz + 1) * tileWorld + static_cast<float>(border) * cs;

            tileTris.clear();
            tileAreas.clear();
            for (int t : mine) {
                // Only indices are copied; they still refer to the full vertex array. tileAreas
                // must stay in the same order as tileTris, one entry per triangle.
                tileTris.insert(tileTris.end(), &g.triangles[3 * static_cast<size_t>(t)], &g.triangles[3 * static_cast<size_t>(t)] + 3);
                tileAreas.push_back(areas[t]);
            }

            TileWork w;
            w.solid = rcAllocHeightfield();
            if (!w.solid || !rcCreateHeightfield(&ctx, *w.solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
                Fail("the height field", tx, tz);
            if (!rcRasterizeTriangles(&ctx, g.vertices.data(), g.vertexCount(), tileTris.data(), tileAreas.data(),
                                      static_cast<int>(tileAreas.size()), *w.solid, cfg.walkableClimb))
                Fail("rasterising", tx, tz);
            // This filter can make spans walkable, such as a kerb within climbing height, while
            // the next two only take walkable ones away. Run later, it could restore spans that
            // were never tested for ledges or headroom.
            rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *w.solid);
            rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *w.solid);
            rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *w.solid);

            w.compact = rcAllocCompactHeightfield();
            if (!w.compact || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *w.solid, *w.compact))
                Fail("the compact height field", tx, tz);
            // Pulls the walkable area back from walls and drops by the agent's radius, so paths
            // can treat the agent as a point. It must come before the distance field and regions,
            // which are built from what remains.
            if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *w.compact)) Fail("eroding", tx, tz);
            if (!rcBuildDistanceField(&ctx, *w.compact)) Fail("the distance field", tx, tz);
            // Cells in the border get no ordinary region, so the contours stop at the tile's true
            // edge and can meet the neighbour's.
            if (!rcBuildRegions(&ctx, *w.compact, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea))
                Fail("the regions", tx, tz);
            w.contours = rcAllocContourSet();
            if (!w.contours ||
                !rcBuildContours(&ctx, *w.compact, cfg.maxSimplificationError, cfg.maxEdgeLen, *w.contours))
                Fail("the contours", tx, tz);
            // Nothing walkable here, such as a tile holding only steep or blocking triangles; it
            // takes no slot in the mesh.
            if (w.contours->nconts == 0) continue;
            w.polys = rcAllocPolyMesh();
            if (!w.polys || !rcBuildPolyMesh(&ctx, *w.contours, cfg.maxVertsPerPoly, *w.polys)) Fail("the polygons", tx, tz);
            // Adds height samples over the polygons, so nearest points follow the ground rather
            // than the flat polygon.
            w.detail = rcAllocPolyMeshDetail();
            if (!w.detail ||
                !rcBuildPolyMeshDetail(&ctx, *w.polys, *w.compact, cfg.detailSampleDist, cfg.detailSampleMaxError, *w.detail))
                Fail("the detail mesh", tx, tz);
            if (w.polys->npolys == 0) continue;
            // Detour indexes a tile's vertices with 16 bits, and a polygon number above _maxPolys
            // would not fit its share of the reference.
            if (w.polys->nverts >= 0xffff || w.polys->npolys > nav->_maxPolys)
                throw Error(fmt::format("navigation mesh: tile ({}, {}) has {} polygons and {} vertices, more than a tile holds; "
                                        "use a smaller tile size", tx, tz, w.polys->npolys, w.polys->nverts));
            // Recast leaves the flags at zero, and the filter set in Init would then reject every
            // polygon.
            for (int i = 0; i < w.polys->npolys; ++i)
                w.polys->flags[i] = w.polys->areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;

            // Only borrows the arrays in w; dtCreateNavMeshData packs them into one new block, so
            // w must live until then.
            dtNavMeshCreateParams p{};
            p.verts = w.polys->verts;
            p.vertCount = w.polys->nverts;
            p.polys = w.polys->polys;
            p.polyAreas = w.polys->areas;
            p.polyFlags = w.polys->flags;
            p.polyCount = w.polys->npolys;
            p.nvp = w.polys->nvp;
            p.detailMeshes = w.detail->meshes;
            p.detailVerts = w.detail->verts;
            p.detailVertsCount = w.detail->nverts;
            p.detailTris = w.detail->tris;
            p.detailTriCount = w.detail->ntris;
            // In metres, unlike the voxel counts in cfg.
            p.walkableHeight = s.agentHeight;
            p.walkableRadius = s.agentRadius;
            p.walkableClimb = s.agentClimb;
            p.tileX = tx;
            // Detour's second tile axis is the world's z.
            p.tileY = tz;
            p.tileLayer = 0;
            // The polygon mesh's own bounds, which no longer include the border; those in cfg
            // would shift the tile by the border's width.
            rcVcopy(p.bmin, w.polys->bmin);
            rcVcopy(p.bmax, w.polys->bmax);
            p.cs = cfg.cs;
            p.ch = cfg.ch;
            p.buildBvTree = true;
            unsigned char* data = nullptr;
            int size = 0;
            if (!dtCreateNavMeshData(&p, &data, &size)) Fail("Detour's tile data", tx, tz);
            // Copied before addTile, which takes over the block and writes links into it; Clone
            // needs the untouched bytes.
            nav->_tileData.emplace_back(data, data + size);
            if (dtStatusFailed(nav->_mesh->addTile(data, size, DT_TILE_FREE_DATA, 0, nullptr))) {
                dtFree(data);
                Fail("adding the tile", tx, tz);
            }
            nav->_polygons += w.polys->npolys;
            ++nav->_tiles;
        }
    }
    return nav;
}

// On failure polygon is 0 and neither onMesh nor overPolygon is written. overPolygon tells whether
// the point lies within the polygon seen from above, whatever its height.
bool NavMesh::Nearest(Vec3 point, Vec3& onMesh, uint32_t& polygon, bool* overPolygon) const {
    polygon = 0;
    if (_tiles == 0) return false;
    const float center[3] = {point.x, point.y, point.z};
    const float extents[3] = {_extents.x, _extents.y, _extents.z};
    float nearest[3];
    dtPolyRef ref = 0;
    bool over = false;
    // Detour reports success with a zero reference when the search box holds no polygon, so both
    // are checked.
    if (dtStatusFailed(_query->findNearestPoly(center, extents, _filter.get(), &ref, nearest, &over)) || ref == 0)
        return false;
    polygon = ref;
    onMesh = {nearest[0], nearest[1], nearest[2]};
    if (overPolygon) *overPolygon = over;
    return true;
}

bool NavMesh::Nearest(Vec3 point, Vec3& onMesh) const {
    uint32_t polygon = 0;
    return Nearest(point, onMesh, polygon);
}

// The point must be above or below a polygon, not just near one, and within one agent height of
// its surface. For height 2, a point 1.5 m up counts and one 3 m up does not, though Nearest still
// finds the mesh.
bool NavMesh::IsOnMesh(Vec3 point) const {
    Vec3 nearest;
    uint32_t polygon = 0;
    bool over = false;
    if (!Nearest(point, nearest, polygon, &over) || !over) return false;
    return std::fabs(nearest.y - point.y) <= _settings.agentHeight;
}

// Both ends are snapped to the mesh first, so the corners start and end on it rather than at the
// points given. corners is emptied at once and stays empty when the result is Invalid. Though
// const, it writes the shared query and scratch buffers, so calls on one mesh must not overlap.
NavPathStatus NavMesh::CalculatePath(Vec3 from, Vec3 to, std::vector<Vec3>& corners) const {
    corners.clear();
    Vec3 start, end;
    uint32_t startRef = 0, endRef = 0;
    if (!Nearest(from, start, startRef) || !Nearest(to, end, endRef)) return NavPathStatus::Invalid;
    const float s[3] = {start.x, start.y, start.z};
    const float e[3] = {end.x, end.y, end.z};
    int count = 0;
    // Finds the chain of polygons only; findStraightPath then pulls a line taut through it to get
    // the corners.
    const dtStatus found = _query->findPath(startRef, endRef, s, e, _filter.get(), _pathPolys.data(), &count, kPathPolys);
    if (dtStatusFailed(found) || count == 0) return NavPathStatus::Invalid;
    // A partial path ends at the polygon nearest to the goal: aim at the nearest point on it.
    float goal[3] = {e[0], e[1], e[2]};
    const bool partial = _pathPolys[count - 1] != endRef || dtStatusDetail(found, DT_PARTIAL_RESULT);
    // Without this the straight path would aim at a goal outside the last polygon reached.
    if (_pathPolys[count - 1] != endRef) _query->closestPointOnPoly(_pathPolys[count - 1], e, goal, nullptr);
    int cornerCount = 0;
    if (dtStatusFailed(_query->findStraightPath(s, goal, _pathPolys.data(), count, _straight.data(), nullptr, nullptr,
                                                &cornerCount, kPathPolys)))
        return NavPathStatus::Invalid;
    corners.reserve(static_cast<size_t>(cornerCount));
    for (int i = 0; i < cornerCount; ++i) corners.push_back({_straight[3 * i], _straight[3 * i + 1], _straight[3 * i + 2]});
    // Partial still delivers usable corners, leading as near to the goal as the search got.
    return partial ? NavPathStatus::Partial : NavPathStatus::Complete;
}

}  // namespace engine
