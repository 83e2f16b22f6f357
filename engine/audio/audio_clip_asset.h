#pragma once

// Makes sound clips loadable by content path: after RegisterAudioClipAsset(),
// Assets::Load<AudioClip>("Audio/explosion_near") finds Audio/explosion_near.wav (or .ogg,
// .flac) in the content roots and decodes it once; the cache hands out the same clip after.
// Header-only on purpose: the audio library sits beside the data layer, not above it, so the
// call lives in whatever links both (the app's start-up, test programs of the game).

#include "engine/audio/audio_clip.h"
#include "engine/data/asset.h"

namespace engine {

inline void RegisterAudioClipAsset() {
    Assets::RegisterLoader<AudioClip>({".wav", ".ogg", ".flac"},
                                      [](const std::filesystem::path& file) { return AudioClip::LoadFile(file); });
}

}  // namespace engine
