#pragma once

#include "game/Scripts/Settings/settings.h"

#include "engine/core/component.h"
#include "engine/core/signal.h"
#include "engine/data/registry.h"

#include <string>
#include <type_traits>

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

// One setting component per row of the settings table; each reads its setting at creation.
#define CROSSWIRE_SETTINGS_SETTER(key, kind, fallback, Type)                          \
    class Type : public SettingsSetter<settings_kind::kind::Value> {                  \
    public:                                                                           \
        static void Register(engine::TypeBuilder<Type>& t) {                          \
            t.Name(#Type).Base<SettingsSetter<settings_kind::kind::Value>>();             \
        }                                                                             \
                                                                                      \
    protected:                                                                        \
        void OnCreate() override { Set(Settings::key()); }                            \
    };
CROSSWIRE_SETTINGS(CROSSWIRE_SETTINGS_SETTER)
#undef CROSSWIRE_SETTINGS_SETTER
