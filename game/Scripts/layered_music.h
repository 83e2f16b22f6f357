#pragma once

#include "game/Scripts/audio.h"

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/data/registry.h"

#include <vector>

class FPV;
class TankEnemy;

// The battle music in layers: extra parts (drums that drive, strings and brass for danger) play in
// time with the main track and swell while the battle turns on the player (a tank answering, a
// drone close by), calming down after. Each layer's swell is its source's mixGain, a gain apart
// from its volume, which follows the main track's (the music setting and the track changes set
// that), so neither undoes the other. The layers sound only while the main track plays `track`.
class LayeredMusic : public engine::Component {
public:
    struct Layer {
        engine::Ref<engine::AudioSource> source;
        // The layer's gain when all is calm, and at the height of the danger [0, 1].
        float calm = 0;
        float danger = 1;

        static void Register(engine::TypeBuilder<Layer>& t);
    };

    engine::Ref<engine::AudioSource> main;
    Audio::Clip track;
    std::vector<Layer> layers;
    // Share of the full swell gained a second while in danger, and lost a second after.
    float rise = 0.5f;
    float fall = 0.08f;
    // A tank's answer counts as danger for this long (its launch comes ten seconds in).
    float answerSeconds = 14;
    // A drone nearer than this to the main track's listener (metres) is danger.
    float droneDistance = 150;
    // Layers further than this from the main track's time are put back in step (seconds).
    float drift = 0.04f;

    // 0 calm, 1 at the height of the danger, as heard now.
    [[nodiscard]] float swell() const { return _swell; }
    [[nodiscard]] bool inDanger() const;

    void OnActivate() override;
    void OnDeactivate() override;
    void OnFrame() override;

    static void Register(engine::TypeBuilder<LayeredMusic>& t);

private:
    void OnAnswer(TankEnemy& tank);
    void OnDrone(FPV& drone);
    [[nodiscard]] bool DroneNear() const;
    void Follow(engine::AudioSource& from, engine::AudioSource& layer, bool sounding, float gain) const;

    float _swell = 0;
    float _answerLeft = 0;
    std::vector<engine::Ref<FPV>> _drones;
};
