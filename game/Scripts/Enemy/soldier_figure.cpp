/*
 * Animates a soldier by swapping ready-made meshes on its five parts. OnStart lists the poses in a
 * fixed order (rest, walking steps, falling steps) and builds a mesh for each part in each of
 * them. OnFrame then picks an index, from the distance covered over the ground or, after Fall,
 * from the time since, and Show hands that pose's meshes to the renderers. With six walking steps,
 * 0 is rest, 1 to 6 walk and 7 to 10 fall.
 */
#include "game/Scripts/Enemy/soldier_figure.h"

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/data/json.h"
#include "engine/math/mathf.h"
#include "engine/math/quat.h"
#include "engine/render/figure_mesh.h"
#include "engine/render/mesh_value.h"

#include <algorithm>
#include <cmath>

namespace {

// Falling steps, the last of them lying flat.
constexpr int kFallSteps = 4;

// Same order as the `parts` arrays in OnStart and Show, since one index serves all three.
constexpr const char* kPartNames[] = {"legs", "body", "head", "helmet", "rifle"};

engine::FigurePose Kneeling() {
    // The right foot planted ahead, the left knee on the ground, the chest a little forward.
    return {.hipLeft = 5, .hipRight = 85, .kneeLeft = 95, .kneeRight = 88, .lean = 10, .fall = 0};
}

}  // namespace

void SoldierFigure::OnStart() {
    const engine::Ref<engine::MeshRenderer>* parts[kParts] = {&legs, &body, &head, &helmet, &rifle};
    std::vector<engine::FigurePose> poses;
    poses.push_back(kneeling ? Kneeling() : engine::FigurePose{});
    // At least 1, because the step count is divided by below. The clamped copy is what OnFrame
    // uses, so a later change of the field cannot shift the pose indices.
    _walkSteps = static_cast<std::size_t>(std::clamp(walkSteps, 1, 24));
    for (std::size_t i = 0; i < _walkSteps; ++i) {
        // With six steps they lie 60 degrees apart: step 0 has no swing and the left knee at 5 +
        // 35 = 40, step 3 the same with the right knee.
        const float angle = 2 * engine::Mathf::kPI * static_cast<float>(i) / static_cast<float>(_walkSteps);
        const float swing = walkSwing * std::sin(angle);
        // The leg swinging forward is the one that bends.
        poses.push_back({.hipLeft = swing,
                         .hipRight = -swing,
                         .kneeLeft = 5 + walkKnee * std::max(0.0f, std::cos(angle)),
                         .kneeRight = 5 + walkKnee * std::max(0.0f, -std::cos(angle)),
                         .lean = 6,
                         .fall = 0});
    }
    // A copy, since adding poses may move the vector's storage.
    const engine::FigurePose start = poses.front();
    for (int i = 1; i <= kFallSteps; ++i) {
        // Slow at first, quick at the end, as a body topples.
        const float t = static_cast<float>(i) / kFallSteps, k = t * t;
        // The limbs go evenly to their lying angles while the tilt goes with the square: 5.6,
        // 22.5, 50.6 and 90 degrees over the four steps.
        poses.push_back({.hipLeft = start.hipLeft + (15 - start.hipLeft) * t,
                         .hipRight = start.hipRight + (30 - start.hipRight) * t,
                         .kneeLeft = start.kneeLeft + (25 - start.kneeLeft) * t,
                         .kneeRight = start.kneeRight + (45 - start.kneeRight) * t,
                         .lean = start.lean * (1 - t),
                         .fall = 90 * k});
    }

    _poses.assign(poses.size(), PartMeshes{});
    for (std::size_t p = 0; p < kParts; ++p) {
        const engine::MeshRenderer* renderer = parts[p]->get();
        // A part without a renderer keeps null meshes, and Show passes over it.
        if (!renderer) continue;
        const engine::Transform* mounted = renderer->transform();
        const engine::Vec3 at = mounted->localPosition();
        const engine::Quat turn = mounted->localRotation();
        for (std::size_t i = 0; i < poses.size(); ++i) {
            const engine::FigurePose& pose = poses[i];
            const engine::Json description = {
                {"shape", "figure"},
                {"part", kPartNames[p]},
                {"pose", {pose.hipLeft, pose.hipRight, pose.kneeLeft, pose.kneeRight, pose.lean, pose.fall}},
                {"at", {at.x, at.y, at.z}},
                {"turn", {turn.x, turn.y, turn.z, turn.w}}};
            _poses[i][p] = engine::MeshFromDescription(description, gameObject()->name + ": SoldierFigure");
        }
    }
    _last = transform()->position();
    Show(0);
}

void SoldierFigure::OnFrame() {
    if (_poses.empty()) return;
    const float dt = engine::Time::deltaTime();
    if (_falling) {
        _fallTime += dt;
        // A fall time of zero or less puts the body down at once.
        const float share = fallSeconds > 0 ? std::min(1.0f, _fallTime / fallSeconds) : 1.0f;
        // At 0.5 of 0.8 seconds the share is 0.625, times 4 is 2.5, so step 3. The lower limit of
        // 1 matters at share 0, which would otherwise show the last walking step.
        const int step = std::max(1, static_cast<int>(std::ceil(share * kFallSteps)));
        Show(static_cast<int>(_walkSteps) + step);
        return;
    }
    const engine::Vec3 now = transform()->position();
    // Height is left out, so being lifted or dropped is not walking.
    const float moved = std::hypot(now.x - _last.x, now.z - _last.z);
    _last = now;
    if (dt > 0 && moved / dt > walkSpeed && stride > 0) {
        // The phase follows distance, not time, so the legs keep pace with the ground at any
        // speed.
        _walkPhase = std::fmod(_walkPhase + moved / stride, 1.0f);
        // Phase 0.5 of six steps gives pose 4. The upper limit keeps a product rounded up to the
        // step count from showing the first falling pose.
        Show(1 + std::min(static_cast<int>(_walkPhase * static_cast<float>(_walkSteps)), static_cast<int>(_walkSteps) - 1));
    } else {
        Show(0);
    }
}

// Only sets the flag, and the next OnFrame starts the motion. A second call does not restart it,
// as the fall time is not reset.
void SoldierFigure::Fall() { _falling = true; }

void SoldierFigure::Show(int pose) {
    if (pose == _shown || pose < 0 || pose >= static_cast<int>(_poses.size())) return;
    _shown = pose;
    const engine::Ref<engine::MeshRenderer>* parts[kParts] = {&legs, &body, &head, &helmet, &rifle};
    for (std::size_t p = 0; p < kParts; ++p)
        if (engine::MeshRenderer* renderer = parts[p]->get()) renderer->mesh = _poses[static_cast<std::size_t>(pose)][p];
}

void SoldierFigure::Register(engine::TypeBuilder<SoldierFigure>& t) {
    t.Name("SoldierFigure")
        .Field("legs", &SoldierFigure::legs)
        .Field("body", &SoldierFigure::body)
        .Field("head", &SoldierFigure::head)
        .Field("helmet", &SoldierFigure::helmet)
        .Field("rifle", &SoldierFigure::rifle)
        .Field("kneeling", &SoldierFigure::kneeling)
        .Field("walkSpeed", &SoldierFigure::walkSpeed)
        .Field("stride", &SoldierFigure::stride)
        .Field("walkSteps", &SoldierFigure::walkSteps)
        .Field("walkSwing", &SoldierFigure::walkSwing)
        .Field("walkKnee", &SoldierFigure::walkKnee)
        .Field("fallSeconds", &SoldierFigure::fallSeconds)
        .EntryPoint("Fall", &SoldierFigure::Fall);
}

CROSSWIRE_REGISTER(SoldierFigure)
