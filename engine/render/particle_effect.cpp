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

// A jump farther than this in one step is a teleport, not a drive: it raises no dust.
constexpr float kLongestStride = 5.0f;

float& DetailShare() {
    static float share = 1.0f;
    return share;
}

Color Blend(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

using Particle = ParticleEffect::Particle;

// Ages every particle by dt, drops the dead and moves the rest.
void Age(std::vector<Particle>& particles, float dt, Vec3 gravity, Vec3 wind, float drag) {
    const float slowing = std::clamp(1.0f - std::max(drag, 0.0f) * dt, 0.0f, 1.0f);
    for (std::size_t i = 0; i < particles.size();) {
        Particle& p = particles[i];
        p.age += dt;
        if (p.age >= p.lifetime) {
            p = particles.back();
            particles.pop_back();
            continue;
        }
        p.velocity = (p.velocity + gravity * dt) * slowing;
        p.position += (p.velocity + wind) * dt;
        ++i;
    }
}

// How a particle looks over its life.
struct Look {
    float startSize, sizeOverLifeStart, sizeOverLifeEnd;
    Color startColor, endColor;
};

Billboard Drawn(const Particle& p, Vec3 at, const Look& look) {
    const float life = p.lifetime > 0.0f ? std::clamp(p.age / p.lifetime, 0.0f, 1.0f) : 1.0f;
    const float size = look.startSize * (look.sizeOverLifeStart + (look.sizeOverLifeEnd - look.sizeOverLifeStart) * life);
    return {{at.x, at.y, at.z}, size, Blend(look.startColor, look.endColor, life)};
}

// The particles of a lingering effect whose object is gone, in world space.
struct Remnant {
    Look look;
    Vec3 gravity, wind;
    float drag = 0.0f;
    std::shared_ptr<Material> material;
    std::vector<Particle> particles;
    std::vector<Billboard> billboards;
};

// Slots are kept and reused once their particles have died, so a remnant costs its storage once.
std::vector<Remnant>& Remnants() {
    static std::vector<Remnant> remnants;
    return remnants;
}

}  // namespace

ParticleEffect::ParticleEffect() = default;

void ParticleEffect::SetDetail(float share) { DetailShare() = std::isfinite(share) ? std::clamp(share, 0.1f, 1.0f) : 1.0f; }

float ParticleEffect::detail() { return DetailShare(); }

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

void ParticleEffect::OnMarkedForDestroy() {
    if (!linger || simulationSpace != SimulationSpace::World || _particles.empty()) return;
    std::vector<Remnant>& remnants = Remnants();
    auto slot = std::find_if(remnants.begin(), remnants.end(), [](const Remnant& r) { return r.particles.empty(); });
    if (slot == remnants.end()) slot = remnants.insert(remnants.end(), Remnant{});
    slot->look = {startSize, sizeOverLifeStart, sizeOverLifeEnd, startColor, endColor};
    slot->gravity = {0.0f, -kGravity * gravityModifier, 0.0f};
    slot->wind = drift;
    slot->drag = drag;
    slot->material = material;
    // The effect is going: its store becomes the remnant's.
    slot->particles.swap(_particles);
    _particles.clear();
    slot->billboards.reserve(slot->particles.capacity());
    _playing = _emitting = false;
}

std::size_t ParticleEffect::remnantParticles() {
    std::size_t n = 0;
    for (const Remnant& r : Remnants()) n += r.particles.size();
    return n;
}

void ParticleEffect::StepRemnants(float dt, Renderer* renderer) {
    if (!(dt >= 0.0f)) return;
    for (Remnant& r : Remnants()) {
        if (r.particles.empty()) continue;
        Age(r.particles, dt, r.gravity, r.wind, r.drag);
        if (!renderer || r.particles.empty()) continue;
        r.billboards.clear();
        for (const Particle& p : r.particles) r.billboards.push_back(Drawn(p, p.position, r.look));
        if (r.material) {
            renderer->SubmitBillboards(r.billboards, r.material->Resolve(*renderer).texture, r.material->mode);
        } else {
            renderer->SubmitBillboards(r.billboards, {}, MaterialMode::Additive);
        }
    }
}

void ParticleEffect::ClearRemnants() {
    for (Remnant& r : Remnants()) r.particles.clear();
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
    _moved = false;
    _playing = _emitting = true;
}

void ParticleEffect::Stop() {
    if (!_playing) return;
    _emitting = false;
    if (_particles.empty()) Finish();
}

void ParticleEffect::Finish() {
    if (!_playing) return;
    // Cleared before the object is destroyed, so a second call returns at the guard above.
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
    Vec3 wind = drift;
    if (simulationSpace == SimulationSpace::Local) {
        gravity = t->InverseTransformDirection(gravity);
        wind = t->InverseTransformDirection(wind);
    }
    Age(_particles, dt, gravity, wind, drag);

    const Vec3 here = t->position();
    if (_moved && _emitting && rateOverDistance > 0.0f) {
        const float stride = Vec3::Distance(here, _lastPosition);
        if (stride <= kLongestStride) _emitDebt += stride * rateOverDistance * DetailShare();
    }
    _lastPosition = here;
    _moved = true;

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
        if (b.time >= from && (b.time < to || (closing && b.time <= to)) && b.count > 0)
            count += static_cast<std::size_t>(std::ceil(static_cast<float>(b.count) * DetailShare()));
    }
    _emitDebt += std::max(rateOverTime, 0.0f) * (to - from) * DetailShare();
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
    const Vec3 origin = world ? t->TransformPoint(offset) : offset;
    const Vec3 axis = direction.sqrMagnitude() > 1e-12f ? direction.normalized() : Vec3::forward();
    const Quat rotation = (world ? t->rotation() : Quat::identity()) * Quat::FromToRotation(Vec3::forward(), axis);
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
    const Look look{startSize, sizeOverLifeStart, sizeOverLifeEnd, startColor, endColor};
    for (const Particle& p : _particles) _billboards.push_back(Drawn(p, local ? t->TransformPoint(p.position) : p.position, look));
    return _billboards;
}

}  // namespace engine
