#pragma once

// Makes sound clips loadable by content path: after RegisterAudioClipAsset(),
// Assets::Load<AudioClip>("Audio/explosion_near") finds Audio/explosion_near.wav (or .ogg,
// .flac) in the content roots and decodes it once; the cache hands out the same clip after.
// Header-only on purpose: the audio library sits beside the data layer, not above it, so the
// call lives in whatever links both (the app's start-up, test programs of the game).

#include "engine/audio/audio_clip.h"
#include "engine/core/error.h"
#include "engine/data/asset.h"

#include <functional>

namespace engine {

// Clips that are made rather than read: a ".score" file is handed to the maker that whoever
// knows how to play a score sets (the game's music synthesiser), which returns the rendered clip.
using ClipMaker = std::function<std::shared_ptr<AudioClip>(const std::filesystem::path&)>;
inline ClipMaker& ScoreClipMaker() {
    static ClipMaker maker;
    return maker;
}

inline void RegisterAudioClipAsset() {
    Assets::RegisterLoader<AudioClip>({".wav", ".ogg", ".flac", ".score"}, [](const std::filesystem::path& file) {
        if (file.extension() != ".score") return AudioClip::LoadFile(file);
        if (!ScoreClipMaker()) throw Error("no synthesiser for the score " + file.string());
        return ScoreClipMaker()(file);
    });
}

}  // namespace engine
