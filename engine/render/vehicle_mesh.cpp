/*
 * Builds three meshes by joining plain boxes and cylinders. Each function works out sizes and
 * positions from its arguments, clamps the shares and counts that would break the shape, and
 * appends one primitive at a time, placed by a Frame. ComputeBounds runs last, once all the parts
 * are in. The functions share no state, so the arguments alone decide the result.
 */
#include "engine/render/vehicle_mesh.h"

#include "engine/math/bit_mix.h"
#include "engine/render/mesh_frame.h"

#include <algorithm>
#include <cmath>

namespace engine {

using mesh_frame::Append;
using mesh_frame::Between;
using mesh_frame::Frame;

namespace {

constexpr float kPi = 3.14159265358979f;

// A frame at `origin` turned about the up axis by `radians` (forward toward +x).
Frame Yaw(float radians, Float3 origin) {
    // At 0 the axes are unturned; at a quarter turn the third axis becomes (1, 0, 0) and the first
    // (0, 0, -1).
    const float c = std::cos(radians), s = std::sin(radians);
    return {{c, 0, -s}, {0, 1, 0}, {s, 0, c}, origin};
}

}  // namespace

MeshData CabinMesh(Float3 size, float sill, HullFace roof, float pillar) {
    const float w = size.x / 2, h = size.y / 2, l = size.z / 2;
    // At most a quarter of the smallest side, so two facing panels leave at least half the box
    // open between them.
    const float t = std::clamp(pillar, 0.01f, std::min({size.x, size.y, size.z}) / 4);
    const float sillY = -h + size.y * std::clamp(sill, 0.0f, 0.9f);
    const float roofW = w * std::clamp(roof.width, 0.05f, 1.0f);
    // Each inset stops at 0.45, so a tenth of the length is left for the roof: 4 long with both at
    // the limit runs from 0.2 to -0.2.
    const float roofFront = l - size.z * std::clamp(roof.frontInset, 0.0f, 0.45f);
    const float roofBack = -l + size.z * std::clamp(roof.backInset, 0.0f, 0.45f);
    const float roofY = h - t / 2;

    MeshData mesh;
    const float panel = sillY + h;
    // A sill of 0 puts sillY at -h and leaves the panels no height, so none are made.
    if (panel > 0) {
        const float y = -h + panel / 2;
        for (const float side : {-1.0f, 1.0f}) Append(mesh, MeshData::Box(t, panel, size.z), Frame{.origin = {side * (w - t / 2), y, 0}});
        // Shorter by both side panels' thickness, so the corners do not overlap.
        for (const float end : {-1.0f, 1.0f}) Append(mesh, MeshData::Box(size.x - 2 * t, panel, t), Frame{.origin = {0, y, end * (l - t / 2)}});
    }
    // Pillars from the sill's corners to the roof's, and one between the doors.
    for (const float side : {-1.0f, 1.0f})
        for (const float share : {0.0f, 0.45f, 1.0f}) {
            // Share 0 is the front end and 1 the back; with l = 2 and t = 0.1 the door pillar
            // stands at 1.95 - 3.9 * 0.45 = 0.195.
            const float zLow = (l - t / 2) + (-(l - t / 2) - (l - t / 2)) * share;
            const float zHigh = (roofFront - t / 2) + ((roofBack + t / 2) - (roofFront - t / 2)) * share;
            const Float3 low{side * (w - t / 2), sillY, zLow}, high{side * (roofW - t / 2), roofY, zHigh};
            Append(mesh, MeshData::Box(t, mesh_frame::Length(mesh_frame::Sub(high, low)), t), Between(low, high));
        }
    Append(mesh, MeshData::Box(2 * roofW, t, roofFront - roofBack), Frame{.origin = {0, roofY, (roofFront + roofBack) / 2}});
    mesh.ComputeBounds();
    return mesh;
}

MeshData RuinMesh(Float3 size, float broken, std::uint32_t seed) {
    const float w = size.x / 2, h = size.y / 2;
    const int columns = std::clamp(static_cast<int>(std::lround(size.x / 0.5f)), 1, MeshData::kMaxSegments);
    // Recomputed from the rounded count so the columns fill the length exactly: 3.2 gives 6
    // columns of 0.533.
    const float step = size.x / static_cast<float>(columns);
    const float loss = std::clamp(broken, 0.0f, 0.95f);
    MeshData mesh;
    for (int i = 0; i < columns; ++i) {
        // The low 16 bits set the break height, the high 16 decide on a window.
        const std::uint32_t mix = MixBits(seed * 0x9e3779b9u + static_cast<std::uint32_t>(i));
        const float share = static_cast<float>(mix & 0xffffu) / 65535.0f;
        // Neighbours break alike (a column leans on the next), so the edge is ragged, not noise.
        const float neighbour = static_cast<float>(MixBits(seed * 0x9e3779b9u + static_cast<std::uint32_t>(i + 1)) & 0xffffu) / 65535.0f;
        // The weights add up to 1, so a column loses at most `loss` of its height: shares 0.2 and
        // 0.6 with loss 0.5 take off 17%.
        const float top = -h + size.y * (1.0f - loss * (0.65f * share + 0.35f * neighbour));
        const float x = -w + step * (static_cast<float>(i) + 0.5f);
        // A window where a high column has one: open from 40% to 75% of the full height.
        const bool window = ((mix >> 16) % 5u) == 0u && top > -h + size.y * 0.8f;
        if (window) {
            // The top is above 80% here, so the piece over the lintel at 75% has a positive
            // height.
            const float sill = -h + size.y * 0.4f, lintel = -h + size.y * 0.75f;
            Append(mesh, MeshData::Box(step, sill + h, size.z), Frame{.origin = {x, (-h + sill) / 2, 0}});
            Append(mesh, MeshData::Box(step, top - lintel, size.z), Frame{.origin = {x, (lintel + top) / 2, 0}});
        } else {
            Append(mesh, MeshData::Box(step, top + h, size.z), Frame{.origin = {x, (-h + top) / 2, 0}});
        }
    }
    mesh.ComputeBounds();
    return mesh;
}

MeshData WheelMesh(float radius, float width, int treads, int segments) {
    MeshData mesh = MeshData::Cylinder(radius * 0.93f, width, segments);
    const int blocks = std::clamp(treads, 0, MeshData::kMaxSegments);
    const float depth = radius * 0.07f;
    for (int i = 0; i < blocks; ++i) {
        const float angle = 2 * kPi * static_cast<float>(i) / static_cast<float>(std::max(blocks, 1));
        const Frame at = Yaw(angle, {});
        // Half of each block's share of the circumference; the other half is the gap.
        const float across = 2 * kPi * radius / static_cast<float>(std::max(blocks, 1)) * 0.5f;
        // Centred on the tyre's surface, a block reaches from 0.86 to 1.0 of the radius, so its
        // inner half is sunk in.
        Append(mesh, MeshData::Box(across, width * 0.92f, depth * 2), at.Then(Frame{.origin = {0, 0, radius * 0.93f}}));
    }
    Append(mesh, MeshData::Cylinder(radius * 0.55f, width + 0.05f, std::max(8, segments / 2)), Frame{});
    for (const float face : {-1.0f, 1.0f})
        for (int i = 0; i < 5; ++i) {
            const Frame at = Yaw(2 * kPi * static_cast<float>(i) / 5.0f, {});
            // The nut starts 0.02 beyond the tyre's side and the hub ends at 0.025, so the nut
            // sits slightly in the hub.
            Append(mesh, MeshData::Box(0.05f, 0.04f, 0.05f), at.Then(Frame{.origin = {0, face * (width / 2 + 0.04f), radius * 0.3f}}));
        }
    mesh.ComputeBounds();
    return mesh;
}

}  // namespace engine
