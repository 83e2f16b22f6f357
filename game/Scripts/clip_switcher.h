#pragma once

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/data/registry.h"

#include <memory>
#include <vector>

// Plays one of a list of music tracks on an audio source and changes track with a fade: out at
// one volume unit per second, swap, in at half a unit per second up to `volume`.
class ClipSwitcher : public engine::Component {
public:
    struct Clip {
        std::shared_ptr<engine::AudioClip> source;

        static void Register(engine::TypeBuilder<Clip>& t);
    };

    // The fade-in's goal; changing it moves only later fade-in steps.
    [[nodiscard]] float volume() const { return _volume; }
    void set_volume(float value) { _volume = value; }
    // The source the tracks play on: the one set in the scene, else the object's own.
    [[nodiscard]] engine::AudioSource* source();

    // Starts a change to track i unless it is already the current one. An index outside the
    // tracks is refused with an error.
    void Switch(int i);
    // The next track, wrapping; refused with an error when there are no tracks.
    void SwitchNext();

    static void Register(engine::TypeBuilder<ClipSwitcher>& t);

private:
    engine::Routine Switching();

    int current = 0;
    float _volume = 1;
    std::vector<Clip> clips;
    engine::Ref<engine::AudioSource> _source;
};
