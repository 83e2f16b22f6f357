#pragma once

#include "engine/data/asset.h"
#include "engine/data/registry.h"

#include <memory>
#include <string_view>

// The user settings, one row each: the key (the preference key, the accessor's name, and
// with a leading '_' the asset's fallback field), how the value is stored, the fallback as the
// shipped asset sets it, and the component that hands the value to a scene. Everything else
// about a setting (fields, accessors, entry points, setter components) is made from this table.
//   kind Float: stored as a float. Flag: stored as an int; only a stored 1 reads as on.
//   Scale: a float that is also the scene's render scale; the render target gets it clamped
//   to 0.1-1, the store keeps it as set.
#define CROSSWIRE_SETTINGS(X)                                                   \
    /* Graphics */                                                              \
    X(resolution, Scale, 1.0f, SettingsResolutionSetter)                         \
    X(grass, Flag, false, SettingsGrassSetter)                                   \
    /* Game */                                                                  \
    X(ptyrSensitive, Float, 1.0f, SettingsPtyrSensitiveSetter)                   \
    X(cameraSensitive, Float, 0.0f, SettingsCameraSensitiveSetter)               \
    /* How much more (or less) an upward look turns than a sideways one, for */ \
    /* the player's view and the launcher alike: 1 turns both the same. */       \
    X(verticalLook, Float, 1.0f, SettingsVerticalLookSetter)                     \
    X(tankChance, Float, 1.0f, SettingsTankChanceSetter)                         \
    X(btrChance, Float, 1.0f, SettingsBTRChanceSetter)                           \
    X(solderChance, Float, 1.0f, SettingsSolderChanceSetter)                     \
    /* Audio */                                                                 \
    X(effectVolume, Float, 0.0f, SettingsEffectSetter)                           \
    X(voiceVolume, Float, 0.0f, SettingsVoiceSetter)                             \
    X(musicVolume, Float, 0.0f, SettingsMusicSetter)                             \
    /* Aiming the launcher's scope by turning the device: on or off, degrees */ \
    /* of aim per degree of turn sideways (X) and up and down (Y), and either */ \
    /* direction reversed. */                                                    \
    X(gyro, Flag, false, SettingsGyroSetter)                                     \
    X(gyroSensitiveX, Float, 1.0f, SettingsGyroSensitiveXSetter)                 \
    X(gyroSensitiveY, Float, 1.0f, SettingsGyroSensitiveYSetter)                 \
    X(gyroInvertX, Flag, false, SettingsGyroInvertXSetter)                       \
    X(gyroInvertY, Flag, false, SettingsGyroInvertYSetter)                       \
    /* The placement preview in blue and striped orange instead of green and */ \
    /* red, for players who tell those apart badly. */                          \
    X(previewColourSafe, Flag, false, SettingsPreviewColourSafeSetter)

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
}  // namespace settings_kind

// Every read asks the preference store, falling back to the field of the "Settings" data asset
// when the key was never written; every write goes to the store. Nothing is cached and nothing
// is validated: the settings screen's sliders are the only bounds.
class Settings : public engine::Asset {
public:
    static constexpr std::string_view kAssetPath = "Settings";

#define CROSSWIRE_SETTING_MEMBERS(key, kind, fallback, setter)     \
    settings_kind::kind::Value _##key = fallback;                  \
    [[nodiscard]] static settings_kind::kind::Value key();         \
    static void set_##key(settings_kind::kind::Value value);
    CROSSWIRE_SETTINGS(CROSSWIRE_SETTING_MEMBERS)
#undef CROSSWIRE_SETTING_MEMBERS

    // Interstitial adverts on or off: a setting of the shell beside the user settings, stored
    // like grass under "ads", with no setter component of its own.
    bool _ads = true;
    [[nodiscard]] static bool ads();
    static void set_ads(bool value);

    static void Register(engine::TypeBuilder<Settings>& t);

private:
    // The asset at "Settings", loaded on first need and again once destroyed; throws
    // engine::Error naming the path when there is none.
    static Settings& instance();
    static std::shared_ptr<Settings> _instance;
};
