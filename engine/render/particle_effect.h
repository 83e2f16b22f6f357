#pragma once

#include "engine/core/component.h"
#include "engine/math/vec3.h"
#include "engine/render/material.h"
#include "engine/render/render_registry.h"
#include "engine/render/renderer.h"

#include <memory>
#include <span>
#include <vector>

namespace engine {

// Particles simulated on the CPU in scaled time and drawn as camera-facing squares. One cycle
// lasts `duration`: bursts fire at their times within it and `rateOverTime` particles a second
// come out continuously; a looping effect starts the next cycle at once. Particles leave the
// object's position along its forward axis, spread over a cone, and fade from startColor to
// endColor while their size goes from startSize * sizeOverLifeStart to * sizeOverLifeEnd.
// The particle store holds at most maxParticles (itself at most kMaxParticles) and is allocated
// once, when the effect first plays; frames never allocate.
class ParticleEffect final : public Component {
public:
    enum class SimulationSpace { Local, World };
    enum class StopAction { None, Destroy };
    struct Burst {
        float time = 0.0f;  // seconds into the cycle
        int count = 10;
    };

    // More particles than this in one effect would cost more than they show: a larger
    // maxParticles is held to it, with a warning, rather than asking for gigabytes at Play.
    static constexpr int kMaxParticles = 10000;

    ParticleEffect();
    // A copy takes the settings, never the particles or the playing state.
    ParticleEffect(const ParticleEffect&) = delete;  // copies go through the registry's field table
    ~ParticleEffect() override;

    float duration = 1.0f;
    bool loop = false;
    bool playOnAwake = true;
    float startLifetime = 1.0f;  // seconds
    float startSpeed = 5.0f;
    float spreadAngle = 25.0f;   // half-angle of the cone about forward, degrees (180: all ways)
    float startSize = 0.5f;
    float sizeOverLifeStart = 1.0f;
    float sizeOverLifeEnd = 1.0f;
    Color startColor{1, 1, 1, 1};
    Color endColor{1, 1, 1, 0};
    float gravityModifier = 0.0f;  // times 9.81 down
    float rateOverTime = 10.0f;    // particles per second
    // Particles per metre the object travels, on top of the rate over time: dust behind a
    // vehicle comes only while it moves.
    float rateOverDistance = 0.0f;
    // The axis of the cone of directions, in the object's space (forward when left alone), and
    // where in the object's space particles leave it.
    Vec3 direction{0, 0, 1};
    Vec3 offset;
    // The live particles of an effect in world space outlive its object's destruction, so a
    // rocket's trail hangs on after the blast (they are drawn on their own, as no object).
    bool linger = false;
    // A steady wind, world metres a second, that carries every particle along (smoke drifts).
    Vec3 drift;
    // The share of its speed a particle loses each second: a puff thrown out slows and lingers.
    float drag = 0.0f;
    std::vector<Burst> bursts;
    SimulationSpace simulationSpace = SimulationSpace::World;
    // Destroy: the effect's object is destroyed once it has finished playing.
    StopAction stopAction = StopAction::None;
    int maxParticles = 1000;
    // Additive or transparent (others blend as transparent); none: additive soft white dots.
    std::shared_ptr<Material> material;

    // The share of every effect's particles that come out (bursts keep at least one), 0.1 to
    // 1: the picture quality's effect detail. It changes only the picture.
    static void SetDetail(float share);
    [[nodiscard]] static float detail();

    // Starts a fresh cycle (from time 0) unless it is playing already.
    void Play();
    // Stops emitting; live particles run out their lives.
    void Stop();
    // True from Play until it has stopped emitting and its last particle has died.
    [[nodiscard]] bool isPlaying() const { return _playing; }
    [[nodiscard]] bool isEmitting() const { return _emitting; }
    [[nodiscard]] int particleCount() const { return static_cast<int>(_particles.size()); }
    // Seconds into the current cycle.
    [[nodiscard]] float time() const { return _time; }
    // How long one play lasts: the duration plus the longest particle lifetime.
    [[nodiscard]] float totalTime() const { return duration + startLifetime; }

    // The live particles as world-space squares, valid until the next simulation step.
    [[nodiscard]] std::span<const Billboard> Billboards();

    // Advances the simulation by dt seconds (the frame step calls it with the scaled frame time).
    void Simulate(float dt);

    void OnActivate() override;
    void OnDeactivate() override;
    void OnMarkedForDestroy() override;
    void OnFrame() override;

    // Particles left by lingering effects that are gone: their number, and one step of them,
    // each set drawn on `renderer` when there is one (the render step calls it once a frame).
    [[nodiscard]] static std::size_t remnantParticles();
    static void StepRemnants(float dt, Renderer* renderer);
    // Drops every remnant (a new scene starts clean).
    static void ClearRemnants();

    struct Particle {
        Vec3 position;  // world or local, as simulationSpace says
        Vec3 velocity;
        float age;
        float lifetime;
    };

private:

    void Emit(std::size_t count);
    void EmitOver(float from, float to);
    void Finish();

    RegistrySlot _slot;
    std::vector<Particle> _particles;
    std::vector<Billboard> _billboards;
    float _time = 0.0f;
    float _emitDebt = 0.0f;  // fraction of a particle owed by continuous emission
    Vec3 _lastPosition;      // where the object was at the last step, for rateOverDistance
    bool _moved = false;     // _lastPosition holds a place
    bool _playing = false;
    bool _emitting = false;
};

}  // namespace engine
