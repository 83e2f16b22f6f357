#pragma once

#include "Scripts/Settings/settings.h"

#include "engine/core/component.h"
#include "engine/core/signal.h"
#include "engine/data/registry.h"

#include <string>

// Hands one setting to the scene's listeners once, at creation. Later changes are not pushed.
template <typename T>
class SettingsSetter : public engine::Component {
public:
    engine::Signal<T> onSet;

    static void Register(engine::TypeBuilder<SettingsSetter<T>>& t) {
        t.Name(std::is_same_v<T, bool> ? "SettingsSetter<bool>" : "SettingsSetter<float>")
            .Field("onSet", &SettingsSetter<T>::onSet);
    }

protected:
    void Set(T value) { onSet.Invoke(value); }
};

// One setting component per setting; each reads its property at creation.
#define CROSSWIRE_SETTINGS_SETTER(Type, T, Property)                                       \
    class Type : public SettingsSetter<T> {                                                \
    public:                                                                                \
        static void Register(engine::TypeBuilder<Type>& t) {                               \
            t.Name(#Type).Base<SettingsSetter<T>>();                                       \
        }                                                                                  \
                                                                                           \
    protected:                                                                             \
        void OnCreate() override { Set(Settings::Property()); }                            \
    };

CROSSWIRE_SETTINGS_SETTER(SettingsResolutionSetter, float, resolution)
CROSSWIRE_SETTINGS_SETTER(SettingsGrassSetter, bool, grass)
CROSSWIRE_SETTINGS_SETTER(SettingsPtyrSensitiveSetter, float, ptyrSensitive)
CROSSWIRE_SETTINGS_SETTER(SettingsCameraSensitiveSetter, float, cameraSensitive)
CROSSWIRE_SETTINGS_SETTER(SettingsTankChanceSetter, float, tankChance)
CROSSWIRE_SETTINGS_SETTER(SettingsBTRChanceSetter, float, btrChance)
CROSSWIRE_SETTINGS_SETTER(SettingsSolderChanceSetter, float, solderChance)
CROSSWIRE_SETTINGS_SETTER(SettingsEffectSetter, float, effectVolume)
CROSSWIRE_SETTINGS_SETTER(SettingsVoiceSetter, float, voiceVolume)
CROSSWIRE_SETTINGS_SETTER(SettingsMusicSetter, float, musicVolume)

#undef CROSSWIRE_SETTINGS_SETTER
