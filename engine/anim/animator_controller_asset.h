#pragma once

// Makes animator controllers loadable by content path: after RegisterAnimatorControllerAsset(),
// Assets::Load<AnimatorController>("animations/eyes") reads animations/eyes.json once and the
// cache shares it. Header-only, so the animation library does not need the data layer's
// compiled code until the app or a test program calls it at start-up.

#include "engine/anim/animator_controller.h"
#include "engine/data/asset.h"

namespace engine {

inline void RegisterAnimatorControllerAsset() {
    Assets::RegisterLoader<AnimatorController>({".json"}, [](const std::filesystem::path& file) {
        // Controllers are immutable once read; the loader's interface is not const-aware.
        return std::const_pointer_cast<AnimatorController>(AnimatorController::LoadFile(file));
    });
}

}  // namespace engine
