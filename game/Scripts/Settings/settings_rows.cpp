/*
 * Builds the rows of a settings column and ties each control to its setting. OnCreate walks the
 * listed entries, has MakeRow copy a prefab for each setting, and places the result below the row
 * before it. MakeRow fills in the caption and passes the copy to WireSlider or WireSwitch. Both
 * show the current value first and attach their listeners afterwards, so building the screen
 * writes no setting. A part or component missing from a prefab throws instead of leaving a row
 * half wired.
 */
#include "game/Scripts/Settings/settings_rows.h"

#include "game/Scripts/UI/flag.h"
#include "game/Translator/translated_text.h"

#include "engine/core/error.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/data/scene_file.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"

#include <fmt/format.h>

#include <cmath>

namespace {

// The part of a row by its path below the row, or an error naming what the row prefab lacks.
engine::GameObject& Part(engine::GameObject& row, const std::string& path) {
    engine::Transform* found = row.transform()->Find(path);
    if (!found) throw engine::Error(fmt::format("settings row '{}': the row prefab has no '{}'", row.name, path));
    return *found->gameObject();
}

template <typename T>
T& Needs(engine::GameObject& part) {
    T* c = part.GetComponent<T>();
    if (!c) throw engine::Error(fmt::format("settings row part '{}' lacks a component it needs", part.name));
    return *c;
}

}  // namespace

// Rounds as Level::Write does, so the name shown matches the level stored.
std::string SettingsRows::LevelId(const SettingRow& row, float value) {
    return fmt::format("{}{}", row.caption, std::lround(value));
}

std::string SettingsRows::ValueText(const SettingRow& row, float value) {
    // Only the top of the range decides the form: 0.256 in a range ending at 1 gives "26 %", while
    // 1.5 in a range ending at 3 gives a factor of 1.50.
    if (row.maxValue <= 1) return fmt::format("{} %", static_cast<int>(std::lround(value * 100)));
    return fmt::format("\u00d7{:.2f}", value);
}

void SettingsRows::OnCreate() {
    float top = 0;
    for (const std::string& entry : rows) {
        engine::GameObject* row = nullptr;
        // The settings table is asked first, so a child that shares its name with a setting's key
        // is not found here.
        if (const SettingRow* setting = Settings::Row(entry)) row = MakeRow(*setting);
        else if (engine::Transform* child = transform()->Find(entry)) row = child->gameObject();
        if (!row)
            throw engine::Error(fmt::format("SettingsRows on '{}': '{}' is neither a setting nor a child", gameObject()->name, entry));
        auto* rect = row->GetComponent<engine::RectTransform>();
        if (!rect) throw engine::Error(fmt::format("SettingsRows: row '{}' has no RectTransform", entry));
        // Offsets grow downwards while y grows upwards, hence the minus. Two rows 40 high with a
        // gap of 8 put the first three rows at 0, -48 and -96.
        rect->set_anchoredPosition({rect->anchoredPosition().x, -top});
        top += rect->sizeDelta().y + gap;
        // Sending each row to the end in turn leaves the listed ones in list order, after any
        // child that is not listed.
        row->transform()->SetSiblingIndex(transform()->childCount() - 1);
    }
}

engine::GameObject* SettingsRows::MakeRow(const SettingRow& row) {
    const std::shared_ptr<engine::Prefab>& prefab = row.isSwitch() ? switchRow : sliderRow;
    if (!prefab) throw engine::Error(fmt::format("SettingsRows on '{}': no row prefab for '{}'", gameObject()->name, row.key));
    engine::GameObject* made = engine::Instantiate(*prefab, transform());
    made->name = row.caption;
    auto& caption = Needs<Varnelo::Translator::TranslatedText>(Part(*made, "Caption"));
    caption.id = row.caption;
    // Has to follow the id, so that it works with this row's text and not the prefab's.
    caption.Init();
    if (row.isSwitch()) WireSwitch(*made, row);
    else WireSlider(*made, row);
    return made;
}

void SettingsRows::WireSlider(engine::GameObject& made, const SettingRow& row) {
    auto& slider = Needs<engine::Slider>(Part(made, "Slider"));
    auto& shown = Needs<engine::Label>(Part(made, "Value"));
    // The range and step are set before the value, so the slider takes it under this row's limits
    // rather than the prefab's.
    slider.minValue = row.minValue;
    slider.maxValue = row.maxValue;
    slider.wholeNumbers = row.levels;
    slider.SetValueWithoutNotify(row.getFloat());
    if (row.levels) {
        // A level is a word in the player's language, which follows a language switch.
        // Added while its object is off, so that it first looks up this id and not its name's.
        engine::GameObject& value = *shown.gameObject();
        // The prefab may keep this object switched off, so its own state is put back afterwards
        // instead of forcing it on.
        const bool was = value.activeSelf();
        value.SetActive(false);
        auto* named = value.AddComponent<Varnelo::Translator::TranslatedText>();
        named->id = LevelId(row, slider.value());
        value.SetActive(was);
        slider.onValueChanged.AddListener(
            [&row, name = engine::Ref<Varnelo::Translator::TranslatedText>(named)](float v) {
                row.setFloat(v);
                if (auto* n = name.get()) n->SetId(LevelId(row, v));
            },
            shown.gameObject()->id());
        return;
    }
    shown.set_text(ValueText(row, slider.value()));
    slider.onValueChanged.AddListener(
        [&row, label = engine::Ref<engine::Label>(&shown)](float v) {
            row.setFloat(v);
            if (engine::Label* l = label.get()) l->set_text(ValueText(row, v));
        },
        shown.gameObject()->id());
}

// A click toggles the flag, the flag's signals call follow, and follow writes the setting and
// shows or hides the check mark.
void SettingsRows::WireSwitch(engine::GameObject& made, const SettingRow& row) {
    engine::GameObject& toggle = Part(made, "Toggle");
    auto& flag = Needs<Flag>(toggle);
    engine::GameObject* check = &Part(made, "Toggle/Check");
    // Set before any listener is attached, so showing the stored value does not write it back.
    // That is also why the check mark is set by hand on the next line.
    flag.set_value(row.getFlag());
    check->SetActive(flag.value());
    const engine::Ref<engine::GameObject> shown(check);
    auto follow = [&row, shown](bool on) {
        row.setFlag(on);
        if (engine::GameObject* c = shown.get()) c->SetActive(on);
    };
    // One handler serves both signals, taking the new state from its argument.
    flag.onTrue.AddListener(follow, toggle.id());
    flag.onFalse.AddListener(follow, toggle.id());
    // The button touches only the flag, so a change made to the flag elsewhere is saved and shown
    // through the same signals.
    Needs<engine::Button>(toggle).onClick.AddListener([f = engine::Ref<Flag>(&flag)] {
        if (Flag* each = f.get()) each->Toggle();
    }, toggle.id());
}

// A prefab field left empty goes unnoticed until a listed setting needs that kind of row; MakeRow
// then throws.
void SettingsRows::Register(engine::TypeBuilder<SettingsRows>& t) {
    t.Name("SettingsRows")
        .Field("sliderRow", &SettingsRows::sliderRow)
        .Field("switchRow", &SettingsRows::switchRow)
        .Field("rows", &SettingsRows::rows)
        .Field("gap", &SettingsRows::gap);
}

CROSSWIRE_REGISTER(SettingsRows)
