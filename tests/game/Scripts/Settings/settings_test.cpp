/*
 * Checks the settings' static getters and setters against the preference store and against the
 * fixture asset that supplies their fallbacks. Two tables pair a stored key with its getter,
 * setter and fallback, so one loop runs the same check over many settings. The resolution, quality
 * and frame limit get further tests because their values are clamped, rounded or translated on the
 * way to the store, the renderer or the window. The last part follows a value outward, through the
 * setter components that raise it when created and again when their setting is written. Fallbacks
 * show only while nothing is stored under a key, so a test reads them before it writes.
 */
#include "tests/game/game_fixture.h"

#include "game/Scripts/Settings/settings.h"
#include "game/Scripts/Settings/settings_setter.h"

#include "engine/core/error.h"
#include "engine/data/asset.h"
#include "engine/platform/preference_store.h"
#include "engine/platform/render_scale.h"
#include "engine/render/render_system.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The store that the settings write to, so a test can plant a raw value under a key or read one
// back past the getter's conversion.
engine::PreferenceStore& Store() { return engine::PreferenceStore::Main(); }

// One float setting: its key, its property and the fixture asset's fallback.
struct FloatSetting {
    // Doubles as the name in the preference store, which lets a test look behind the property.
    const char* key;
    float (*get)();
    void (*set)(float);
    // Must equal the field in the fixture's Settings asset; the first-run test fails when the two
    // drift apart.
    float fixtureFallback;
};

// No two fallbacks are equal, so a getter that reads a neighbour's asset field shows up as a wrong
// number.
const FloatSetting kFloatSettings[] = {
    {"resolution", &Settings::resolution, &Settings::set_resolution, 0.75f},
    {"ptyrSensitive", &Settings::ptyrSensitive, &Settings::set_ptyrSensitive, 0.3f},
    {"cameraSensitive", &Settings::cameraSensitive, &Settings::set_cameraSensitive, 0.6f},
    {"tankChance", &Settings::tankChance, &Settings::set_tankChance, 0.2f},
    {"btrChance", &Settings::btrChance, &Settings::set_btrChance, 0.4f},
    {"solderChance", &Settings::solderChance, &Settings::set_solderChance, 0.5f},
    {"effectVolume", &Settings::effectVolume, &Settings::set_effectVolume, 0.7f},
    {"voiceVolume", &Settings::voiceVolume, &Settings::set_voiceVolume, 0.65f},
    {"musicVolume", &Settings::musicVolume, &Settings::set_musicVolume, 0.45f},
    {"verticalLook", &Settings::verticalLook, &Settings::set_verticalLook, 1.5f},
    {"gyroSensitiveX", &Settings::gyroSensitiveX, &Settings::set_gyroSensitiveX, 0.8f},
    {"gyroSensitiveY", &Settings::gyroSensitiveY, &Settings::set_gyroSensitiveY, 1.2f},
};

// One on-off setting, stored as an int like grass.
struct FlagSetting {
    const char* key;
    bool (*get)();
    void (*set)(bool);
    bool fixtureFallback;
};

// The two invert flags have opposite fallbacks, so an X and Y swapped by mistake would fail the
// first-run test.
const FlagSetting kFlagSettings[] = {
    {"grass", &Settings::grass, &Settings::set_grass, true},
    {"gyro", &Settings::gyro, &Settings::set_gyro, false},
    {"gyroInvertX", &Settings::gyroInvertX, &Settings::set_gyroInvertX, false},
    {"gyroInvertY", &Settings::gyroInvertY, &Settings::set_gyroInvertY, true},
};

class SettingsTest : public game_testing::GameFixture {
protected:
    // Makes a setting component and returns every value it raised while the test stepped on.
    template <typename C, typename T>
    std::vector<T> Raised() {
        std::vector<T> values;
        // Inactive until the listener is attached; on an active object the value raised at
        // creation could go by before anyone listens.
        engine::GameObject* o = MakeInactive("Setter");
        C* setter = o->AddComponent<C>();
        setter->onSet.AddListener([&values](T v) { values.push_back(v); });
        o->SetActive(true);
        // Three steps rather than one, so a component that raised its value again in a later frame
        // would return more than the single element the tests compare with.
        Step(3);
        // The listener holds a reference to the local vector, so the component must be gone before
        // this function returns; left alive it would write to a dead vector at the next change.
        engine::DestroyImmediate(o);
        return values;
    }
};

TEST_F(SettingsTest, AFirstRunReadsTheAssetsFields) {
    for (const FloatSetting& s : kFloatSettings) EXPECT_FLOAT_EQ(s.get(), s.fixtureFallback) << s.key;
    for (const FlagSetting& s : kFlagSettings) EXPECT_EQ(s.get(), s.fixtureFallback) << s.key;
    // Reading writes nothing.
    for (const FloatSetting& s : kFloatSettings) EXPECT_FALSE(Store().HasKey(s.key)) << s.key;
    // Looked up after the getters have run. A getter that saved its fallback would from then on
    // hide a changed asset field.
    for (const FlagSetting& s : kFlagSettings) EXPECT_FALSE(Store().HasKey(s.key)) << s.key;
}

TEST_F(SettingsTest, OnlyAStoredOneTurnsAnOnOffSettingOn) {
    struct Case {
        int stored;
        bool on;
    };
    for (const FlagSetting& s : kFlagSettings) {
        SCOPED_TRACE(s.key);
        // The getter compares with 1 instead of converting to bool: 2 and -1 read as off, though
        // C++ would turn both into true.
        for (const Case& c : {Case{1, true}, Case{0, false}, Case{2, false}, Case{-1, false}}) {
            Store().SetInt(s.key, c.stored);
            EXPECT_EQ(s.get(), c.on) << c.stored;
        }
        // The loop above leaves -1 stored, so the 1 found next comes from the setter.
        s.set(true);
        EXPECT_EQ(Store().GetInt(s.key), 1);
        s.set(false);
        // The default of 7 tells a stored 0 from a missing key: a setter that erased the key
        // instead of writing 0 would give 7.
        EXPECT_EQ(Store().GetInt(s.key, 7), 0);
    }
}

TEST_F(SettingsTest, WritesGoToTheStoreAndReadBackAtOnce) {
    // Rises by 0.1 per setting, from 0.15 for the first to 1.25 for the twelfth. None of these
    // equals its setting's fallback, so a setter that wrote nothing would be caught.
    float value = 0.05f;
    for (const FloatSetting& s : kFloatSettings) {
        value += 0.1f;
        s.set(value);
        EXPECT_FLOAT_EQ(s.get(), value) << s.key;
        EXPECT_FLOAT_EQ(Store().GetFloat(s.key), value) << s.key;
    }
    // The asset's fields are fallbacks only: no write reaches them.
    auto asset = engine::Assets::Load<Settings>("Settings");
    ASSERT_TRUE(asset);
    // The loop stored 0.45 for the tank chance and 0.95 for the music, yet the asset still holds
    // its own 0.2 and 0.45.
    EXPECT_FLOAT_EQ(asset->_tankChance, 0.2f);
    EXPECT_FLOAT_EQ(asset->_musicVolume, 0.45f);
}

TEST_F(SettingsTest, TheResolutionIsAppliedClampedAndStoredAsSet) {
    std::vector<float> applied;
    engine::RenderScale::SetTarget([&applied](float scale) { applied.push_back(scale); });
    // Drops anything handed over while the target was being installed, so the list holds what the
    // setter sends.
    applied.clear();
    struct Case {
        float set;
        float renderScale;
    };
    // The renderer gets the value held between 0.1 and 1 while the store keeps it raw: -2 renders
    // at 0.1 and 3 at 1, but they read back as -2 and 3.
    for (const Case& c : {Case{0, 0.1f}, Case{-2, 0.1f}, Case{3, 1}, Case{1, 1}, Case{0.5f, 0.5f}}) {
        Settings::set_resolution(c.set);
        EXPECT_FLOAT_EQ(engine::RenderScale::current(), c.renderScale) << c.set;
        ASSERT_FALSE(applied.empty());
        EXPECT_FLOAT_EQ(applied.back(), c.renderScale) << c.set;
        EXPECT_FLOAT_EQ(Settings::resolution(), c.set);
        EXPECT_FLOAT_EQ(Store().GetFloat("resolution"), c.set);
    }
    // Other settings never touch the render scale.
    Settings::set_musicVolume(0.1f);
    // 0.5 is what the last case above left behind.
    EXPECT_FLOAT_EQ(engine::RenderScale::current(), 0.5f);
}

// A start hands the stored resolution to the renderer, as a move of its slider does (a first run,
// with none stored, the asset's).
TEST_F(SettingsTest, AStartAppliesTheStoredResolution) {
    std::vector<float> applied;
    engine::RenderScale::SetTarget([&applied](float scale) { applied.push_back(scale); });
    // A negative first number stands for nothing stored, and the asset's 0.75 applies. That case
    // has to come first, since the later ones leave a key in the store. A stored 0 goes out as
    // 0.1, the same lower bound the setter applies.
    for (const auto& [stored, expected] : {std::pair{-1.0f, 0.75f}, std::pair{0.4f, 0.4f}, std::pair{0.0f, 0.1f}}) {
        if (stored >= 0) Store().SetFloat("resolution", stored);
        applied.clear();
        Settings::ApplyStoredRenderScale();
        ASSERT_EQ(applied.size(), 1u) << stored;
        EXPECT_FLOAT_EQ(applied.back(), expected) << stored;
        // In the first case the default of -1 comes back and matches the case's own number, which
        // shows that no key was written.
        EXPECT_FLOAT_EQ(Store().GetFloat("resolution", -1.0f), stored) << "a start only reads";
    }
    // The target refers to the local vector, so it is detached before the vector goes out of
    // scope.
    engine::RenderScale::SetTarget({});
}

// The picture quality is a level: stored as a whole number, read back as one, and handed to the
// render system at once (a game without one writes it all the same).
TEST_F(SettingsTest, TheQualityIsAStoredLevelTheRenderSystemTakesAtOnce) {
    EXPECT_FLOAT_EQ(Settings::quality(), 1.0f) << "the asset's fallback";
    Settings::set_quality(2);
    EXPECT_EQ(Store().GetInt("quality"), 2);
    // Installed only now, so the write of 2 above ran with no render system to receive it.
    engine::RenderSystem* render = engine::RenderSystem::Install(*engine, nullptr);
    struct Case {
        float set;
        int stored, applied;
    };
    // Levels round to the nearest whole number, 1.4 to 1 and 1.6 to 2. A 7 is stored and read back
    // as 7, but the render system takes it as 2.
    for (const Case& c : {Case{0, 0, 0}, Case{1.4f, 1, 1}, Case{1.6f, 2, 2}, Case{2, 2, 2}, Case{7, 7, 2}}) {
        Settings::set_quality(c.set);
        EXPECT_EQ(Store().GetInt("quality"), c.stored) << c.set;
        EXPECT_FLOAT_EQ(Settings::quality(), static_cast<float>(c.stored)) << c.set;
        EXPECT_EQ(render->quality(), c.applied) << c.set;
    }
    // Written past the setter, whose last value was 7, so the component has to fetch the stored
    // value when it is created.
    Store().SetInt("quality", 0);
    EXPECT_EQ((Raised<SettingsQualitySetter, float>()), std::vector<float>{0.0f}) << "what the first start's timing stored";
}

// The frame rate row offers levels and stores the rate the window loop reads; a rate set from
// the command line shows as the nearest level and stays as it was until the row is moved.
TEST_F(SettingsTest, TheFrameLimitIsALevelStoredAsTheRateTheWindowReads) {
    EXPECT_FLOAT_EQ(Settings::frameLimit(), 0.0f) << "the display's rate when nothing is stored";
    EXPECT_FALSE(Store().HasKey("frameLimit"));
    struct Set {
        float level;
        float stored;
    };
    // Levels 0 to 3 store 0, 30, 60 and -1. A fraction is rounded first, so 2.4 stores 60, and a
    // level out of range is clamped, so 9 stores -1 and -2 stores 0.
    for (const Set& c : {Set{1, 30}, Set{2, 60}, Set{3, -1}, Set{0, 0}, Set{2.4f, 60}, Set{9, -1}, Set{-2, 0}}) {
        Settings::set_frameLimit(c.level);
        // 99 is not a rate the row stores, so a missing key cannot pass for a stored 0.
        EXPECT_FLOAT_EQ(Store().GetFloat("frameLimit", 99), c.stored) << c.level;
    }
    struct Stored {
        float rate;
        float level;
    };
    // The way back picks the nearest level: 24 is 6 away from 30 and reads as level 1, while 120
    // lies nearest to 60 and reads as level 2. A negative rate reads as level 3, -5 as well as -1.
    for (const Stored& c : {Stored{30, 1}, Stored{60, 2}, Stored{-1, 3}, Stored{0, 0}, Stored{24, 1}, Stored{120, 2}, Stored{-5, 3}}) {
        Store().SetFloat("frameLimit", c.rate);
        EXPECT_FLOAT_EQ(Settings::frameLimit(), c.level) << c.rate;
        EXPECT_FLOAT_EQ(Store().GetFloat("frameLimit"), c.rate) << "reading changes nothing";
    }
}

TEST_F(SettingsTest, EachSettingComponentRaisesItsValueOnceAtCreation) {
    using F = std::vector<float>;
    EXPECT_EQ((Raised<SettingsResolutionSetter, float>()), F{0.75f});
    EXPECT_EQ((Raised<SettingsGrassSetter, bool>()), std::vector<bool>{true});
    EXPECT_EQ((Raised<SettingsPtyrSensitiveSetter, float>()), F{0.3f});
    EXPECT_EQ((Raised<SettingsCameraSensitiveSetter, float>()), F{0.6f});
    EXPECT_EQ((Raised<SettingsTankChanceSetter, float>()), F{0.2f});
    EXPECT_EQ((Raised<SettingsBTRChanceSetter, float>()), F{0.4f});
    EXPECT_EQ((Raised<SettingsSolderChanceSetter, float>()), F{0.5f});
    EXPECT_EQ((Raised<SettingsEffectSetter, float>()), F{0.7f});
    EXPECT_EQ((Raised<SettingsVoiceSetter, float>()), F{0.65f});
    EXPECT_EQ((Raised<SettingsMusicSetter, float>()), F{0.45f});
    EXPECT_EQ((Raised<SettingsVerticalLookSetter, float>()), F{1.5f});
    EXPECT_EQ((Raised<SettingsGyroSetter, bool>()), std::vector<bool>{false});
    EXPECT_EQ((Raised<SettingsGyroSensitiveXSetter, float>()), F{0.8f});
    EXPECT_EQ((Raised<SettingsGyroSensitiveYSetter, float>()), F{1.2f});
    EXPECT_EQ((Raised<SettingsGyroInvertXSetter, bool>()), std::vector<bool>{false});
    EXPECT_EQ((Raised<SettingsGyroInvertYSetter, bool>()), std::vector<bool>{true});
    EXPECT_EQ((Raised<SettingsPreviewColourSafeSetter, bool>()), std::vector<bool>{false}) << "off without a field";

    // Created after a change, a component reports the changed value.
    Settings::set_btrChance(0.9f);
    Settings::set_grass(false);
    EXPECT_EQ((Raised<SettingsBTRChanceSetter, float>()), F{0.9f});
    EXPECT_EQ((Raised<SettingsGrassSetter, bool>()), std::vector<bool>{false});
    Settings::set_previewColourSafe(true);
    EXPECT_EQ((Raised<SettingsPreviewColourSafeSetter, bool>()), std::vector<bool>{true});
    EXPECT_EQ(Store().GetInt("previewColourSafe"), 1);

    // Without listeners nothing happens (and nothing fails).
    Make("Silent")->AddComponent<SettingsTankChanceSetter>();
    Step();
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
}

// A setting written while the map runs reaches the objects that read it, as a slider moved in the
// pause menu must; a listener that writes the setting back cannot start the round again.
TEST_F(SettingsTest, ALiveSettingComponentHandsOnEveryLaterWriteOfItsOwnSettingOnly) {
    std::vector<float> heard;
    std::vector<bool> switched;
    auto* music = Make("Music")->AddComponent<SettingsMusicSetter>();
    music->onSet.AddListener([&heard](float v) {
        heard.push_back(v);
        // Unless the component ignores a write made during its own raise, this would call the
        // listener again with 0.4, then 0.2 and so on, and the list would grow past one entry.
        Settings::set_musicVolume(v / 2);  // written back, as a control that echoes would
    });
    auto* grass = Make("Grass")->AddComponent<SettingsGrassSetter>();
    grass->onSet.AddListener([&switched](bool v) { switched.push_back(v); });
    engine::GameObject* away = Make("Away");
    // Negated, so a value heard by this component can be told from one heard by the first.
    away->AddComponent<SettingsMusicSetter>()->onSet.AddListener([&heard](float v) { heard.push_back(-v); });
    away->SetActive(false);
    // Forgets what was raised while the components were being made; from here on the lists hold
    // later writes.
    heard.clear();
    switched.clear();

    Settings::set_musicVolume(0.8f);
    EXPECT_EQ(heard, std::vector<float>{0.8f}) << "once, and not by the inactive one";
    EXPECT_FLOAT_EQ(Settings::musicVolume(), 0.4f) << "the write-back is stored";
    EXPECT_TRUE(switched.empty()) << "another setting's component hears nothing";
    Settings::set_grass(false);
    EXPECT_EQ(switched, std::vector<bool>{false});
    // From here a write must not reach the destroyed component. If it did, 0.3 would follow the
    // 0.8 in the list.
    engine::DestroyImmediate(music->gameObject());
    Settings::set_musicVolume(0.3f);
    EXPECT_EQ(heard, std::vector<float>{0.8f}) << "a destroyed one hears nothing";
}

TEST_F(SettingsTest, AMissingAssetIsAnErrorNamingItsPath) {
    const auto empty = dataDir / "no-content";
    std::filesystem::create_directories(empty);
    // With no content and nothing stored for the music volume, the getter has no fallback left to
    // return.
    UseContent(empty);
    try {
        (void)Settings::musicVolume();
        FAIL() << "a read without the asset must fail";
    } catch (const engine::Error& e) {
        // The quotes are part of the text searched for, so the message has to name the asset's
        // path itself and not just mention settings.
        EXPECT_NE(std::string(e.what()).find("\"Settings\""), std::string::npos) << e.what();
    }
    EXPECT_THROW(Settings::set_resolution(0.5f), engine::Error);
    // The other setters never need the asset.
    Settings::set_voiceVolume(0.3f);
    EXPECT_FLOAT_EQ(Store().GetFloat("voiceVolume"), 0.3f);
}

}  // namespace
