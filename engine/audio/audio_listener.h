#pragma once

#include "engine/core/component.h"

namespace engine {

class AudioSystem;

// Marks the object whose pose the player hears from (put it on the drawing camera). Of the
// active listeners the most recently activated one is heard; with none, the world origin.
class AudioListener : public Component {
public:
    ~AudioListener() override;

    // The world this listener hears: how strongly motion shifts pitch [>= 0] and how fast sound
    // travels, m/s (the delay of a far blast) [> 0].
    float dopplerFactor = 1;
    float speedOfSound = 343.3f;
    // How much of the world's sounds the land around gives back (see AudioMixer::SetReverb).
    float reverb = 0;

    void OnActivate() override;
    void OnDeactivate() override;

private:
    friend class AudioSystem;
    AudioSystem* _system = nullptr;
};

}  // namespace engine
