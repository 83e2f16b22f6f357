#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/data/registry.h"
#include "engine/math/vec3.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"

#include <array>
#include <memory>
#include <vector>

// Poses a soldier's drawn parts: it stands, or kneels where `kneeling` says so, walks while its
// object moves over the ground, and falls on its back when `Fall` is called (the unit's death).
// Only the parts' meshes change, never their objects, so nothing the game plays by moves:
// every pose is a set of figure meshes built at the start and shared by every soldier.
class SoldierFigure : public engine::Component {
public:
    // Read at the start: the soldier kneels instead of standing.
    bool kneeling = false;

    void OnStart() override;
    void OnFrame() override;

    // Starts the fall; the figure lies still once down.
    void Fall();

    // The pose shown now: 0 standing or kneeling, 1 to walkFrames a walking step, after those
    // the falling steps, the last of them lying.
    [[nodiscard]] int poseShown() const { return _shown; }
    [[nodiscard]] int walkFrames() const { return static_cast<int>(_walkSteps); }

    static void Register(engine::TypeBuilder<SoldierFigure>& t);

private:
    static constexpr std::size_t kParts = 5;
    using PartMeshes = std::array<std::shared_ptr<engine::Mesh>, kParts>;

    void Show(int pose);

    engine::Ref<engine::MeshRenderer> legs, body, head, helmet, rifle;
    // Faster than this over the ground, metres a second, the figure walks.
    float walkSpeed = 0.3f;
    // Metres of ground one whole walking cycle covers.
    float stride = 1.5f;
    // Steps drawn per walking cycle.
    int walkSteps = 6;
    // Thigh swing either way and the knee's bend while walking, degrees.
    float walkSwing = 24;
    float walkKnee = 35;
    // From standing to lying, seconds.
    float fallSeconds = 0.8f;

    std::size_t _walkSteps = 0;
    std::vector<PartMeshes> _poses;
    int _shown = -1;
    bool _falling = false;
    float _fallTime = 0;
    float _walkPhase = 0;
    engine::Vec3 _last;
};
