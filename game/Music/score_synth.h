#pragma once

#include "game/Music/score.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace Varnelo::Music {

// Every layer's peak stays below this share of full scale (-1 dBFS), whatever the score asks.
constexpr float kMaxPeak = 0.891f;

// Renders one layer of the score (every pattern in that layer) as mono samples at the score's
// rate, exactly score.seconds() long, the tails past the end folded onto the start so the clip
// loops. The same score gives the same samples on every run and machine. Every layer of a score
// goes through the same gain and soft limit, so layers played together keep their balance.
[[nodiscard]] std::vector<int16_t> RenderLayer(const Score& score, std::string_view layer);

}  // namespace Varnelo::Music
