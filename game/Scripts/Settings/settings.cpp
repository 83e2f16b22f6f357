/*
 * Moves settings between the game and the preference store, and expands the settings table into
 * accessors, rows and registrations. A read goes through its kind's Read with the asset's field as
 * fallback, so the asset is loaded even when the key has a stored value. A write goes to the
 * kind's Write, which stores the value and for some kinds applies it to the engine, and then to
 * the live setter components. The rows carry pointers to these same accessors, so a slider and a
 * scene listener take one path.
 */
#include "game/Scripts/Settings/settings.h"

#include "game/Scripts/Settings/settings_setter.h"

#include "engine/core/engine.h"
#include "engine/core/error.h"
#include "engine/platform/preference_store.h"
#include "engine/platform/render_scale.h"
#include "engine/render/render_system.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <cmath>
#include <type_traits>

std::shared_ptr<Settings> Settings::_instance;

namespace {

engine::PreferenceStore& Store() { return engine::PreferenceStore::Main(); }

}  // namespace

namespace settings_kind {

float Float::Read(const char* key, float fallback) { return Store().GetFloat(key, fallback); }
void Float::Write(const char* key, float value) { Store().SetFloat(key, value); }

// The fallback travels as 1 or 0, so the comparison returns it unchanged when the key is absent.
bool Flag::Read(const char* key, bool fallback) { return Store().GetInt(key, fallback ? 1 : 0) == 1; }
void Flag::Write(const char* key, bool value) { Store().SetInt(key, value ? 1 : 0); }

void Scale::Write(const char* key, float value) {
    engine::RenderScale::Set(value);
    Float::Write(key, value);
}

float Level::Read(const char* key, float fallback) {
    // Rounds to the nearest level where a bare cast would cut: 1.6 becomes 2, not 1.
    return static_cast<float>(Store().GetInt(key, static_cast<int>(std::lround(fallback))));
}
void Level::Write(const char* key, float value) { Store().SetInt(key, static_cast<int>(std::lround(value))); }

void Quality::Write(const char* key, float value) {
    Level::Write(key, value);
    // Without a running engine or a render system the level is only stored.
    if (engine::Engine* e = engine::Engine::CurrentOrNull())
        if (auto* render = e->FindModule<engine::RenderSystem>()) render->SetQuality(static_cast<int>(std::lround(value)));
}

float FrameRate::Read(const char* key, float fallback) {
    // The fallback is already a level, not a rate. Sent through the mapping below, level 2 would
    // count as two frames a second and come back as level 1.
    if (!Store().HasKey(key)) return fallback;
    const float rate = Store().GetFloat(key, 0);
    if (rate < 0) return 3;
    if (rate == 0) return 0;
    return rate <= 45 ? 1 : 2;
}

void FrameRate::Write(const char* key, float value) {
    // The clamp keeps the index inside kRates: 7 is held at 3 and stores -1, and -2 is held at 0.
    const long level = std::clamp(std::lround(value), 0L, static_cast<long>(std::size(kRates)) - 1);
    Store().SetFloat(key, kRates[level]);
}

}  // namespace settings_kind

Settings& Settings::instance() {
    // The pointer can outlive the asset's destruction, so a null test alone would hand out a
    // destroyed object.
    if (!_instance || _instance->destroyed()) {
        _instance = engine::Assets::Load<Settings>(kAssetPath);
        if (!_instance) throw engine::Error(fmt::format("Settings: no data asset at path \"{}\"", kAssetPath));
    }
    return *_instance;
}

// The render setup belongs to the asset, so a missing asset fails in the render scale's write
// as the reads do; plain stored values need no asset to be written.
// Every write reaches the setter components that are live, so a scene's objects follow a
// setting changed while they run.
#define CROSSWIRE_SETTING_ACCESSORS(key, kind, fallback, setter, caption, low, high)                      \
    settings_kind::kind::Value Settings::key() { return settings_kind::kind::Read(#key, instance()._##key); } \
    void Settings::set_##key(settings_kind::kind::Value value) {                                            \
        if constexpr (std::is_same_v<settings_kind::kind, settings_kind::Scale>) instance();                \
        settings_kind::kind::Write(#key, value);                                                            \
        SettingsSetter<settings_kind::kind::Value>::Push(#key, value);                                      \
    }
// For grass this makes grass(), with _grass as its fallback, and set_grass(). The value is stored
// before it is pushed, so a listener that reads the setting back gets the new one.
CROSSWIRE_SETTINGS(CROSSWIRE_SETTING_ACCESSORS)
#undef CROSSWIRE_SETTING_ACCESSORS

void Settings::ApplyStoredRenderScale() { engine::RenderScale::Set(resolution()); }

namespace {

// Fills one pair of accessors and leaves the other null, which is what isSwitch() tests. Kinds
// derived from Level, such as FrameRate, count as levels too.
template <typename Kind, typename V = typename Kind::Value>
SettingRow MakeRow(const char* key, const char* caption, float low, float high, V (*get)(), void (*set)(V)) {
    if constexpr (std::is_same_v<V, bool>) return {key, caption, low, high, nullptr, nullptr, get, set};
    else return {key, caption, low, high, get, set, nullptr, nullptr, std::is_base_of_v<settings_kind::Level, Kind>};
}

}  // namespace

std::span<const SettingRow> Settings::Rows() {
#define CROSSWIRE_SETTING_ROW(key, kind, fallback, setter, caption, low, high) \
    MakeRow<settings_kind::kind>(#key, caption, low, high, &Settings::key, &Settings::set_##key),
    // Built once and kept for the whole run, so pointers from Row() and the references held by
    // slider and switch listeners stay valid.
    static const std::array rows{CROSSWIRE_SETTINGS(CROSSWIRE_SETTING_ROW)};
#undef CROSSWIRE_SETTING_ROW
    return rows;
}

const SettingRow* Settings::Row(std::string_view key) {
    for (const SettingRow& row : Rows())
        if (key == row.key) return &row;
    return nullptr;
}

// A table key also names a field and an entry point ("_grass", "set_grass"), so renaming it
// affects data that uses those names as well as stored preferences.
void Settings::Register(engine::TypeBuilder<Settings>& t) {
    t.Name("Settings");
#define CROSSWIRE_SETTING_FIELD(key, kind, fallback, setter, caption, low, high) t.Field("_" #key, &Settings::_##key);
    CROSSWIRE_SETTINGS(CROSSWIRE_SETTING_FIELD)
#undef CROSSWIRE_SETTING_FIELD
#define CROSSWIRE_SETTING_ENTRY(key, kind, fallback, setter, caption, low, high) t.StaticEntryPoint("set_" #key, &Settings::set_##key);
    CROSSWIRE_SETTINGS(CROSSWIRE_SETTING_ENTRY)
#undef CROSSWIRE_SETTING_ENTRY
}

CROSSWIRE_REGISTER(Settings)
