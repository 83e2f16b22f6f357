/*
 * Builds triangle meshes for basic solids, ground grids and seeded props, entirely on the CPU. A
 * builder that takes counts first brings them into range, then appends vertices and indices to a
 * local MeshData through shared helpers: flat faces, rings swept about the y axis, discs, a height
 * grid or a displaced ball. The appending helpers number their triangles from the vertices already
 * present, so several parts can go into one mesh in turn. Bounds are computed last, once the
 * positions are final. Rock and Bush draw their variation from a hashed sequence, so the order of
 * the draws is part of the shape.
 */
#include "engine/render/mesh_data.h"

#include "engine/core/log.h"
#include "engine/math/bit_mix.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979f;

// A vector of zero length comes back as straight up, so a degenerate face still gets a unit normal
// instead of a division by zero.
Float3 Normalized(Float3 v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (length <= 0.0f) return {0.0f, 1.0f, 0.0f};
    return {v.x / length, v.y / length, v.z / length};
}

// A count outside the limits is moved to the nearest one and logged, so building goes on: 2
// cylinder segments become 3. Callers must carry on with the returned value, because the loops and
// array sizes after it depend on the limits.
int InRange(int value, int minimum, int maximum, const char* what) {
    if (value < minimum) {
        Log::Warning("mesh {} {} is below {}; using {}", what, value, minimum, minimum);
        return minimum;
    }
    if (value > maximum) {
        Log::Warning("mesh {} {} is above {}; using {}", what, value, maximum, maximum);
        return maximum;
    }
    return value;
}

// The index the next added vertex will get. A part must read it before adding its vertices, since
// its triangles are offsets from this number.
std::uint32_t NextIndex(const MeshData& mesh) {
    return static_cast<std::uint32_t>(mesh.positions.size());
}

// The three arrays run in parallel, entry i of each describing vertex i. Adding to them together
// keeps their lengths equal, which NextIndex relies on because it counts positions alone.
void AddVertex(MeshData& mesh, Float3 position, Float3 normal, Float2 uv) {
    mesh.positions.push_back(position);
    mesh.normals.push_back(normal);
    mesh.uvs.push_back(uv);
}

void AddTriangle(MeshData& mesh, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    mesh.indices.insert(mesh.indices.end(), {a, b, c});
}

// One box face: centre, then the half-extents pointing right and up as seen by someone
// looking at the face from outside (so the texture reads upright).
void AddFace(MeshData& mesh, Float3 c, Float3 right, Float3 up, Float3 normal) {
    const Float3 r = right, u = up;
    // The face gets four vertices of its own rather than sharing corners with its neighbours, so
    // each corner can carry this face's normal and the edges stay sharp.
    const std::uint32_t base = NextIndex(mesh);
    AddVertex(mesh, {c.x - r.x - u.x, c.y - r.y - u.y, c.z - r.z - u.z}, normal, {0, 1});
    AddVertex(mesh, {c.x + r.x - u.x, c.y + r.y - u.y, c.z + r.z - u.z}, normal, {1, 1});
    AddVertex(mesh, {c.x + r.x + u.x, c.y + r.y + u.y, c.z + r.z + u.z}, normal, {1, 0});
    AddVertex(mesh, {c.x - r.x + u.x, c.y - r.y + u.y, c.z - r.z + u.z}, normal, {0, 0});
    // Left-handed: cross(right, up) points into the face, so the triangles go the other way.
    AddTriangle(mesh, base, base + 2, base + 1);
    AddTriangle(mesh, base, base + 3, base + 2);
}

// A flat face through four corners in order around it, turned to face away from `inside`.
void AddQuad(MeshData& mesh, Float3 a, Float3 b, Float3 c, Float3 d, Float3 inside) {
    const Float3 ab{b.x - a.x, b.y - a.y, b.z - a.z}, ac{c.x - a.x, c.y - a.y, c.z - a.z};
    // The normal comes from a, b and c alone, so d must lie in the same plane. The sides of a hull
    // meet this because their top and bottom edges are parallel.
    Float3 n = Normalized({ab.y * ac.z - ab.z * ac.y, ab.z * ac.x - ab.x * ac.z, ab.x * ac.y - ab.y * ac.x});
    const Float3 centre{(a.x + b.x + c.x + d.x) / 4, (a.y + b.y + c.y + d.y) / 4, (a.z + b.z + c.z + d.z) / 4};
    // The sign tells whether the normal points away from `inside`. With the face's centre at (0,
    // 1, 0), `inside` at the origin and n = (0, -1, 0) the sum is -1, so the face is turned.
    if (n.x * (centre.x - inside.x) + n.y * (centre.y - inside.y) + n.z * (centre.z - inside.z) < 0) {
        // Swapping b and d walks the corners as a, d, c, b, which reverses both triangles below.
        // The normal has to be negated with it, or lighting and winding would disagree.
        std::swap(b, d);
        n = {-n.x, -n.y, -n.z};
    }
    const std::uint32_t base = NextIndex(mesh);
    AddVertex(mesh, a, n, {0, 1});
    AddVertex(mesh, b, n, {1, 1});
    AddVertex(mesh, c, n, {1, 0});
    AddVertex(mesh, d, n, {0, 0});
    AddTriangle(mesh, base, base + 1, base + 2);
    AddTriangle(mesh, base, base + 2, base + 3);
}

// One ring of a surface of revolution around y: its radius and height, and the outward
// normal split into its radial and vertical parts. A ring of radius 0 is a pole.
struct Ring {
    float radius;
    float y;
    // Only the ratio of the two normal parts matters, as AddLathe normalises the result.
    float normalRadial;
    float normalY;
};

// Sweeps rings (ordered from top to bottom) around the y axis. Poles get one vertex per
// segment so that every triangle has area and its own texture coordinate.
void AddLathe(MeshData& mesh, const std::vector<Ring>& rings, int segments) {
    const std::uint32_t base = NextIndex(mesh);
    // One column more than there are segments: the last lies where the first does but has u = 1
    // instead of 0. With a shared column the last segment would run its texture backwards across
    // the whole image.
    const std::uint32_t columns = static_cast<std::uint32_t>(segments) + 1;
    for (std::size_t r = 0; r < rings.size(); ++r) {
        const Ring& ring = rings[r];
        // The test is exact, so a profile has to give its poles a radius of precisely 0; a tiny
        // remainder from sin() would make them ordinary rings.
        const bool pole = ring.radius == 0.0f;
        // v follows the ring's number, not its height, so unevenly spaced rings stretch the
        // texture. A single ring would divide by zero, hence the guard.
        const float v = rings.size() > 1 ? static_cast<float>(r) / (rings.size() - 1) : 0.0f;
        for (std::uint32_t i = 0; i < columns; ++i) {
            // A pole's normal is taken half-way across its segment, where its triangle sits.
            const float u = (static_cast<float>(i) + (pole ? 0.5f : 0.0f)) / segments;
            const float angle = u * 2.0f * kPi;
            const float cs = std::cos(angle), sn = std::sin(angle);
            AddVertex(mesh, {ring.radius * cs, ring.y, ring.radius * sn},
                      Normalized({ring.normalRadial * cs, ring.normalY, ring.normalRadial * sn}),
                      {u, v});
        }
    }
    // Written as r + 1 < size rather than r < size - 1, because the unsigned subtraction would
    // wrap round for an empty profile.
    for (std::uint32_t r = 0; r + 1 < rings.size(); ++r) {
        const bool topPole = rings[r].radius == 0.0f;
        const bool bottomPole = rings[r + 1].radius == 0.0f;
        for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(segments); ++i) {
            const std::uint32_t a = base + r * columns + i, b = a + 1;
            const std::uint32_t c = a + columns, d = c + 1;
            // Each cell between two rings is split into two triangles. At a pole one side of the
            // cell shrinks to a point, so the triangle resting on that side is left out. A sphere
            // of 24 segments and 16 rings thus has 2 * 24 * 16 - 2 * 24 = 720 triangles.
            if (!topPole) AddTriangle(mesh, a, b, c);
            if (!bottomPole) AddTriangle(mesh, b, d, c);
        }
    }
}

// Flat cap at height y facing up (+y) or down.
void AddDisc(MeshData& mesh, float radius, float y, bool facingUp, int segments) {
    const Float3 normal{0.0f, facingUp ? 1.0f : -1.0f, 0.0f};
    const std::uint32_t centre = NextIndex(mesh);
    AddVertex(mesh, {0.0f, y, 0.0f}, normal, {0.5f, 0.5f});
    // The rim is built again here instead of reusing the lathe's vertices, since a cap needs a
    // vertical normal where the side needs a sloping or radial one. The extra last point closes
    // the circle, so q below needs no wrap-around.
    for (int i = 0; i <= segments; ++i) {
        const float angle = static_cast<float>(i) / segments * 2.0f * kPi;
        const float cs = std::cos(angle), sn = std::sin(angle);
        AddVertex(mesh, {radius * cs, y, radius * sn}, normal, {0.5f + 0.5f * cs, 0.5f + 0.5f * sn});
    }
    for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(segments); ++i) {
        const std::uint32_t p = centre + 1 + i, q = p + 1;
        // The rim runs from +x toward +z. With p = (1, y, 0) and q = (0, y, 1), cross(q - centre,
        // p - centre) is (0, 1, 0), so centre, q, p faces up and the reverse order faces down.
        if (facingUp) {
            AddTriangle(mesh, centre, q, p);
        } else {
            AddTriangle(mesh, centre, p, q);
        }
    }
}

// Grid in the xz plane from (x0, z0), cells x cells, each vertex raised by height(x, z).
MeshData Grid(float x0, float z0, float sizeX, float sizeZ, int cells,
              const std::function<float(float, float)>& height) {
    MeshData mesh;
    const std::uint32_t columns = static_cast<std::uint32_t>(cells) + 1;
    const float stepX = sizeX / cells, stepZ = sizeZ / cells;
    mesh.positions.reserve(columns * columns);
    mesh.normals.reserve(columns * columns);
    mesh.uvs.reserve(columns * columns);
    for (std::uint32_t iz = 0; iz < columns; ++iz) {
        for (std::uint32_t ix = 0; ix < columns; ++ix) {
            const float x = x0 + ix * stepX, z = z0 + iz * stepZ;
            Float3 normal{0.0f, 1.0f, 0.0f};
            float y = 0.0f;
            // An empty function means a flat grid, which skips the five height calls made per
            // vertex otherwise.
            if (height) {
                y = height(x, z);
                // Slopes are central differences over one cell to either side, so `height` is also
                // called one step outside the grid and must give sensible values there. If it
                // rises by 1 per unit of x, slopeX is 1 and the normal leans to (-0.71, 0.71, 0).
                const float slopeX = (height(x + stepX, z) - height(x - stepX, z)) / (2 * stepX);
                const float slopeZ = (height(x, z + stepZ) - height(x, z - stepZ)) / (2 * stepZ);
                normal = Normalized({-slopeX, 1.0f, -slopeZ});
            }
            // v is turned over so that the far edge (+z) gets the first row of the image.
            AddVertex(mesh, {x, y, z}, normal,
                      {static_cast<float>(ix) / cells, 1.0f - static_cast<float>(iz) / cells});
        }
    }
    // Two triangles of three indices per cell. The cast comes first so that the product is worked
    // out in size_t.
    mesh.indices.reserve(static_cast<std::size_t>(cells) * cells * 6);
    for (std::uint32_t iz = 0; iz < static_cast<std::uint32_t>(cells); ++iz) {
        for (std::uint32_t ix = 0; ix < static_cast<std::uint32_t>(cells); ++ix) {
            const std::uint32_t p0 = iz * columns + ix;
            const std::uint32_t p1 = p0 + columns;  // one step along +z
            const std::uint32_t p2 = p1 + 1;
            const std::uint32_t p3 = p0 + 1;  // one step along +x
            AddTriangle(mesh, p0, p1, p2);
            AddTriangle(mesh, p0, p2, p3);
        }
    }
    mesh.ComputeBounds();
    return mesh;
}

}  // namespace

MeshData MeshData::Box(float sizeX, float sizeY, float sizeZ) {
    const float x = sizeX / 2, y = sizeY / 2, z = sizeZ / 2;
    MeshData mesh;
    // AddFace takes half-extents and a ready normal. The signs of `right` differ between opposite
    // faces because right is judged from outside each face; a wrong sign would turn the face
    // inward and mirror its texture.
    AddFace(mesh, {x, 0, 0}, {0, 0, z}, {0, y, 0}, {1, 0, 0});
    AddFace(mesh, {-x, 0, 0}, {0, 0, -z}, {0, y, 0}, {-1, 0, 0});
    AddFace(mesh, {0, y, 0}, {x, 0, 0}, {0, 0, z}, {0, 1, 0});
    AddFace(mesh, {0, -y, 0}, {-x, 0, 0}, {0, 0, z}, {0, -1, 0});
    AddFace(mesh, {0, 0, z}, {-x, 0, 0}, {0, y, 0}, {0, 0, 1});
    AddFace(mesh, {0, 0, -z}, {x, 0, 0}, {0, y, 0}, {0, 0, -1});
    mesh.ComputeBounds();
    return mesh;
}

MeshData MeshData::Hull(float sizeX, float sizeY, float sizeZ, HullFace top, HullFace bottom) {
    const float y = sizeY / 2, z = sizeZ / 2;
    // The four corners of a face at height h: back left, back right, front right, front left.
    const auto corners = [&](HullFace f, float h) {
        // These clamps are silent, unlike InRange. A width of at least 0.05 keeps a face from
        // shrinking to a line. For sizeX = 2 and width = 0.5 the corners lie at x = -0.5 and 0.5.
        const float x = sizeX * std::clamp(f.width, 0.05f, 1.0f) / 2;
        const float back = -z + sizeZ * std::clamp(f.backInset, 0.0f, 0.45f);
        const float front = z - sizeZ * std::clamp(f.frontInset, 0.0f, 0.45f);
        return std::array<Float3, 4>{Float3{-x, h, back}, Float3{x, h, back}, Float3{x, h, front}, Float3{-x, h, front}};
    };
    const std::array<Float3, 4> t = corners(top, y), b = corners(bottom, -y);
    // With both insets held to 0.45, the back edge stays behind z = 0 and the front edge ahead of
    // it at either height. The origin is therefore inside a hull of positive size, and AddQuad can
    // turn each face by it, whichever way round its corners are listed.
    const Float3 inside{0, 0, 0};
    MeshData mesh;
    AddQuad(mesh, t[0], t[3], t[2], t[1], inside);
    AddQuad(mesh, b[0], b[1], b[2], b[3], inside);
    AddQuad(mesh, b[0], t[0], t[1], b[1], inside);  // back
    AddQuad(mesh, b[3], b[2], t[2], t[3], inside);  // front
    AddQuad(mesh, b[0], b[3], t[3], t[0], inside);  // left
    AddQuad(mesh, b[1], t[1], t[2], b[2], inside);  // right
    mesh.ComputeBounds();
    return mesh;
}

MeshData MeshData::Plane(float size, int subdivisions) {
    const int cells = InRange(subdivisions, 1, kMaxSubdivisions, "plane subdivisions");
    return Grid(-size / 2, -size / 2, size, size, cells, {});
}

MeshData MeshData::Cylinder(float radius, float height, int segments) {
    segments = InRange(segments, 3, kMaxSegments, "cylinder segments");
    const float h = height / 2;
    MeshData mesh;
    // Two rings with purely radial normals make the side round to the light, while the discs add
    // the flat caps with their own vertices, keeping the rim a hard edge.
    AddLathe(mesh, {{radius, h, 1, 0}, {radius, -h, 1, 0}}, segments);
    AddDisc(mesh, radius, h, true, segments);
    AddDisc(mesh, radius, -h, false, segments);
    mesh.ComputeBounds();
    return mesh;
}

MeshData MeshData::Cone(float radius, float height, int segments) {
    segments = InRange(segments, 3, kMaxSegments, "cone segments");
    const float h = height / 2;
    MeshData mesh;
    // The side's normal is perpendicular to the slant line from the rim up to the tip.
    AddLathe(mesh, {{0, h, height, radius}, {radius, -h, height, radius}}, segments);
    AddDisc(mesh, radius, -h, false, segments);
    mesh.ComputeBounds();
    return mesh;
}

MeshData MeshData::Tuft(int blades, float height, float width, float spread) {
    blades = InRange(blades, 1, kMaxSegments, "tuft blades");
    MeshData mesh;
    constexpr float kGoldenAngle = 2.39996323f;
    for (int i = 0; i < blades; ++i) {
        // Turning by the golden angle, about 137.5 degrees, spreads the blades fairly evenly for
        // any count, and adding blades leaves the earlier ones where they were.
        const float angle = static_cast<float>(i) * kGoldenAngle;
        const Float3 out{std::cos(angle), 0.0f, std::sin(angle)};
        const Float3 side{-out.z, 0.0f, out.x};
        // Blades differ in height and lean by where they sit in the fan, not by chance.
        const float tall = height * (0.7f + 0.3f * std::fabs(std::sin(angle * 2.7f + 0.5f)));
        const float lean = spread * (0.6f + 0.4f * std::fabs(std::cos(angle * 1.9f)));
        const float root = spread * 0.12f;
        const Float3 a{out.x * root + side.x * width / 2, 0.0f, out.z * root + side.z * width / 2};
        const Float3 b{out.x * root - side.x * width / 2, 0.0f, out.z * root - side.z * width / 2};
        const Float3 tip{out.x * lean, tall, out.z * lean};
        const Float3 normal = Normalized({out.x * 0.35f, 1.0f, out.z * 0.35f});
        // The same three points go in twice with opposite winding, so the blade shows from both
        // sides. Both copies keep the upward normal, so neither side is lit as if it faced down.
        for (int face = 0; face < 2; ++face) {
            const std::uint32_t first = NextIndex(mesh);
            AddVertex(mesh, a, normal, {0, 0});
            AddVertex(mesh, b, normal, {1, 0});
            AddVertex(mesh, tip, normal, {0.5f, 1});
            if (face == 0) mesh.indices.insert(mesh.indices.end(), {first, first + 1, first + 2});
            else mesh.indices.insert(mesh.indices.end(), {first, first + 2, first + 1});
        }
    }
    mesh.ComputeBounds();
    return mesh;
}

MeshData MeshData::Sphere(float radius, int segments, int rings) {
    segments = InRange(segments, 3, kMaxSegments, "sphere segments");
    rings = InRange(rings, 2, kMaxRings, "sphere rings");
    std::vector<Ring> profile;
    profile.reserve(rings + 1);
    for (int r = 0; r <= rings; ++r) {
        const float polar = static_cast<float>(r) / rings * kPi;
        // sin() of the float value of pi isn't exactly 0, so the end rings are set by hand;
        // AddLathe would otherwise miss the poles.
        const float s = r == 0 || r == rings ? 0.0f : std::sin(polar);
        const float c = std::cos(polar);
        profile.push_back({radius * s, radius * c, s, c});
    }
    MeshData mesh;
    AddLathe(mesh, profile, segments);
    mesh.ComputeBounds();
    return mesh;
}

MeshData MeshData::Capsule(float radius, float height, int segments, int rings) {
    segments = InRange(segments, 3, kMaxSegments, "capsule segments");
    rings = InRange(rings, 2, kMaxRings, "capsule rings");
    // An odd count is at least one below the even limit kMaxRings, so this step can't pass it.
    if (rings % 2 != 0) ++rings;  // the equator must be a ring so the caps can be pulled apart
    // Half the length of the straight part. For radius 0.5 and height 2 it is 0.5, and the poles
    // land at y = 1 and -1. A height below 2 * radius gives 0, which leaves a plain sphere.
    const float halfMiddle = std::max(height / 2 - radius, 0.0f);
    std::vector<Ring> profile;
    profile.reserve(rings + 2);
    for (int r = 0; r <= rings; ++r) {
        const float polar = static_cast<float>(r) / rings * kPi;
        const float s = r == 0 || r == rings ? 0.0f : std::sin(polar);
        const float c = r * 2 == rings ? 0.0f : std::cos(polar);
        // The two equal radii at different heights form the straight side. With no straight part
        // the equator goes in once, since two rings in one place would give triangles without
        // area.
        if (r * 2 == rings && halfMiddle > 0.0f) {
            // The equator twice: the top cap's lower edge, then the bottom cap's upper edge.
            profile.push_back({radius, halfMiddle, 1, 0});
            profile.push_back({radius, -halfMiddle, 1, 0});
            continue;
        }
        const float shift = r * 2 < rings ? halfMiddle : -halfMiddle;
        profile.push_back({radius * s, radius * c + shift, s, c});
    }
    MeshData mesh;
    AddLathe(mesh, profile, segments);
    mesh.ComputeBounds();
    return mesh;
}

MeshData MeshData::TerrainPatch(float sizeX, float sizeZ, int resolution,
                                const std::function<float(float, float)>& height) {
    const int cells = InRange(resolution, 1, kMaxSubdivisions, "terrain resolution");
    // A missing function is replaced by a flat one, so a patch without heights still builds.
    if (!height) return Grid(0, 0, sizeX, sizeZ, cells, [](float, float) { return 0.0f; });
    return Grid(0, 0, sizeX, sizeZ, cells, height);
}

namespace {

// Seeded numbers in [0, 1) for the shapes of props: hashed, so one seed is always one shape.
class ShapeNumbers {
public:
    explicit ShapeNumbers(std::uint32_t seed) : _state(MixBits(seed ^ 0x2545f491u)) {}
    float Next() {
        _state = MixBits(_state + 0x6d2b79f5u);
        // The top 24 bits fit a float exactly, so the largest result is 16777215 / 16777216, still
        // below 1. Converting all 32 bits could round up to 1.
        return static_cast<float>(_state >> 8) / 16777216.0f;
    }
    Float3 Direction() {
        for (;;) {
            // Points are drawn in a cube and kept only inside the unit ball, which avoids crowding
            // toward the cube's corners; those very near the centre are dropped too, before
            // normalising. The number of draws per direction varies, but braces evaluate left to
            // right, so a seed repeats exactly.
            const Float3 d{Next() * 2 - 1, Next() * 2 - 1, Next() * 2 - 1};
            const float l2 = d.x * d.x + d.y * d.y + d.z * d.z;
            if (l2 > 0.01f && l2 <= 1.0f) return Normalized(d);
        }
    }

private:
    std::uint32_t _state;
};

float Dot(Float3 a, Float3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// A ball's points, ring by ring (the poles repeated along their ring), pushed out along their
// direction by `push(direction, ring, segment)`.
std::vector<Float3> Ball(int segments, int rings, const std::function<float(Float3, int, int)>& push) {
    std::vector<Float3> points;
    points.reserve(static_cast<std::size_t>((rings + 1) * (segments + 1)));
    for (int r = 0; r <= rings; ++r) {
        const float theta = kPi * static_cast<float>(r) / static_cast<float>(rings);
        for (int s = 0; s <= segments; ++s) {
            // The last column wraps to segment 0 for both the angle and `push`, so its points
            // match the first column exactly and the ball closes without a crack.
            const float phi = 2 * kPi * static_cast<float>(s % segments) / static_cast<float>(segments);
            const Float3 d{std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
            const float k = push(d, r, s % segments);
            points.push_back({d.x * k, d.y * k, d.z * k});
        }
    }
    return points;
}

// The triangles of a ball's grid of points, each on its own three vertices with its face's
// normal (or, with `smooth`, the normal it gives for the point), wound outward from `centre`.
void AddBallFaces(MeshData& mesh, const std::vector<Float3>& points, int segments, int rings, Float3 centre,
                  const std::function<Float3(Float3)>& smooth) {
    // Points are stored segments + 1 to a ring because of the repeated column. The jitter arrays
    // in Rock and Bush use `segments` to a ring instead, so the two index formulas aren't
    // interchangeable.
    const auto at = [&](int r, int s) { return points[static_cast<std::size_t>(r * (segments + 1) + s)]; };
    const auto add = [&](Float3 a, Float3 b, Float3 c) {
        const Float3 ab{b.x - a.x, b.y - a.y, b.z - a.z}, ac{c.x - a.x, c.y - a.y, c.z - a.z};
        Float3 n{ab.y * ac.z - ab.z * ac.y, ab.z * ac.x - ab.x * ac.z, ab.x * ac.y - ab.y * ac.x};
        // The length of n is twice the triangle's area, so this drops triangles below about
        // 0.0000005 square units, before a normal is taken from them.
        if (Dot(n, n) < 1e-12f) return;  // collapsed at a pole or by the flat cut
        const Float3 mid{(a.x + b.x + c.x) / 3 - centre.x, (a.y + b.y + c.y) / 3 - centre.y, (a.z + b.z + c.z) / 3 - centre.z};
        // Facing is judged against the ball's centre, which must therefore lie inside the shape
        // and off the plane of its faces.
        if (Dot(n, mid) < 0) {
            std::swap(b, c);
            n = {-n.x, -n.y, -n.z};
        }
        n = Normalized(n);
        const std::uint32_t base = NextIndex(mesh);
        // Texture coordinates are projected straight along z from the position, one image over two
        // units: x = -1 gives u = 0 and x = 1 gives u = 1. Points further out go beyond 0 to 1.
        // The loop runs after the swap, so the vertices are in outward order.
        for (const Float3& p : {a, b, c}) AddVertex(mesh, p, smooth ? smooth(p) : n, {0.5f + p.x * 0.5f, 0.5f - p.y * 0.5f});
        AddTriangle(mesh, base, base + 1, base + 2);
    };
    for (int r = 0; r < rings; ++r) {
        for (int s = 0; s < segments; ++s) {
            add(at(r, s), at(r + 1, s), at(r + 1, s + 1));
            add(at(r, s), at(r + 1, s + 1), at(r, s + 1));
        }
    }
}

}  // namespace

MeshData MeshData::Rock(float radius, int segments, int rings, float roughness, float flatten, std::uint32_t seed) {
    segments = InRange(segments, 3, kMaxSegments, "rock segments");
    rings = InRange(rings, 2, kMaxRings, "rock rings");
    ShapeNumbers numbers(seed);
    // The bumps are drawn before the jitter, so they depend on the seed alone: changing the
    // segment or ring count keeps a stone's broad form. Reordering the draws would change the
    // stone a seed gives.
    Float3 bumps[6];
    float weights[6];
    for (int i = 0; i < 6; ++i) {
        bumps[i] = numbers.Direction();
        weights[i] = numbers.Next() * 2 - 1;
    }
    // Jitter per point, the same for every copy of a pole.
    std::vector<float> jitter(static_cast<std::size_t>((rings + 1) * segments));
    for (float& j : jitter) j = numbers.Next() - 0.5f;
    std::vector<Float3> points = Ball(segments, rings, [&](Float3 d, int r, int s) {
        float bump = 0;
        for (int i = 0; i < 6; ++i) {
            // A bump acts on the half of the ball facing it, and the cube narrows it: at 60
            // degrees from its middle, t = 0.5 leaves an eighth of the weight.
            const float t = std::max(0.0f, Dot(d, bumps[i]));
            bump += weights[i] * t * t * t;
        }
        const float j = r == 0 || r == rings ? 0.0f : jitter[static_cast<std::size_t>(r * segments + s)];
        // The lower limit of 0.3 keeps strong roughness from pushing a point through the centre
        // and turning the surface inside out. With roughness 0.2, bump 1 and j 0.5 the factor is 1
        // + 0.2 * 0.95 = 1.19.
        return radius * std::max(0.3f, 1 + roughness * (0.7f * bump + 0.5f * j));
    });
    const float floor = -flatten * radius;
    for (Float3& p : points) p.y = std::max(p.y, floor);
    MeshData mesh;
    // The reference point sits above the cut, so faces on the flat underside turn downward. For
    // radius 2 and flatten 0.5 the cut is at y = -1 and the point at y = -0.3. The null function
    // asks for flat face normals.
    AddBallFaces(mesh, points, segments, rings, {0, floor * 0.3f, 0}, nullptr);
    mesh.ComputeBounds();
    return mesh;
}

MeshData MeshData::Bush(float radius, int lumps, std::uint32_t seed) {
    lumps = InRange(lumps, 1, 32, "bush lumps");
    constexpr int kSegments = 8, kRings = 6;
    ShapeNumbers numbers(seed);
    const float floor = -0.55f * radius;
    // Leaves face out of the whole shrub more than out of their own clump, so it shades as one.
    const Float3 heart{0, floor * 0.6f, 0};
    MeshData mesh;
    for (int i = 0; i < lumps; ++i) {
        // The random part is below 0.6 of a step, so clumps keep their order around the shrub.
        // With 5 lumps, lump 2 lies between 144 and about 187 degrees.
        const float angle = 2 * kPi * (static_cast<float>(i) + numbers.Next() * 0.6f) / static_cast<float>(lumps);
        // Clump 0 is the large core on the axis; the others stand 0.3 to 0.5 of the radius out and
        // are smaller. The core skips these draws, so its branch affects the numbers that follow.
        const float out = i == 0 ? 0.0f : radius * (0.3f + 0.2f * numbers.Next());
        const Float3 centre{std::cos(angle) * out, radius * (i == 0 ? 0.1f : -0.05f + 0.25f * numbers.Next()), std::sin(angle) * out};
        const float size = radius * (i == 0 ? 0.7f : 0.42f + 0.18f * numbers.Next());
        std::vector<float> jitter(static_cast<std::size_t>((kRings + 1) * kSegments));
        for (float& j : jitter) j = numbers.Next() - 0.5f;
        std::vector<Float3> points = Ball(kSegments, kRings, [&](Float3, int r, int s) {
            const float j = r == 0 || r == kRings ? 0.0f : jitter[static_cast<std::size_t>(r * kSegments + s)];
            return size * (1 + 0.3f * j);
        });
        // The cut comes after the move to the clump's place, because `floor` is a height of the
        // whole shrub. Clump centres stay at or above -0.05 * radius, well over the cut at -0.55 *
        // radius, so the flattened faces turn down.
        for (Float3& p : points) p = {p.x + centre.x, std::max(p.y + centre.y, floor), p.z + centre.z};
        // The blended normals are taken from positions, so triangles meeting at a point shade
        // smoothly there although they don't share vertices.
        AddBallFaces(mesh, points, kSegments, kRings, centre, [&](Float3 p) {
            const Float3 own = Normalized({p.x - centre.x, p.y - centre.y, p.z - centre.z});
            const Float3 whole = Normalized({p.x - heart.x, p.y - heart.y, p.z - heart.z});
            return Normalized({own.x * 0.55f + whole.x * 0.45f, own.y * 0.55f + whole.y * 0.45f, own.z * 0.55f + whole.z * 0.45f});
        });
    }
    mesh.ComputeBounds();
    return mesh;
}

MeshData MeshData::Terrain(const TerrainRelief& relief) {
    const int cells = InRange(relief.cells, 1, kMaxSubdivisions, "terrain cells");
    const float half = relief.size / 2;
    return Grid(-half, -half, relief.size, relief.size, cells,
                [&relief](float x, float z) { return relief.HeightAt(x, z); });
}

// Must be called again whenever positions change, since nothing else here updates the box.
void MeshData::ComputeBounds() {
    if (positions.empty()) {
        bounds = {};
        return;
    }
    // Starting from a real point rather than a zero box keeps the origin out of the bounds of a
    // mesh that lies away from it.
    bounds.min = bounds.max = positions.front();
    for (const Float3& p : positions) {
        bounds.min = {std::min(bounds.min.x, p.x), std::min(bounds.min.y, p.y),
                      std::min(bounds.min.z, p.z)};
        bounds.max = {std::max(bounds.max.x, p.x), std::max(bounds.max.y, p.y),
                      std::max(bounds.max.z, p.z)};
    }
}

}  // namespace engine
