#pragma once

// How a mesh field reads and writes in data. A mesh is either a mesh asset's path
// ("meshes/crate", a .json file holding a description) or a procedural description in place:
//
//     {"shape": "box", "size": [1, 2, 1]}
//     {"shape": "hull", "size": [3, 1, 6], "top": [0.9, 0.25, 0.05], "bottom": [1, 0.1, 0]}
//         (a box whose top and bottom faces are narrowed to a share of the width and pulled
//         in from the front (+z) and back by shares of the length: sloped armour, boat bows)
//     {"shape": "plane", "size": 10, "subdivisions": 1}
//     {"shape": "cylinder" | "cone", "radius": 0.5, "height": 2, "segments": 24}
//     {"shape": "sphere", "radius": 0.5, "segments": 24, "rings": 16}
//     {"shape": "capsule", "radius": 0.5, "height": 2, "segments": 24, "rings": 16}
//     {"shape": "cabin", "size": [1.6, 0.85, 2.2], "sill": 0.3, "roof": [1, 0, 0], "pillar": 0.06}
//         (a car's cabin round open windows: panels up to the sill, a share of the height,
//         pillars, and a roof face narrowed and pulled in like a hull's top)
//     {"shape": "ruin", "size": [9, 3.2, 0.5], "broken": 0.5, "seed": 1}
//         (a wall along x whose columns are broken off down to `broken` of its height, seeded)
//     {"shape": "wheel", "radius": 0.4, "width": 0.25, "treads": 16, "segments": 20}
//         (a tyre along y with tread blocks, a hub and wheel nuts)
//     {"shape": "figure", "part": "legs", "pose": [0, 0, 0, 0, 0, 0], "at": [0, 0.45, 0], "turn": [0, 0, 0, 1]}
//         (one piece of a soldier figure, legs, body, head, helmet or rifle, posed by the hip
//         and knee angles left and right, the lean and the fall in degrees, built in the space of
//         an object at `at`, turned by the quaternion `turn`, on the figure's root)
//
// Every key but "shape" is optional. Equal descriptions give the same Mesh, so renderers built
// from data share it and draw in one instanced call. Include this header wherever a
// std::shared_ptr<Mesh> field is registered, so every such field reads the same way.

#include "engine/data/registry.h"
#include "engine/render/mesh.h"

#include <filesystem>
#include <memory>
#include <string>

namespace engine {

// The shared mesh a description names. Throws engine::Error naming `source` when the
// description is broken.
[[nodiscard]] std::shared_ptr<Mesh> MeshFromDescription(const Json& description, const std::string& source);
// The description a mesh was made from (with every key filled in), or null when it was not
// made by MeshFromDescription.
[[nodiscard]] Json DescriptionOf(const Mesh* mesh);
// Makes mesh files loadable: Assets::Load<Mesh>("meshes/crate") reads meshes/crate.json.
void RegisterMeshAsset();

template <>
struct ValueTraits<std::shared_ptr<Mesh>> {
    static bool HasRefs() { return false; }
    static void Copy(std::shared_ptr<Mesh>& dst, const std::shared_ptr<Mesh>& src) { dst = src; }
    static void Remap(std::shared_ptr<Mesh>&, const CopyMap&) {}
    static void Read(std::shared_ptr<Mesh>& v, const Json& j, DataReader& r);
    static void Write(const std::shared_ptr<Mesh>& v, DataWriter& w, Json& out);
    static Json Write(const std::shared_ptr<Mesh>& v, DataWriter& w);
};

}  // namespace engine
