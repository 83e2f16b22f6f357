#pragma once

#include "engine/data/asset.h"
#include "engine/data/registry.h"

// The global pause while an advert is up: time stands still and all sound is paused and muted;
// what was there before comes back when it ends. A data asset ("AdsHandler") so the advert's
// events can reach it through wiring; all its state is static.
class AdsHandler : public engine::Asset {
public:
    // What the pause puts back, and where the wrappers Time and AudioListener keep a value set
    // while the pause is on.
    static bool pauseBuffer;
    static float volumeBuffer;
    static float timeBuffer;

    [[nodiscard]] static bool globalPause() { return _globalPause; }
    // On: saves the master pause flag, master volume and time scale, then pauses, mutes and
    // stops time. Off: puts the saved three back. Setting the current value does nothing.
    static void set_globalPause(bool value);

    void OnAdOpen();
    void OnAdClose();

    // How many times an advert reported it opened in this run: lets a waiting countdown tell an
    // opened advert from one that never came.
    [[nodiscard]] static int openCount() { return _openCount; }

    // Back to a fresh run (tests): pause off, buffers zero.
    static void Reset();

    static void Register(engine::TypeBuilder<AdsHandler>& t);

private:
    static bool _globalPause;
    static int _openCount;
};
