/*
 * Turns a score file into a playable clip. MakeScoreClip reads the JSON, follows a pointer to
 * another score if there is one, parses the result, checks the layer and renders it to samples. A
 * static initializer at the end installs it as the engine's maker for such files.
 */
#include "game/Music/score_clip.h"

#include "game/Music/score_synth.h"

#include "engine/audio/audio_clip_asset.h"
#include "engine/core/error.h"
#include "engine/data/asset.h"
#include "engine/data/json.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <string>
#include <string_view>

namespace Varnelo::Music {
namespace {

engine::Json ReadJson(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw engine::Error("cannot read the score " + file.string());
    // Without a callback or exceptions, bad syntax comes back as a discarded value, which the next
    // line turns into an error naming the file.
    engine::Json j = engine::Json::parse(in, nullptr, false);
    if (j.is_discarded()) throw engine::Error(file.string() + ": not valid JSON");
    return j;
}

}  // namespace

std::shared_ptr<engine::AudioClip> MakeScoreClip(const std::filesystem::path& file) {
    const engine::Json j = ReadJson(file);
    std::string layer = "base";
    std::filesystem::path scoreFile = file;
    engine::Json score = j;
    if (j.is_object() && j.contains("score")) {
        if (!j["score"].is_string()) throw engine::Error(file.string() + ": 'score' names a score file");
        if (const auto it = j.find("layer"); it != j.end()) {
            if (!it->is_string()) throw engine::Error(file.string() + ": 'layer' is a layer's name");
            layer = it->get<std::string>();
        }
        static constexpr std::array<std::string_view, 1> kExtensions{".score"};
        const auto found = engine::Assets::FindFile(j["score"].get<std::string>(), kExtensions);
        if (!found) throw engine::Error(file.string() + ": no score '" + j["score"].get<std::string>() + "'");
        scoreFile = *found;
        score = ReadJson(scoreFile);
        // One hop only, so pointers cannot chain or loop.
        if (score.is_object() && score.contains("score"))
            throw engine::Error(file.string() + ": '" + scoreFile.string() + "' points on to another score");
    }
    const Score parsed = ParseScore(score, scoreFile.string());
    const std::vector<std::string> layers = parsed.layers();
    // Rendering an unknown layer would give plain silence, so the name is checked first.
    if (std::find(layers.begin(), layers.end(), layer) == layers.end())
        throw engine::Error(file.string() + ": the score has no layer '" + layer + "'");
    // Mono, at the score's own rate, named after the requested file, not the score it points to.
    return engine::AudioClip::FromSamples(RenderLayer(parsed, layer), 1, parsed.rate, file.stem().string());
}

namespace {
// The engine's clip loader hands ".score" files here.
[[maybe_unused]] const bool kMakerSet = [] {
    engine::ScoreClipMaker() = MakeScoreClip;
    return true;
}();
}  // namespace

}  // namespace Varnelo::Music
