#include "Scripts/Settings/settings.h"

#include "engine/core/error.h"
#include "engine/platform/preference_store.h"
#include "engine/platform/render_scale.h"

#include <fmt/format.h>

std::shared_ptr<Settings> Settings::_instance;

namespace {

engine::PreferenceStore& Store() { return engine::PreferenceStore::Main(); }

}  // namespace

Settings& Settings::instance() {
    if (!_instance || _instance->destroyed()) {
        _instance = engine::Assets::Load<Settings>(kAssetPath);
        if (!_instance) throw engine::Error(fmt::format("Settings: no data asset at path \"{}\"", kAssetPath));
    }
    return *_instance;
}

float Settings::resolution() { return Store().GetFloat("resolution", instance()._resolution); }
void Settings::set_resolution(float value) {
    // The render setup belongs to the asset, so a missing asset fails here as the getters do.
    instance();
    engine::RenderScale::Set(value);
    Store().SetFloat("resolution", value);
}

bool Settings::grass() { return Store().GetInt("grass", instance()._grass ? 1 : 0) == 1; }
void Settings::set_grass(bool value) { Store().SetInt("grass", value ? 1 : 0); }

float Settings::ptyrSensitive() { return Store().GetFloat("ptyrSensitive", instance()._ptyrSensitive); }
void Settings::set_ptyrSensitive(float value) { Store().SetFloat("ptyrSensitive", value); }

float Settings::cameraSensitive() { return Store().GetFloat("cameraSensitive", instance()._cameraSensitive); }
void Settings::set_cameraSensitive(float value) { Store().SetFloat("cameraSensitive", value); }

float Settings::tankChance() { return Store().GetFloat("tankChance", instance()._tankChance); }
void Settings::set_tankChance(float value) { Store().SetFloat("tankChance", value); }

float Settings::btrChance() { return Store().GetFloat("btrChance", instance()._btrChance); }
void Settings::set_btrChance(float value) { Store().SetFloat("btrChance", value); }

float Settings::solderChance() { return Store().GetFloat("solderChance", instance()._solderChance); }
void Settings::set_solderChance(float value) { Store().SetFloat("solderChance", value); }

float Settings::effectVolume() { return Store().GetFloat("effectVolume", instance()._effectVolume); }
void Settings::set_effectVolume(float value) { Store().SetFloat("effectVolume", value); }

float Settings::voiceVolume() { return Store().GetFloat("voiceVolume", instance()._voiceVolume); }
void Settings::set_voiceVolume(float value) { Store().SetFloat("voiceVolume", value); }

float Settings::musicVolume() { return Store().GetFloat("musicVolume", instance()._musicVolume); }
void Settings::set_musicVolume(float value) { Store().SetFloat("musicVolume", value); }

void Settings::Register(engine::TypeBuilder<Settings>& t) {
    t.Name("Settings")
        .Field("_resolution", &Settings::_resolution)
        .Field("_grass", &Settings::_grass)
        .Field("_ptyrSensitive", &Settings::_ptyrSensitive)
        .Field("_cameraSensitive", &Settings::_cameraSensitive)
        .Field("_tankChance", &Settings::_tankChance)
        .Field("_btrChance", &Settings::_btrChance)
        .Field("_solderChance", &Settings::_solderChance)
        .Field("_effectVolume", &Settings::_effectVolume)
        .Field("_voiceVolume", &Settings::_voiceVolume)
        .Field("_musicVolume", &Settings::_musicVolume)
        .StaticEntryPoint("set_resolution", &Settings::set_resolution)
        .StaticEntryPoint("set_grass", &Settings::set_grass)
        .StaticEntryPoint("set_ptyrSensitive", &Settings::set_ptyrSensitive)
        .StaticEntryPoint("set_cameraSensitive", &Settings::set_cameraSensitive)
        .StaticEntryPoint("set_tankChance", &Settings::set_tankChance)
        .StaticEntryPoint("set_btrChance", &Settings::set_btrChance)
        .StaticEntryPoint("set_solderChance", &Settings::set_solderChance)
        .StaticEntryPoint("set_effectVolume", &Settings::set_effectVolume)
        .StaticEntryPoint("set_voiceVolume", &Settings::set_voiceVolume)
        .StaticEntryPoint("set_musicVolume", &Settings::set_musicVolume);
}

CROSSWIRE_REGISTER(Settings)
