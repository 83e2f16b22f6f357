#pragma once

#include "engine/data/registry.h"

// The platform's master audio (a pause flag for all sound and a master volume 0 to 1) that
// respects the global pause: a value set while an advert is up applies when the pause ends.
class AudioListener {
public:
    [[nodiscard]] static bool pause();
    static void set_pause(bool value);
    [[nodiscard]] static float volume();
    static void set_volume(float value);

    static void Register(engine::TypeBuilder<AudioListener>& t);
};
