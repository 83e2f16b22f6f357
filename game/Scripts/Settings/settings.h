#pragma once

#include "engine/data/asset.h"
#include "engine/data/registry.h"

#include <memory>
#include <span>
#include <string_view>

// The user settings, one row each: the key (the preference key, the accessor's name, and
// with a leading '_' the asset's fallback field), how the value is stored, the fallback as the
// shipped asset sets it, the component that hands the value to a scene, the text id of its
// caption on the settings screen (also its row's object name there) and the range its slider
// covers (a switch ignores it). Everything else about a setting (fields, accessors, entry points,
// setter components, the settings screen's row) is made from this table.
//   kind Float: stored as a float. Flag: stored as an int; only a stored 1 reads as on.
//   Scale: a float that is also the scene's render scale; the render target gets it clamped
//   to 0.1-1, the store keeps it as set.
//   Level: one of the whole numbers of its range, stored as an int; its slider steps through
//   them and names each with the caption id followed by the number ("Quality0").
//   FrameRate: a level (0 the display's rate, 1 thirty, 2 sixty, 3 no limit) stored as the
//   frames a second the window loop reads (0, 30, 60, -1; see engine::FramePacer).
#define CROSSWIRE_SETTINGS(X)                                                                          \
    /* Graphics */                                                                                     \
    X(resolution, Scale, 1.0f, SettingsResolutionSetter, "Resolution", 0, 1)                            \
    X(grass, Flag, false, SettingsGrassSetter, "Grass", 0, 1)                                           \
    /* The picture's quality (shadows, effects): changes nothing the game */                           \
    /* plays by. The first start stores one chosen by timing the menu. */                              \
    X(quality, Quality, 2.0f, SettingsQualitySetter, "Quality", 0, 2)                                   \
    /* Frames a second at most in a person's window: the display's rate, 30, */                         \
    /* 60 or no limit. */                                                                               \
    X(frameLimit, FrameRate, 0.0f, SettingsFrameLimitSetter, "FrameLimit", 0, 3)                        \
    /* Game */                                                                                         \
    X(ptyrSensitive, Float, 1.0f, SettingsPtyrSensitiveSetter, "PtyrSensitive", 0, 1)                   \
    X(cameraSensitive, Float, 0.0f, SettingsCameraSensitiveSetter, "CameraSensitive", 0, 1)             \
    /* How much more (or less) an upward look turns than a sideways one, for */                        \
    /* the player's view and the launcher alike: 1 turns both the same at */                             \
    /* the first run's sensitivities. The view's pitch goes with the square */                          \
    /* of its sensitivity, so a player who changes that evens it here. */                                \
    X(verticalLook, Float, 1.0f, SettingsVerticalLookSetter, "VerticalLook", 0.25f, 2)                  \
    /* A controller's right stick: how fast it looks at full push, and how */                           \
    /* much slower than that a part push is (the push raised to this power). */                          \
    X(padLookSensitive, Float, 1.0f, SettingsPadLookSensitiveSetter, "PadLookSensitive", 0.25f, 3)       \
    X(padLookCurve, Float, 2.0f, SettingsPadLookCurveSetter, "PadLookCurve", 1, 3)                      \
    X(tankChance, Float, 1.0f, SettingsTankChanceSetter, "TankChance", 0, 1)                            \
    X(btrChance, Float, 1.0f, SettingsBTRChanceSetter, "BTRChance", 0, 1)                               \
    X(solderChance, Float, 1.0f, SettingsSolderChanceSetter, "SolderChance", 0, 1)                      \
    /* Audio */                                                                                        \
    X(effectVolume, Float, 0.0f, SettingsEffectSetter, "EffectVolume", 0, 1)                            \
    X(voiceVolume, Float, 0.0f, SettingsVoiceSetter, "VoiceVolume", 0, 1)                               \
    X(musicVolume, Float, 0.0f, SettingsMusicSetter, "MusicVolume", 0, 1)                               \
    /* Interstitial adverts on or off: a setting of the shell beside the user */                       \
    /* settings. */                                                                                     \
    X(ads, Flag, true, SettingsAdsSetter, "Adverts", 0, 1)                                              \
    /* Aiming the launcher's scope by turning the device: on or off, degrees */                        \
    /* of aim per degree of turn sideways (X) and up and down (Y), and either */                        \
    /* direction reversed. */                                                                           \
    X(gyro, Flag, false, SettingsGyroSetter, "Gyro", 0, 1)                                              \
    X(gyroSensitiveX, Float, 1.0f, SettingsGyroSensitiveXSetter, "GyroSensitiveX", 0, 2)                \
    X(gyroSensitiveY, Float, 1.0f, SettingsGyroSensitiveYSetter, "GyroSensitiveY", 0, 2)                \
    X(gyroInvertX, Flag, false, SettingsGyroInvertXSetter, "GyroInvertX", 0, 1)                         \
    X(gyroInvertY, Flag, false, SettingsGyroInvertYSetter, "GyroInvertY", 0, 1)                         \
    /* The placement preview in blue and striped orange instead of green and */                        \
    /* red, for players who tell those apart badly. */                                                 \
    X(previewColourSafe, Flag, false, SettingsPreviewColourSafeSetter, "PreviewColours", 0, 1)         \
    /* The on-screen stick comes to wherever the thumb lands on the left part */                       \
    /* of the screen, instead of answering only inside its drawn ring. */                               \
    X(floatingStick, Flag, false, SettingsFloatingStickSetter, "FloatingStick", 0, 1)

// How each kind of setting is read from and written to the preference store.
namespace settings_kind {
struct Float {
    using Value = float;
    static float Read(const char* key, float fallback);
    static void Write(const char* key, float value);
};
struct Flag {
    using Value = bool;
    static bool Read(const char* key, bool fallback);
    static void Write(const char* key, bool value);
};
struct Scale : Float {
    static void Write(const char* key, float value);
};
struct Level {
    using Value = float;
    static float Read(const char* key, float fallback);
    static void Write(const char* key, float value);
};
// The level that is also the render system's picture quality, applied at once.
struct Quality : Level {
    static void Write(const char* key, float value);
};
struct FrameRate : Level {
    // The stored rate of each level.
    static constexpr float kRates[] = {0, 30, 60, -1};
    // A stored rate the table does not offer (set from the command line) reads as the nearest
    // level: 0 the display's, below 0 no limit, up to 45 thirty, above that sixty.
    static float Read(const char* key, float fallback);
    static void Write(const char* key, float value);
};
}  // namespace settings_kind

// One row of the settings table as the settings screen reads it: a switch has the flag's
// accessors, a slider the float's.
struct SettingRow {
    const char* key;
    const char* caption;
    float minValue;
    float maxValue;
    float (*getFloat)();
    void (*setFloat)(float);
    bool (*getFlag)();
    void (*setFlag)(bool);
    // A slider through the whole numbers of the range, each shown by its own caption.
    bool levels = false;

    [[nodiscard]] bool isSwitch() const { return getFlag != nullptr; }
};

// Every read asks the preference store, falling back to the field of the "Settings" data asset
// when the key was never written; every write goes to the store. Nothing is cached and nothing
// is validated: the settings screen's sliders are the only bounds.
class Settings : public engine::Asset {
public:
    static constexpr std::string_view kAssetPath = "Settings";

#define CROSSWIRE_SETTING_MEMBERS(key, kind, fallback, setter, caption, low, high) \
    settings_kind::kind::Value _##key = fallback;                  \
    [[nodiscard]] static settings_kind::kind::Value key();         \
    static void set_##key(settings_kind::kind::Value value);
    CROSSWIRE_SETTINGS(CROSSWIRE_SETTING_MEMBERS)
#undef CROSSWIRE_SETTING_MEMBERS

    // The table's rows in its order, and the one of a key (nullptr for a key it lacks).
    // Hands the stored scene resolution to the renderer: a write applies it at once, but a start
    // must too, or the next run draws at full size while the slider shows the player's choice.
    static void ApplyStoredRenderScale();

    [[nodiscard]] static std::span<const SettingRow> Rows();
    [[nodiscard]] static const SettingRow* Row(std::string_view key);

    static void Register(engine::TypeBuilder<Settings>& t);

private:
    // The asset at "Settings", loaded on first need and again once destroyed; throws
    // engine::Error naming the path when there is none.
    static Settings& instance();
    static std::shared_ptr<Settings> _instance;
};
