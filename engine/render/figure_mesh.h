#pragma once

#include "engine/render/mesh_data.h"

#include <optional>
#include <string_view>

namespace engine {

// How a standing figure is posed, in degrees. A hip swings its thigh forward (+z) by its angle;
// a knee bends its shin back from the thigh's line; the chest leans forward from the hips; the
// whole figure tips back onto its heels by `fall` (90: flat on its back).
struct FigurePose {
    float hipLeft = 0, hipRight = 0;
    float kneeLeft = 0, kneeRight = 0;
    float lean = 0;
    float fall = 0;
};

// The pieces a figure is drawn in, each its own mesh so each takes its own material.
enum class FigurePart { Legs, Body, Head, Helmet, Rifle };
// The part a description names ("legs", "body", "head", "helmet", "rifle"), or none.
[[nodiscard]] std::optional<FigurePart> FigurePartNamed(std::string_view name);

// Where a piece's object sits on the figure's root: the piece is built in that object's space,
// so parts whose objects never move still show the pose.
struct FigureMount {
    Float3 position;
    Float4 rotation{0, 0, 0, 1};  // a unit quaternion
};

// One piece of a soldier figure 1.8 m tall facing +z, in `pose`, with the lowest point of the
// whole figure (every piece, not just this one) on the root's y = 0 and its hips over the root.
// The same arguments always give the same vertices.
[[nodiscard]] MeshData FigureMesh(FigurePart part, const FigurePose& pose, const FigureMount& mount);

}  // namespace engine
