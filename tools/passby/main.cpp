// passby CLIP.wav OUT.wav SPEED MISS [MIN MAX]: CLIP, looping, flies along a straight line at
// SPEED m/s, passing MISS metres to the side of the listener, from 3 s before the pass to 3 s
// after; heard through the mixer with the Doppler level and roll-off of the game's effect
// channel (1 and 1) and written as 16-bit stereo WAV at 48 kHz.

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_device.h"
#include "engine/audio/audio_mixer.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 5 && argc != 7) {
        std::fprintf(stderr, "usage: passby CLIP.wav OUT.wav SPEED MISS [MIN MAX]\n");
        return 2;
    }
    try {
        constexpr int kRate = 48000;
        constexpr int kBlock = 480;  // 10 ms frames, as a game's
        const float speed = std::strtof(argv[3], nullptr), miss = std::strtof(argv[4], nullptr);
        engine::AudioDevice device(engine::AudioMode::Loopback, kRate);
        engine::AudioMixer mixer(device, 4);
        const auto clip = engine::AudioClip::LoadFile(argv[1]);
        engine::VoiceParams p;
        p.loop = true;
        p.spatialBlend = 1;
        p.minDistance = argc == 7 ? std::strtof(argv[5], nullptr) : 20;
        p.maxDistance = argc == 7 ? std::strtof(argv[6], nullptr) : 1500;
        p.dopplerLevel = 1;
        p.velocity = {0, 0, -speed};
        const float seconds = 6;
        p.position = {miss, 0, speed * seconds / 2};
        mixer.SetListener({}, {1, 0, 0}, {0, 1, 0});
        const engine::VoiceId id = mixer.Play(*clip, p);
        std::vector<float> block(2 * kBlock);
        std::vector<short> pcm;
        for (int b = 0; b < static_cast<int>(seconds * kRate / kBlock); ++b) {
            const float t = static_cast<float>(b * kBlock) / kRate;
            mixer.SetPosition(id, {miss, 0, speed * (seconds / 2 - t)});
            device.Render(block);
            for (float v : block) pcm.push_back(static_cast<short>(std::lrint(std::clamp(v, -1.0f, 1.0f) * 32767)));
        }
        SF_INFO info{};
        info.samplerate = kRate;
        info.channels = 2;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        SNDFILE* file = sf_open(argv[2], SFM_WRITE, &info);
        if (!file) {
            std::fprintf(stderr, "passby: cannot write %s\n", argv[2]);
            return 1;
        }
        sf_writef_short(file, pcm.data(), static_cast<sf_count_t>(pcm.size() / 2));
        sf_close(file);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "passby: %s\n", e.what());
        return 1;
    }
    return 0;
}
