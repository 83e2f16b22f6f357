// scorerender SCORE LAYER OUT.wav [LAYER...]: the named layers of a score file, mixed as the game
// plays them at full swell, written as a 16-bit mono WAV at the score's rate.

#include "game/Music/score.h"
#include "game/Music/score_synth.h"

#include "engine/data/json.h"

#include <sndfile.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <fstream>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: scorerender SCORE OUT.wav LAYER [LAYER...]\n");
        return 2;
    }
    try {
        std::ifstream in(argv[1], std::ios::binary);
        const Varnelo::Music::Score score = Varnelo::Music::ParseScore(engine::Json::parse(in), argv[1]);
        std::vector<int> mix;
        for (int a = 3; a < argc; ++a) {
            const std::vector<int16_t> layer = Varnelo::Music::RenderLayer(score, argv[a]);
            if (mix.empty()) mix.assign(layer.size(), 0);
            for (std::size_t i = 0; i < layer.size(); ++i) mix[i] += layer[i];
        }
        std::vector<int16_t> pcm(mix.size());
        for (std::size_t i = 0; i < mix.size(); ++i) pcm[i] = static_cast<int16_t>(std::clamp(mix[i], -32767, 32767));
        SF_INFO info{};
        info.samplerate = score.rate;
        info.channels = 1;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        SNDFILE* file = sf_open(argv[2], SFM_WRITE, &info);
        if (!file) {
            std::fprintf(stderr, "scorerender: cannot write %s\n", argv[2]);
            return 1;
        }
        sf_write_short(file, pcm.data(), static_cast<sf_count_t>(pcm.size()));
        sf_close(file);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "scorerender: %s\n", e.what());
        return 1;
    }
    return 0;
}
