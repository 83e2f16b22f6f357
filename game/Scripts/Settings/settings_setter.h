#pragma once

#include "game/Scripts/Settings/settings.h"

#include "engine/core/component.h"
#include "engine/core/signal.h"
#include "engine/data/registry.h"

#include <algorithm>
#include <string_view>
#include <type_traits>
#include <vector>

// Hands one setting to the scene's listeners at creation, and again whenever the setting is
// written while the setter is active (a slider moved in the pause menu reaches the view at once).
template <typename T>
class SettingsSetter : public engine::Component {
public:
    engine::Signal<T> onSet;

    // Raises onSet on every active setter of the key. A write made by one of those listeners
    // is stored but not handed round again, so a control that writes back cannot loop.
    static void Push(std::string_view key, T value) {
        if (Pushing()) return;
        Pushing() = true;
        struct Done {
            ~Done() { Pushing() = false; }
        } done;
        const std::vector<SettingsSetter*> live = Live();
        for (SettingsSetter* s : live)
            if (s->key() == key && std::find(Live().begin(), Live().end(), s) != Live().end()) s->Set(value);
    }

    static void Register(engine::TypeBuilder<SettingsSetter<T>>& t) {
        t.Name(std::is_same_v<T, bool> ? "SettingsSetter<bool>" : "SettingsSetter<float>")
            .Field("onSet", &SettingsSetter<T>::onSet);
    }

protected:
    // The setting's key, and its value now.
    [[nodiscard]] virtual std::string_view key() const = 0;
    [[nodiscard]] virtual T Read() const = 0;

    void Set(T value) { onSet.Invoke(value); }
    void OnCreate() override { Set(Read()); }
    void OnActivate() override { Live().push_back(this); }
    void OnDeactivate() override { std::erase(Live(), this); }

private:
    static std::vector<SettingsSetter*>& Live() {
        static std::vector<SettingsSetter*> live;
        return live;
    }
    static bool& Pushing() {
        static bool pushing = false;
        return pushing;
    }
};

// One setting component per row of the settings table.
#define CROSSWIRE_SETTINGS_SETTER(key_, kind, fallback, Type, caption, low, high)                   \
    class Type : public SettingsSetter<settings_kind::kind::Value> {                                 \
    public:                                                                                          \
        static void Register(engine::TypeBuilder<Type>& t) {                                         \
            t.Name(#Type).Base<SettingsSetter<settings_kind::kind::Value>>();                        \
        }                                                                                            \
                                                                                                     \
    protected:                                                                                       \
        [[nodiscard]] std::string_view key() const override { return #key_; }                        \
        [[nodiscard]] settings_kind::kind::Value Read() const override { return Settings::key_(); } \
    };
CROSSWIRE_SETTINGS(CROSSWIRE_SETTINGS_SETTER)
#undef CROSSWIRE_SETTINGS_SETTER
