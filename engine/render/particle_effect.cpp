#include "engine/render/particle_effect.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random_stream.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/math/mathf.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Smoke and sparks draw from a stream of their own, so how many of them the picture shows never
// moves the shared random numbers the game plays by (a seeded run stays the same run).
float ParticleRandom() {
    static RandomStream stream(0x5eedu);
    return stream.Value();
}

constexpr float kGravity = 9.81f;
// A cycle shorter than this would make a loop spin without time passing.
constexpr float kShortestCycle = 0.001f;

Color Blend(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

}  // namespace

ParticleEffect::ParticleEffect() = default;

ParticleEffect::~ParticleEffect() { detail::ParticleEffects().Remove(_slot); }

void ParticleEffect::OnActivate() {
    detail::ParticleEffects().Add(this, _slot);
    if (playOnAwake) Play();
}

void ParticleEffect::OnDeactivate() {
    detail::ParticleEffects().Remove(_slot);
    // Switched off, an effect is gone: nothing lingers to reappear on the next activation.
    _particles.clear();
    _playing = _emitting = false;
}

void ParticleEffect::OnFrame() { Simulate(Time::deltaTime()); }

void ParticleEffect::Play() {
    if (_playing && _emitting) return;
    if (maxParticles > kMaxParticles)
        Log::Warning("ParticleEffect on '{}': maxParticles {} is above {}; it holds {}", gameObject() ? gameObject()->name : "",
                     maxParticles, kMaxParticles, kMaxParticles);
    const auto capacity = static_cast<std::size_t>(std::clamp(maxParticles, 0, kMaxParticles));
    _particles.reserve(capacity);
    _billboards.reserve(capacity);
    _time = 0.0f;
    _emitDebt = 0.0f;
    _playing = _emitting = true;
}

void ParticleEffect::Stop() {
    if (!_playing) return;
    _emitting = false;
    if (_particles.empty()) Finish();
}

void ParticleEffect::Finish() {
    if (!_playing) return;
    _playing = _emitting = false;
    if (stopAction == StopAction::Destroy && gameObject() && !gameObject()->destroyPending()) {
        engine::Destroy(gameObject());
    }
}

void ParticleEffect::Simulate(float dt) {
    if (!_playing || !(dt >= 0.0f)) return;
    const Transform* t = transform();

    // Live particles age first, so one emitted this step starts its life at age 0.
    Vec3 gravity{0.0f, -kGravity * gravityModifier, 0.0f};
    if (simulationSpace == SimulationSpace::Local) gravity = t->InverseTransformDirection(gravity);
    for (std::size_t i = 0; i < _particles.size();) {
        Particle& p = _particles[i];
        p.age += dt;
        if (p.age >= p.lifetime) {
            p = _particles.back();
            _particles.pop_back();
            continue;
        }
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
        ++i;
    }

    float remaining = dt;
    const float cycle = std::max(duration, kShortestCycle);
    while (_emitting && remaining > 0.0f) {
        const float end = _time + remaining;
        if (end < cycle) {
            EmitOver(_time, end);
            _time = end;
            break;
        }
        EmitOver(_time, cycle);
        remaining = end - cycle;
        if (loop) {
            _time = 0.0f;
        } else {
            _time = cycle;
            _emitting = false;
        }
    }
    if (!_emitting && _particles.empty()) Finish();
}

void ParticleEffect::EmitOver(float from, float to) {
    // A burst fires when the cycle's clock passes its time; one set at the very end of the
    // cycle still fires, and one at 0 fires in the first step.
    const float cycle = std::max(duration, kShortestCycle);
    const bool closing = to >= cycle;
    // Counted wide: bursts of any size together never overflow, and no store takes more than
    // kMaxParticles at once anyway.
    std::size_t count = 0;
    for (const Burst& b : bursts) {
        if (b.time >= from && (b.time < to || (closing && b.time <= to))) count += static_cast<std::size_t>(std::max(b.count, 0));
    }
    _emitDebt += std::max(rateOverTime, 0.0f) * (to - from);
    const float whole = std::floor(_emitDebt);
    // A rate beyond what the store holds fills it; the float is never cast out of range.
    if (whole < static_cast<float>(kMaxParticles)) {
        _emitDebt -= whole;
        count += static_cast<std::size_t>(whole);
    } else {
        _emitDebt = 0.0f;
        count += static_cast<std::size_t>(kMaxParticles);
    }
    Emit(count);
}

void ParticleEffect::Emit(std::size_t count) {
    // Never past the store made at Play: growing it here would allocate mid-frame.
    const std::size_t cap = std::min(static_cast<std::size_t>(std::max(maxParticles, 0)), _particles.capacity());
    const std::size_t room = cap > _particles.size() ? cap - _particles.size() : 0;
    const std::size_t n = std::min(room, count);
    if (n == 0) return;
    const Transform* t = transform();
    const bool world = simulationSpace == SimulationSpace::World;
    const Vec3 origin = world ? t->position() : Vec3::zero();
    const Quat rotation = world ? t->rotation() : Quat::identity();
    const float cosSpread = std::cos(std::clamp(spreadAngle, 0.0f, 180.0f) * Mathf::Deg2Rad);
    for (std::size_t i = 0; i < n; ++i) {
        // Uniform over the cap of the unit sphere within the cone around forward.
        const float z = 1.0f - ParticleRandom() * (1.0f - cosSpread);
        const float ring = std::sqrt(std::max(0.0f, 1.0f - z * z));
        const float turn = ParticleRandom() * 2.0f * Mathf::kPI;
        const Vec3 direction{ring * std::cos(turn), ring * std::sin(turn), z};
        _particles.push_back({origin, rotation * direction * startSpeed, 0.0f, std::max(startLifetime, 0.0f)});
    }
}

std::span<const Billboard> ParticleEffect::Billboards() {
    _billboards.clear();
    const Transform* t = transform();
    const bool local = simulationSpace == SimulationSpace::Local;
    for (const Particle& p : _particles) {
        const float life = p.lifetime > 0.0f ? std::clamp(p.age / p.lifetime, 0.0f, 1.0f) : 1.0f;
        const Vec3 at = local ? t->TransformPoint(p.position) : p.position;
        const float size = startSize * (sizeOverLifeStart + (sizeOverLifeEnd - sizeOverLifeStart) * life);
        _billboards.push_back({{at.x, at.y, at.z}, size, Blend(startColor, endColor, life)});
    }
    return _billboards;
}

}  // namespace engine
