#pragma once

#include "engine/audio/audio_clip.h"

#include <filesystem>
#include <memory>

namespace Varnelo::Music {

// Makes the clip a ".score" file names, found by the asset loader like any clip
// ("Music/battle" -> Music/battle.score). The file is either a score, heard as its "base"
// layer, or a pointer to one layer of another score: {"score": "Music/battle", "layer": "drive"}.
// Broken data raises engine::Error naming the file.
[[nodiscard]] std::shared_ptr<engine::AudioClip> MakeScoreClip(const std::filesystem::path& file);

}  // namespace Varnelo::Music
