#pragma once

#include "game/Scripts/Settings/settings_setter.h"

#include "engine/data/registry.h"

// Hands the adverts switch to the scene's listeners once, at creation (the settings screen's
// toggle shows it), like the setting components of the user settings.
class SettingsAdsSetter : public SettingsSetter<bool> {
public:
    static void Register(engine::TypeBuilder<SettingsAdsSetter>& t) { t.Name("SettingsAdsSetter").Base<SettingsSetter<bool>>(); }

protected:
    void OnCreate() override { Set(Settings::ads()); }
};
