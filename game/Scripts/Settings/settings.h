#pragma once

#include "engine/data/asset.h"
#include "engine/data/registry.h"

#include <memory>

// The ten user settings. Every read asks the preference store, falling back to the field of the
// "Settings" data asset when the key was never written; every write goes to the store (the
// resolution also to the render scale). Nothing is cached and nothing is validated: the settings
// screen's sliders are the only bounds.
class Settings : public engine::Asset {
public:
    static constexpr std::string_view kAssetPath = "Settings";

    // Fallbacks, as the shipped asset sets them. Graphics:
    float _resolution = 1;
    bool _grass = false;
    // Game:
    float _ptyrSensitive = 1;
    float _cameraSensitive = 0;
    float _tankChance = 1;
    float _btrChance = 1;
    float _solderChance = 1;
    // Audio:
    float _effectVolume = 0;
    float _voiceVolume = 0;
    float _musicVolume = 0;

    // Render scale of the scene; the render target gets it clamped to 0.1-1, the store keeps it
    // as set.
    [[nodiscard]] static float resolution();
    static void set_resolution(float value);
    // Stored as an int: only a stored 1 reads as on.
    [[nodiscard]] static bool grass();
    static void set_grass(bool value);
    [[nodiscard]] static float ptyrSensitive();
    static void set_ptyrSensitive(float value);
    [[nodiscard]] static float cameraSensitive();
    static void set_cameraSensitive(float value);
    [[nodiscard]] static float tankChance();
    static void set_tankChance(float value);
    [[nodiscard]] static float btrChance();
    static void set_btrChance(float value);
    [[nodiscard]] static float solderChance();
    static void set_solderChance(float value);
    [[nodiscard]] static float effectVolume();
    static void set_effectVolume(float value);
    [[nodiscard]] static float voiceVolume();
    static void set_voiceVolume(float value);
    [[nodiscard]] static float musicVolume();
    static void set_musicVolume(float value);

    static void Register(engine::TypeBuilder<Settings>& t);

private:
    // The asset at "Settings", loaded on first need and again once destroyed; throws
    // engine::Error naming the path when there is none.
    static Settings& instance();
    static std::shared_ptr<Settings> _instance;
};
