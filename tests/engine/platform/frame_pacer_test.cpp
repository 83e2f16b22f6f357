#include "engine/platform/frame_pacer.h"

#include <gtest/gtest.h>

#include <vector>

namespace engine {
namespace {

constexpr float k60 = 1.0f / 60;

// A run of frames, each taking `work` seconds before its swap returns, with the pacer's sleep
// slept exactly: what each frame then lasts, from swap to swap.
std::vector<float> PaceFrames(FramePacer& pacer, float work, int frames) {
    std::vector<float> lengths;
    float sleep = 0;
    for (int i = 0; i < frames; ++i) {
        const float length = sleep + work;
        lengths.push_back(length);
        sleep = pacer.FramePresented(length);
    }
    return lengths;
}

TEST(FramePacerTest, HoldsTheLimitWhereSyncDoesNotAndLeavesAWorkingSyncAlone) {
    struct Case {
        const char* what;
        FramePacer::Settings settings;
        float work;        // the frame's own time (a working sync's wait included)
        float settled;     // what a frame lasts once paced
        bool vsyncIgnored; // the pacer found the sync not pacing
    };
    const Case cases[] = {
        {"sync refused: capped at the display's rate", {60, 60, false}, 0.002f, k60, false},
        {"sync accepted but frames come back to back", {60, 60, true}, 0.002f, k60, true},
        {"sync works: nothing added", {60, 60, true}, k60, k60, false},
        {"sync works at 60, limit 30: every other refresh", {30, 60, true}, k60, 2 * k60, false},
        {"a 144 Hz display held to 60", {60, 144, false}, 0.002f, k60, false},
        {"unlimited: as fast as they come", {0, 60, false}, 0.002f, 0.002f, false},
        {"a frame slower than the limit is not held back more", {60, 60, false}, 0.03f, 0.03f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FramePacer pacer(c.settings);
        const std::vector<float> lengths = PaceFrames(pacer, c.work, 60);
        for (size_t i = 40; i < lengths.size(); ++i) EXPECT_NEAR(lengths[i], c.settled, 1e-4f) << "frame " << i;
        EXPECT_EQ(pacer.vsyncIgnored(), c.vsyncIgnored);
    }
}

// A sleep that oversleeps by a millisecond is given back by the next one, so the rate holds.
TEST(FramePacerTest, AnOversleepIsGivenBack) {
    FramePacer pacer({60, 60, false});
    float sleep = 0;
    float total = 0;
    for (int i = 0; i < 120; ++i) {
        const float length = (sleep > 0 ? sleep + 0.001f : 0) + 0.002f;
        if (i >= 60) total += length;
        sleep = pacer.FramePresented(length);
    }
    EXPECT_NEAR(total / 60, k60, 2e-4f);
}

// A few fast frames (a menu that draws nothing new) are not enough to call the sync broken;
// a run of them is, and a changed limit keeps what was found.
TEST(FramePacerTest, OnlyARunOfFastFramesShowsTheSyncDoesNotPace) {
    FramePacer pacer({60, 60, true});
    for (int i = 0; i < FramePacer::kUnpacedRun - 1; ++i) EXPECT_EQ(pacer.FramePresented(0.002f), 0);
    EXPECT_EQ(pacer.FramePresented(k60), 0);
    for (int i = 0; i < FramePacer::kUnpacedRun - 1; ++i) (void)pacer.FramePresented(0.002f);
    EXPECT_FALSE(pacer.vsyncIgnored());
    EXPECT_GT(pacer.FramePresented(0.002f), 0.01f);
    EXPECT_TRUE(pacer.vsyncIgnored());
    pacer.Configure({30, 60, true});
    EXPECT_TRUE(pacer.vsyncIgnored());
    EXPECT_NEAR(pacer.interval(), 1.0f / 30, 1e-6f);
}

}  // namespace
}  // namespace engine
