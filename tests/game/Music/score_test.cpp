// The music is played from scores in the content: rendered at load, long, seamless and the same
// on every run; a broken score is refused with the file and field named.

#include "tests/game/game_fixture.h"

#include "game/Music/score.h"
#include "game/Music/score_synth.h"

#include "engine/audio/audio_clip.h"
#include "engine/core/error.h"
#include "engine/data/asset.h"
#include "engine/data/json.h"
#include "engine/runtime/runtime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using Varnelo::Music::ParseScore;
using Varnelo::Music::RenderLayer;

class ShippedScore : public game_testing::GameFixture {
protected:
    ShippedScore() {
        UseContent({});
        engine::Runtime::RegisterEngineTypes();
    }
    // Returns a value, so it can only use EXPECT, which does not stop the test. A caller that
    // reads the clip in a loop asserts on it first.
    static std::shared_ptr<engine::AudioClip> Clip(const char* path) {
        auto clip = engine::Assets::Load<engine::AudioClip>(path);
        EXPECT_TRUE(clip) << path;
        return clip;
    }
};

TEST_F(ShippedScore, EachThemeAndLayerIsLongAudibleUnclippedAndJoinsItsStart) {
    for (const char* path : {"Music/menu", "Music/battle", "Music/battle_drive", "Music/battle_danger"}) {
        SCOPED_TRACE(path);
        const auto clip = Clip(path);
        ASSERT_TRUE(clip);
        EXPECT_GE(clip->length(), 90.0f);
        const std::size_t n = clip->sampleCount();
        // One pass gathers the squares for the loudness, the squares of the steps between
        // neighbouring samples, and the highest absolute value.
        double sumSquares = 0, stepSquares = 0;
        float peak = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const float s = clip->sample(i);
            sumSquares += s * s;
            peak = std::max(peak, std::abs(s));
            // The first sample has no neighbour before it, so there are n - 1 steps, which is also
            // the divisor for their mean below.
            if (i > 0) stepSquares += (s - clip->sample(i - 1)) * (s - clip->sample(i - 1));
        }
        EXPECT_GT(std::sqrt(sumSquares / static_cast<double>(n)), 0.01) << "too quiet to hear";
        // Below -1 dB means a peak under about 0.89 of full scale. Silence would pass this, as its
        // logarithm is minus infinity, but the loudness check above catches it.
        EXPECT_LT(20 * std::log10(peak), -1.0) << "peak " << peak;
        // The loop point: the step from the last sample back to the first is an ordinary one.
        const double typicalStep = std::sqrt(stepSquares / static_cast<double>(n - 1));
        // A jump much larger than the usual step would be heard as a click each time the music
        // loops. Three times the root mean square step leaves room for an ordinary steep spot.
        EXPECT_LE(std::abs(clip->sample(0) - clip->sample(n - 1)), 3 * typicalStep);
    }
    // The battle's layers play together: one length to the sample.
    EXPECT_EQ(Clip("Music/battle")->sampleCount(), Clip("Music/battle_drive")->sampleCount());
    EXPECT_EQ(Clip("Music/battle")->sampleCount(), Clip("Music/battle_danger")->sampleCount());
}

TEST_F(ShippedScore, TheThemesChangeAcrossTheirSections) {
    // No theme is one short figure over and over: its first and its middle stretch differ.
    for (const char* path : {"Music/menu", "Music/battle"}) {
        const auto clip = Clip(path);
        ASSERT_TRUE(clip);
        // Two seconds of samples. The first stretch runs from second 2 to 4, the other covers two
        // seconds from the middle, so the clip must be at least four seconds long.
        const std::size_t bar = static_cast<std::size_t>(clip->sampleRate()) * 2;
        double differs = 0, level = 0;
        for (std::size_t i = 0; i < bar; ++i) {
            const float a = clip->sample(bar + i), b = clip->sample(clip->sampleCount() / 2 + i);
            differs += (a - b) * (a - b);
            level += a * a + b * b;
        }
        // Equal stretches give 0, and unrelated ones give about the whole level, since their
        // products cancel out. Half the level is the line between a repeat and a change.
        EXPECT_GT(differs, 0.5 * level) << path;
    }
}

// At tempo 120 a beat lasts half a second, so two bars of four beats make 4 seconds, or 32000
// samples at rate 8000. Pattern a is one bar long and is played twice, which puts its chord at
// beats 3.5 and 7.5. It names no layer and so lands in "base".
engine::Json Tiny() {
    return engine::Json::parse(R"({"rate": 8000, "tempo": 120, "seed": 3,
        "instruments": {"p": {"kind": "pluck"}, "k": {"kind": "kick"}},
        "patterns": {"a": {"instrument": "p", "bars": 1, "notes": [[0, 60, 1, 0.8], [3.5, [64, 67], 1]]},
                     "b": {"instrument": "k", "layer": "beat", "notes": [[0, 36, 1]]}},
        "sections": [{"bars": 2, "patterns": ["a", "b"]}]})");
}

TEST(Score, TheSameScoreRendersTheSameSamplesAndLayersApart) {
    const auto score = ParseScore(Tiny(), "tiny");
    EXPECT_DOUBLE_EQ(score.seconds(), 4.0);
    EXPECT_EQ(score.layers(), (std::vector<std::string>{"base", "beat"}));
    const auto once = RenderLayer(score, "base");
    EXPECT_EQ(once.size(), 4u * 8000u);
    // Compared sample by sample without a tolerance: rendering must not depend on anything left
    // over from an earlier call.
    EXPECT_EQ(once, RenderLayer(score, "base"));
    EXPECT_NE(once, RenderLayer(score, "beat"));
    // The note at beat 7.5 rings past the end and goes on at the start of the loop.
    float headOfLoop = 0;
    // 400 samples are the first 50 ms at this rate. Dividing by 32767 brings 16-bit values to the
    // range of -1 to 1.
    for (std::size_t i = 0; i < 400; ++i) headOfLoop = std::max(headOfLoop, std::abs(once[i] / 32767.0f));
    EXPECT_GT(headOfLoop, 0.01f);
}

TEST(Score, BrokenScoresAreRefusedWithTheFieldNamed) {
    struct Case {
        const char* what;
        const char* pointer;  // JSON pointer of the value replaced
        engine::Json value;
        const char* says;
    };
    // Every case swaps one value of a score that is otherwise valid, so the refusal can only come
    // from that field. The pitch of 130, for example, replaces the 60 of the first note and lies
    // above 127, the highest MIDI note.
    const Case cases[] = {
        {"an unknown kind", "/instruments/p/kind", "violin", "unknown instrument kind 'violin'"},
        {"a pattern of no instrument", "/patterns/a/instrument", "q", "no instrument 'q'"},
        {"a section of no pattern", "/sections/0/patterns/0", "zz", "names a pattern that is not there"},
        {"a pitch off the keyboard", "/patterns/a/notes/0/1", 130, "a pitch is a MIDI note"},
        {"a note of no length", "/patterns/a/notes/0/2", 0, "its length above 0"},
        {"a tempo of nothing", "/tempo", 0, "'tempo' must be at least"},
        {"a negative seed", "/seed", -1, "'seed' must be a whole number"},
        {"no sections", "/sections", engine::Json::array(), "needs a section"},
    };
    for (const Case& c : cases) {
        // A fresh score each time, or the faults of earlier cases would pile up and the first one
        // found would hide the rest.
        engine::Json j = Tiny();
        // The pointer must lead to a value that exists. A misspelt key would be added as a new
        // member and leave the score unbroken.
        j[engine::Json::json_pointer(c.pointer)] = c.value;
        try {
            (void)ParseScore(j, "tiny.score");
            ADD_FAILURE() << c.what << " was accepted";
        } catch (const engine::Error& e) {
            // The message has to name both the file passed to ParseScore and the fault. An
            // exception of another type is not caught here and fails the test.
            const std::string message = e.what();
            EXPECT_NE(message.find("tiny.score"), std::string::npos) << message;
            EXPECT_NE(message.find(c.says), std::string::npos) << c.what << ": " << message;
        }
    }
}

}  // namespace
