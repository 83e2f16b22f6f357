#pragma once

#include "game/Scripts/Settings/settings.h"

#include "engine/core/component.h"
#include "engine/data/asset.h"
#include "engine/data/registry.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {
class GameObject;
}

// A column of the settings screen. At creation it makes a row for each setting it lists, from the
// settings table (caption, range, accessors) and the row prefab of the setting's kind, and stacks
// those rows and its hand-made children (headers, buttons) top-down in the listed order.
class SettingsRows : public engine::Component {
public:
    // The copies of these are a slider's row and a switch's row.
    std::shared_ptr<engine::Prefab> sliderRow;
    std::shared_ptr<engine::Prefab> switchRow;
    // Top-down: a key of the settings table, or the name of a child already in the column.
    std::vector<std::string> rows;
    // Canvas units between one row and the next.
    float gap = 8;

    // What a slider's row shows for a value: a share of a range that ends at 1 as a percentage,
    // a factor otherwise.
    [[nodiscard]] static std::string ValueText(const SettingRow& row, float value);
    // The text id that names a level row's value: the caption id and the level ("Quality2").
    [[nodiscard]] static std::string LevelId(const SettingRow& row, float value);

    static void Register(engine::TypeBuilder<SettingsRows>& t);

protected:
    void OnCreate() override;

private:
    [[nodiscard]] engine::GameObject* MakeRow(const SettingRow& row);
    void WireSlider(engine::GameObject& made, const SettingRow& row);
    void WireSwitch(engine::GameObject& made, const SettingRow& row);
};
