/*
 * Drives extra music layers from how dangerous the battle is. Tank answers and drone arrivals come
 * in through static actions, subscribed only while the component is active, and set a countdown
 * and a list of drones. Each frame inDanger combines the two, the swell eases toward the result,
 * and Follow applies volume, gain and playback time to every layer that has a source.
 */
#include "game/Scripts/layered_music.h"

#include "game/Scripts/Enemy/tank_enemy.h"
#include "game/Scripts/fpv.h"

#include "engine/audio/audio_system.h"
#include "engine/core/time.h"
#include "engine/data/scene_file.h"
#include "engine/math/mathf.h"

#include <algorithm>
#include <cmath>

namespace {
// Drones followed at once; a swarm beyond this shares the danger of the first ones.
constexpr std::size_t kMaxDrones = 16;
}  // namespace

void LayeredMusic::OnActivate() {
    _drones.reserve(kMaxDrones);
    TankEnemy::onAnswer.Add(this, &LayeredMusic::OnAnswer);
    FPV::onArrive.Add(this, &LayeredMusic::OnDrone);
}

// The actions are static and do not belong to this component, so each Add in OnActivate needs its
// matching Remove here.
void LayeredMusic::OnDeactivate() {
    TankEnemy::onAnswer.Remove(this, &LayeredMusic::OnAnswer);
    FPV::onArrive.Remove(this, &LayeredMusic::OnDrone);
    for (Layer& layer : layers)
        if (engine::AudioSource* s = layer.source.get()) s->Stop();
}

// Restarts the countdown instead of adding to it: with 14 s, answers at 0 s and 5 s mean danger
// until 19 s, not 28 s.
void LayeredMusic::OnAnswer(TankEnemy& /*tank*/) { _answerLeft = answerSeconds; }

void LayeredMusic::OnDrone(FPV& drone) {
    // Drones that are gone are dropped before the count, so they do not use up places that a new
    // arrival could take.
    std::erase_if(_drones, [](const engine::Ref<FPV>& d) { return !d; });
    if (_drones.size() < kMaxDrones) _drones.emplace_back(&drone);
}

bool LayeredMusic::DroneNear() const {
    const engine::AudioSystem* audio = engine::AudioSystem::Current();
    if (!audio) return false;
    const engine::Vec3 ears = audio->listenerPosition();
    return std::any_of(_drones.begin(), _drones.end(), [&](const engine::Ref<FPV>& d) {
        const FPV* drone = d.get();
        return drone && engine::Vec3::Distance(drone->transform()->position(), ears) < droneDistance;
    });
}

bool LayeredMusic::inDanger() const { return _answerLeft > 0 || DroneNear(); }

// Volume and gain are written even when the layer is not sounding, so it starts at the right
// level.
void LayeredMusic::Follow(engine::AudioSource& from, engine::AudioSource& layer, bool sounding, float gain) const {
    layer.volume = from.volume;
    layer.mixGain = gain;
    if (!sounding) {
        if (layer.isPlaying()) layer.Stop();
        return;
    }
    if (!layer.isPlaying()) {
        layer.loop = true;
        layer.Play();
        // A layer starting mid-track joins at the track's present time, not at its own beginning.
        layer.set_time(from.time());
        return;
    }
    // Both loops have the track's length; a layer that slipped (a dropped frame, a seek of the
    // track) is put back where the track is.
    const float length = track ? track->length() : 0.0f;
    float apart = std::abs(layer.time() - from.time());
    // Takes the shorter way round the loop. On a 60 s track, a layer at 59.99 and the track at
    // 0.01 look 59.98 apart but are really 0.02 apart, within the default drift, so no needless
    // jump is made at the seam.
    if (length > 0) apart = std::min(apart, length - apart);
    if (apart > drift) layer.set_time(from.time());
}

void LayeredMusic::OnFrame() {
    const float dt = engine::Time::deltaTime();
    // While time stands still the countdown and swell hold, but the layers below still follow the
    // main track's volume and state.
    if (dt > 0) {
        _answerLeft = std::max(0.0f, _answerLeft - dt);
        const float toward = inDanger() ? 1.0f : 0.0f;
        // With the defaults a full swell takes 1 / 0.5 = 2 s to build and 1 / 0.08 = 12.5 s to die
        // away. The min and max on the next line stop it at the goal.
        const float step = (toward > _swell ? rise : fall) * dt;
        _swell = toward > _swell ? std::min(toward, _swell + step) : std::max(toward, _swell - step);
    }
    engine::AudioSource* from = main.get();
    // Compares the clip itself, so the layers stop as soon as the main source is given another
    // track.
    const bool sounding = from && from->isPlaying() && track && from->clip == track;
    for (Layer& layer : layers) {
        engine::AudioSource* s = layer.source.get();
        if (!s) continue;
        // Linear blend: calm 0.2, danger 1 and a swell of 0.5 give 0.6.
        const float gain = layer.calm + (layer.danger - layer.calm) * _swell;
        if (from) Follow(*from, *s, sounding, gain);
    }
}

void LayeredMusic::Layer::Register(engine::TypeBuilder<Layer>& t) {
    t.Name("LayeredMusic.Layer")
        .Field("source", &Layer::source)
        .Field("calm", &Layer::calm)
        .Field("danger", &Layer::danger);
}

void LayeredMusic::Register(engine::TypeBuilder<LayeredMusic>& t) {
    t.Name("LayeredMusic")
        .Field("main", &LayeredMusic::main)
        .Field("track", &LayeredMusic::track)
        .Field("layers", &LayeredMusic::layers)
        .Field("rise", &LayeredMusic::rise)
        .Field("fall", &LayeredMusic::fall)
        .Field("answerSeconds", &LayeredMusic::answerSeconds)
        .Field("droneDistance", &LayeredMusic::droneDistance)
        .Field("drift", &LayeredMusic::drift);
}

CROSSWIRE_REGISTER(LayeredMusic)
