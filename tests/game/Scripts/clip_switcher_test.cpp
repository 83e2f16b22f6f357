/*
 * Runs track changes on a music source and follows its volume frame by frame through the fade out,
 * the swap and the fade in. The switcher is built from scene data and given one frame of 0.1 s, so
 * that each later frame moves the volume by a known amount: 0.1 down or 0.05 up. The edge cases
 * cover repeated, wrapping and invalid indices, a quiet source, a stopped clock and a goal out of
 * reach. A last test checks that the stored music volume reaches its source on the next frame.
 */
#include "tests/game/Mediation/shell_fixture.h"

#include "game/Scripts/clip_switcher.h"
#include "game/Scripts/music_voume_listener.h"
#include "game/Scripts/Settings/settings.h"

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/data/asset.h"
#include "engine/data/scene_file.h"
#include "engine/runtime/runtime.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace {

class ClipSwitcherTest : public shell_testing::ShellFixture {
protected:
    ClipSwitcherTest() {
        engine::Runtime::RegisterEngineTypes();
        // The real content: its synthesised clips serve as tracks.
        UseContent({});
        for (const char* path : kTracks) tracks.push_back(engine::Assets::Load<engine::AudioClip>(path));
    }

    static constexpr const char* kTracks[] = {"Audio/wind_loop", "Audio/distant_battle_loop", "Audio/ui_click"};

    // A music source at `volume` with the first `count` tracks, built as a scene does.
    ClipSwitcher* MakeSwitcher(float volume, int count) {
        nlohmann::json clips = nlohmann::json::array();
        for (int i = 0; i < count; ++i) clips.push_back({{"source", kTracks[i]}});
        const nlohmann::json scene = {{"objects", {{{"name", "Music"}, {"components", {
            {{"type", "AudioSource"}, {"volume", volume}, {"loop", true}, {"outputGroup", "Music"}},
            {{"type", "ClipSwitcher"}, {"clips", clips}}}}}}}};
        engine::SceneFile::Build(scene, "clip-switcher-test");
        // The object is looked up by name, so a test that builds several switchers destroys each
        // one before making the next.
        engine::GameObject* o = Find("Music");
        source = o->GetComponent<engine::AudioSource>();
        // A frame of known length, so the first fade step reads it.
        Step(1, 0.1f);
        return o->GetComponent<ClipSwitcher>();
    }

    std::vector<std::shared_ptr<engine::AudioClip>> tracks;
    // Belongs to the latest MakeSwitcher call and dies with that object; it must not be read after
    // the switcher is destroyed.
    engine::AudioSource* source = nullptr;
};

TEST_F(ClipSwitcherTest, AChangeFadesOutSwapsAndFadesIn) {
    ClipSwitcher* s = MakeSwitcher(1, 2);
    s->Switch(1);
    // Out by 0.1 a frame of 0.1 s, starting in the call.
    const float out[] = {0.9f, 0.8f, 0.7f, 0.6f, 0.5f};
    // Checked before any frame has run: Switch takes the first fade step itself.
    EXPECT_NEAR(source->volume, out[0], 1e-4);
    for (size_t i = 1; i < std::size(out); ++i) {
        Step(1, 0.1f);
        EXPECT_NEAR(source->volume, out[i], 1e-4) << "frame " << i;
    }
    // Five more steps of 0.1 take 0.5 down to about 0. Anything up to 0.01 counts as silent, yet
    // the old clip stays until the next frame.
    Step(5, 0.1f);
    EXPECT_LE(source->volume, 0.01f);
    EXPECT_NE(source->clip, tracks[1]);
    // Silent now: the swap, and the first step in by 0.05, in the same frame.
    Step(1, 0.1f);
    EXPECT_EQ(source->clip, tracks[1]);
    EXPECT_TRUE(source->isPlaying());
    // The tolerance allows for what is left of the old volume at the swap, up to 0.01, on top of
    // the first 0.05.
    EXPECT_NEAR(source->volume, 0.05f, 0.011f);
    // 25 steps of 0.05 make 1.25, more than the whole way up, so the fade has reached its goal.
    Step(25, 0.1f);
    EXPECT_NEAR(source->volume, 1.0f, 0.011f);
}

TEST_F(ClipSwitcherTest, EdgeCasesOfSwitching) {
    {
        SCOPED_TRACE("the current index changes nothing, even while fading");
        ClipSwitcher* s = MakeSwitcher(1, 3);
        s->Switch(0);
        EXPECT_FLOAT_EQ(source->volume, 1);
        s->Switch(2);
        Step(2, 0.1f);
        const float v = source->volume;
        // A restarted fade would take its first step within this call, so an unchanged volume
        // shows that the repeat was ignored.
        s->Switch(2);
        EXPECT_FLOAT_EQ(source->volume, v);
        SCOPED_TRACE("from the last track the next is the first");
        // A full change needs about 10 frames out and 20 in, so 40 are enough for it to finish.
        Step(40, 0.1f);
        s->SwitchNext();
        Step(40, 0.1f);
        EXPECT_EQ(source->clip, tracks[0]);
        engine::DestroyImmediate(s->gameObject());
    }
    {
        SCOPED_TRACE("a quiet source swaps in the call and only fades in, up to the volume set");
        // 0.005 is already below the silence limit of 0.01, so there is nothing to fade out.
        ClipSwitcher* s = MakeSwitcher(0.005f, 2);
        s->set_volume(0.3f);
        s->Switch(1);
        EXPECT_EQ(source->clip, tracks[1]);
        Step(30, 0.1f);
        EXPECT_NEAR(source->volume, 0.3f, 0.011f);
        engine::DestroyImmediate(s->gameObject());
    }
    {
        SCOPED_TRACE("a stopped clock holds the fade");
        ClipSwitcher* s = MakeSwitcher(1, 2);
        s->Switch(1);
        engine::Time::set_timeScale(0);
        Step(20, 0.1f);
        // 0.9 is the step taken inside Switch; the 20 frames after it add nothing while the time
        // scale is 0.
        EXPECT_NEAR(source->volume, 0.9f, 1e-4);
        // The time scale is global, so it has to go back to 1 for the fade to resume and for
        // whatever runs next.
        engine::Time::set_timeScale(1);
        Step(3, 0.1f);
        EXPECT_LT(source->volume, 0.9f);
        engine::DestroyImmediate(s->gameObject());
    }
}

TEST_F(ClipSwitcherTest, BadIndicesAreRefusedAndAFadeAlwaysEnds) {
    ExpectError("no tracks");
    ExpectError("outside its 2 tracks");
    ClipSwitcher* empty = MakeSwitcher(1, 0);
    empty->SwitchNext();
    EXPECT_FLOAT_EQ(source->volume, 1);
    engine::DestroyImmediate(empty->gameObject());
    ClipSwitcher* s = MakeSwitcher(1, 2);
    // With two tracks the valid indices are 0 and 1, so these are the nearest misses on both
    // sides.
    for (int bad : {2, -1}) s->Switch(bad);
    EXPECT_FLOAT_EQ(source->volume, 1);
    // A goal the source can never reach still ends the fade, at full volume.
    s->set_volume(1.5f);
    s->Switch(1);
    Step(60, 0.1f);
    EXPECT_FLOAT_EQ(source->volume, 1);
    // set_volume gives a fade its goal and does not write to the source, so the volume stays at 1
    // here.
    s->set_volume(0.2f);
    EXPECT_FLOAT_EQ(source->volume, 1) << "the fade had ended";
}

TEST_F(ClipSwitcherTest, TheMusicVolumeListenerFollowsTheStoredVolumeNextFrame) {
    engine::GameObject* o = Make("Menu music");
    auto* music = o->AddComponent<engine::AudioSource>();
    auto* listener = o->AddComponent<MusicVoumeListener>();
    listener->target = music;
    Step();
    EXPECT_FLOAT_EQ(music->volume, 0.5f) << "the shipped fallback";
    Settings::set_musicVolume(0.2f);
    Step();
    EXPECT_FLOAT_EQ(music->volume, 0.2f);
}

}  // namespace
