/*
 * Builds a posed soldier from simple solids and returns the vertices of one part. Pieces() lays
 * out the whole figure in a space whose origin is the hips, chaining limb frames from parent to
 * child and tipping everything back last. FigureMesh() then finds the ground level from all the
 * pieces, keeps those of the wanted part, and moves them into the mount's space. Nothing is kept
 * between calls, so each call builds the whole figure again.
 */
#include "engine/render/figure_mesh.h"

#include "engine/render/mesh_frame.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace engine {

namespace {

using mesh_frame::Add;
using mesh_frame::Cross;
using mesh_frame::Frame;
using mesh_frame::Pitch;
using mesh_frame::Scaled;

// Rotates v by the unit quaternion q, or by its inverse.
Float3 Rotate(Float4 q, Float3 v, bool inverse) {
    // Negating the vector part inverts a quaternion only when it has unit length. A quarter turn
    // about y, (0, 0.707, 0, 0.707), takes (0, 0, 1) to (1, 0, 0), and the inverse takes it back.
    const Float3 u{inverse ? -q.x : q.x, inverse ? -q.y : q.y, inverse ? -q.z : q.z};
    const Float3 t = Scaled(Cross(u, v), 2.0f);
    return Add(Add(v, Scaled(t, q.w)), Cross(u, t));
}

struct Piece {
    FigurePart part;
    MeshData mesh;
    Frame frame;
    // Applied to the mesh's own points before the frame turns and moves them; no component may be
    // 0, as ScaledNormal divides by each.
    Float3 scale{1, 1, 1};
};

// Lengths in metres: the thigh, the shin and the boot put the hips 0.93 m up when the figure stands.
constexpr float kThigh = 0.42f, kShin = 0.4f;

// A negative pitch swings a hanging limb forward. The shin starts at the placed knee but takes its
// angle from the root, not the thigh: hip 90 and knee 90 give a level thigh and an upright shin.
// Standing, the sole is at -0.04 - 0.42 - 0.4 - 0.03 - 0.04 = -0.93.
void AddLeg(std::vector<Piece>& pieces, float side, float hip, float knee) {
    const Frame thigh = Pitch(-hip, {side * 0.1f, -0.04f, 0});
    pieces.push_back({FigurePart::Legs, MeshData::Box(0.15f, kThigh, 0.17f), thigh.Then(Frame{.origin = {0, -kThigh / 2, 0}})});
    const Frame shin = Pitch(-(hip - knee), thigh.Place({0, -kThigh, 0}));
    pieces.push_back({FigurePart::Legs, MeshData::Box(0.13f, kShin, 0.15f), shin.Then(Frame{.origin = {0, -kShin / 2, 0}})});
    // The ankle keeps the boot level, so a knee down on the ground has the toes behind it.
    const Float3 ankle = shin.Place({0, -kShin, 0});
    pieces.push_back({FigurePart::Legs, MeshData::Box(0.12f, 0.08f, 0.27f), Frame{.origin = {ankle.x, ankle.y - 0.03f, ankle.z + 0.06f}}});
}

// Both swings are measured from the chest's downward line. The forearm's frame already carries the
// upper arm's turn, so only the difference is added: 50 and 95 bend the elbow by 45.
void AddArm(std::vector<Piece>& pieces, const Frame& chest, float side, float shoulderSwing, float elbowSwing) {
    const Frame upper = chest.Then(Pitch(-shoulderSwing, {side * 0.22f, 0.5f, 0}));
    pieces.push_back({FigurePart::Body, MeshData::Box(0.11f, 0.28f, 0.12f), upper.Then(Frame{.origin = {0, -0.14f, 0}})});
    const Frame fore = upper.Then(Pitch(-(elbowSwing - shoulderSwing), {0, -0.28f, 0}));
    pieces.push_back({FigurePart::Body, MeshData::Box(0.1f, 0.26f, 0.1f), fore.Then(Frame{.origin = {-side * 0.02f, -0.13f, 0}})});
}

std::vector<Piece> Pieces(const FigurePose& pose) {
    std::vector<Piece> pieces;
    pieces.push_back({FigurePart::Legs, MeshData::Box(0.34f, 0.16f, 0.2f), Frame{}});
    AddLeg(pieces, -1, pose.hipLeft, pose.kneeLeft);
    AddLeg(pieces, 1, pose.hipRight, pose.kneeRight);

    const Frame chest = Pitch(pose.lean, {0, 0.04f, 0});
    pieces.push_back({FigurePart::Body, MeshData::Hull(0.42f, 0.52f, 0.26f, {0.86f, 0.08f, 0.1f}, {0.9f, 0.0f, 0.0f}),
                      chest.Then(Frame{.origin = {0, 0.29f, 0}})});
    pieces.push_back({FigurePart::Body, MeshData::Box(0.32f, 0.34f, 0.13f), chest.Then(Frame{.origin = {0, 0.34f, -0.19f}})});
    pieces.push_back({FigurePart::Body, MeshData::Cylinder(0.055f, 0.12f, 8), chest.Then(Frame{.origin = {0, 0.58f, 0.01f}})});
    // Both arms reach forward to the rifle held across the chest; going down, they drop along
    // the body and the rifle falls beside it.
    const float down = std::clamp(pose.fall / 90.0f, 0.0f, 1.0f);
    // Blends from the standing value to the fallen one: at fall 45, down is 0.5 and toward(50, 15)
    // gives 32.5.
    const auto toward = [down](float from, float to) { return from + (to - from) * down; };
    AddArm(pieces, chest, -1, toward(50, 15), toward(95, 30));
    AddArm(pieces, chest, 1, toward(25, -10), toward(80, 10));

    pieces.push_back({FigurePart::Head, MeshData::Sphere(0.115f, 12, 8), chest.Then(Frame{.origin = {0, 0.72f, 0.02f}})});
    pieces.push_back({FigurePart::Helmet, MeshData::Sphere(0.15f, 12, 6), chest.Then(Frame{.origin = {0, 0.77f, 0}}),
                      {1.0f, 0.7f, 1.1f}});

    const Frame rifle = chest.Then(Pitch(toward(-12, -90), {toward(0.05f, 0.42f), toward(0.36f, 0.3f), toward(0.3f, -0.02f)}));
    pieces.push_back({FigurePart::Rifle, MeshData::Box(0.05f, 0.08f, 0.95f), rifle});
    pieces.push_back({FigurePart::Rifle, MeshData::Box(0.04f, 0.15f, 0.06f), rifle.Then(Frame{.origin = {0, -0.1f, 0.05f}})});

    // Tipping goes outside the finished frames, so body and rifle turn as one about the hips.
    // FigureMesh brings the result back to the ground.
    const Frame fallen = Pitch(-pose.fall);
    for (Piece& piece : pieces) piece.frame = fallen.Then(piece.frame);
    return pieces;
}

Float3 ScaledPoint(Float3 p, Float3 scale) { return {p.x * scale.x, p.y * scale.y, p.z * scale.z}; }

Float3 ScaledNormal(Float3 n, Float3 scale) {
    // Normals divide by the scale where points multiply, or they would lean off a squashed
    // surface. For the helmet's scale, (0, 0.707, 0.707) becomes about (0, 0.84, 0.54).
    const Float3 m{n.x / scale.x, n.y / scale.y, n.z / scale.z};
    const float length = std::sqrt(m.x * m.x + m.y * m.y + m.z * m.z);
    return length > 0 ? Scaled(m, 1.0f / length) : Float3{0, 1, 0};
}

}  // namespace

// The match is exact and case-sensitive, so "Legs" gives none.
std::optional<FigurePart> FigurePartNamed(std::string_view name) {
    if (name == "legs") return FigurePart::Legs;
    if (name == "body") return FigurePart::Body;
    if (name == "head") return FigurePart::Head;
    if (name == "helmet") return FigurePart::Helmet;
    if (name == "rifle") return FigurePart::Rifle;
    return std::nullopt;
}

MeshData FigureMesh(FigurePart part, const FigurePose& pose, const FigureMount& mount) {
    const std::vector<Piece> pieces = Pieces(pose);
    // Taken over all pieces before the part is chosen, so parts built by separate calls share one
    // ground level and still fit together. Standing, it is -0.93 and lifts everything by 0.93.
    float lowest = std::numeric_limits<float>::max();
    for (const Piece& piece : pieces)
        for (const Float3& p : piece.mesh.positions) lowest = std::min(lowest, piece.frame.Place(ScaledPoint(p, piece.scale)).y);

    MeshData out;
    for (const Piece& piece : pieces) {
        if (piece.part != part) continue;
        // Each piece's indices count from its own first vertex, so they are shifted by the
        // vertices already in out.
        const auto base = static_cast<std::uint32_t>(out.positions.size());
        for (std::size_t i = 0; i < piece.mesh.positions.size(); ++i) {
            Float3 p = piece.frame.Place(ScaledPoint(piece.mesh.positions[i], piece.scale));
            // Grounding comes before the mount is undone, since the ground is level in the root's
            // space and not in a turned mount's.
            p.y -= lowest;
            const Float3 offset{p.x - mount.position.x, p.y - mount.position.y, p.z - mount.position.z};
            out.positions.push_back(Rotate(mount.rotation, offset, true));
            out.normals.push_back(Rotate(mount.rotation, piece.frame.Turn(ScaledNormal(piece.mesh.normals[i], piece.scale)), true));
            out.uvs.push_back(piece.mesh.uvs[i]);
        }
        for (const std::uint32_t index : piece.mesh.indices) out.indices.push_back(base + index);
    }
    out.ComputeBounds();
    return out;
}

}  // namespace engine
