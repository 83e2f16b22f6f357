#include "tests/game/shipped_scene_fixture.h"

#include "game/Scripts/Settings/settings.h"
#include "game/Scripts/Settings/settings_rows.h"
#include "game/Translator/translated_text.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The shipped settings screen, opened from the main menu.
class SettingsRowsTest : public game_testing::ShippedSceneFixture {
protected:
    SettingsRowsTest() : ShippedSceneFixture(0) {}

    // Where the screen shows a setting's row: the main window's columns or the aiming window
    // (each builds its rows when first shown).
    engine::GameObject* RowOf(const SettingRow& row) {
        for (const char* shown : {"SettingsPanel", "SettingsPanel/Window", "SettingsPanel/Aiming"}) At(shown)->SetActive(true);
        for (const char* column : {"SettingsPanel/Window/Left/", "SettingsPanel/Window/Right/", "SettingsPanel/Aiming/Column/"})
            if (engine::GameObject* found = Find(std::string(column) + row.caption)) return found;
        return nullptr;
    }
    // As At, without calling a missing object a failure.
    engine::GameObject* Find(const std::string& path) {
        engine::Transform* panel = At("SettingsPanel")->transform();
        engine::Transform* t = panel->Find(path.substr(std::string("SettingsPanel/").size()));
        return t ? t->gameObject() : nullptr;
    }
    void Show(engine::GameObject* row) {
        At("SettingsPanel")->SetActive(true);
        const bool aiming = row->transform()->IsChildOf(*At("SettingsPanel/Aiming")->transform());
        At("SettingsPanel/Aiming")->SetActive(aiming);
        At("SettingsPanel/Window")->SetActive(!aiming);
        Step();
    }
    std::string Path(engine::GameObject* o) {
        std::string path = o->name;
        for (engine::Transform* t = o->transform()->parent(); t; t = t->parent()) path = t->gameObject()->name + "/" + path;
        return path;
    }
};

// Every setting of the table has its row: a slider over the table's range that shows and writes
// the setting, or a switch that shows and turns it.
TEST_F(SettingsRowsTest, EverySettingOfTheTableHasARowThatShowsAndWritesIt) {
    for (const SettingRow& row : Settings::Rows()) {
        SCOPED_TRACE(row.key);
        engine::GameObject* made = RowOf(row);
        ASSERT_NE(made, nullptr) << "no row captioned " << row.caption;
        Show(made);
        EXPECT_TRUE(made->activeInHierarchy());
        if (row.isSwitch()) {
            const bool before = row.getFlag();
            EXPECT_EQ(At(Path(made) + "/Toggle/Check")->activeSelf(), before);
            Tap(Path(made) + "/Toggle");
            EXPECT_EQ(row.getFlag(), !before);
            EXPECT_EQ(At(Path(made) + "/Toggle/Check")->activeSelf(), !before);
            Tap(Path(made) + "/Toggle");
            EXPECT_EQ(row.getFlag(), before);
            continue;
        }
        auto* slider = At(Path(made) + "/Slider")->GetComponent<engine::Slider>();
        auto* shown = At(Path(made) + "/Value")->GetComponent<engine::Label>();
        EXPECT_FLOAT_EQ(slider->minValue, row.minValue);
        EXPECT_FLOAT_EQ(slider->maxValue, row.maxValue);
        EXPECT_FLOAT_EQ(slider->value(), row.getFloat());
        EXPECT_EQ(slider->wholeNumbers, row.levels);
        // A level row names its value in the player's language; others show the number.
        auto* named = At(Path(made) + "/Value")->GetComponent<Varnelo::Translator::TranslatedText>();
        EXPECT_EQ(named != nullptr, row.levels);
        const auto showsValue = [&](float v) {
            if (row.levels) EXPECT_EQ(named->id, SettingsRows::LevelId(row, v));
            else EXPECT_EQ(shown->text(), SettingsRows::ValueText(row, v));
        };
        showsValue(row.getFloat());
        Touch(Path(made) + "/Slider", 0.0f);
        EXPECT_FLOAT_EQ(row.getFloat(), row.minValue);
        showsValue(row.minValue);
        // At the maximum the handle stays on its track, and a press on its right half takes hold
        // of it: a drag from there moves the value.
        Touch(Path(made) + "/Slider", 1.0f);
        EXPECT_FLOAT_EQ(row.getFloat(), row.maxValue);
        const engine::UIRect handle = At(Path(made) + "/Slider/Handle")->GetComponent<engine::RectTransform>()->screenRect();
        const engine::UIRect track = At(Path(made) + "/Slider/Track")->GetComponent<engine::RectTransform>()->screenRect();
        EXPECT_LE(handle.x + handle.width, track.x + track.width + 0.5f) << "the handle ends with the track";
        const engine::UIRect travel = slider->GetComponent<engine::RectTransform>()->screenRect();
        ASSERT_GT(handle.x + handle.width, travel.x + travel.width + 1) << "the handle's right half lies past its travel";
        const engine::Vec2 past{handle.x + handle.width * 0.9f, handle.y + handle.height / 2};
        const engine::Vec2 middle{track.x + track.width / 2, past.y};
        engine::InputSimulator::PointerDown(1, past);
        Step();
        EXPECT_FLOAT_EQ(row.getFloat(), row.maxValue) << "a press past the end holds the maximum";
        for (float k : {0.25f, 0.5f, 0.75f, 1.0f}) {
            engine::InputSimulator::PointerMove(1, past + (middle - past) * k);
            Step();
        }
        engine::InputSimulator::PointerUp(1, middle);
        Step();
        // A level row lands on a whole step, half a step from the middle at most.
        const float slack = 0.02f * (row.maxValue - row.minValue) + (row.levels ? 0.5f : 0.0f);
        EXPECT_NEAR(row.getFloat(), (row.minValue + row.maxValue) / 2, slack)
            << "dragged from the handle's right half to the middle";
    }
}

TEST_F(SettingsRowsTest, ASliderShowsAShareOfOneAsAPercentageAndOtherRangesAsAFactor) {
    struct Case {
        float low, high, value;
        const char* shown;
    } const cases[] = {{0, 1, 0.25f, "25 %"}, {0, 1, 1, "100 %"}, {0, 1, 0.004f, "0 %"}, {0.5f, 1.5f, 1.25f, "\u00d71.25"},
                       {0, 2, 0, "\u00d70.00"}};
    for (const Case& c : cases) {
        const SettingRow row{"k", "K", c.low, c.high, nullptr, nullptr, nullptr, nullptr};
        EXPECT_EQ(SettingsRows::ValueText(row, c.value), c.shown) << c.value;
    }
}

TEST_F(SettingsRowsTest, TheQualityRowStepsThroughNamedLevels) {
    const SettingRow* row = Settings::Row("quality");
    ASSERT_NE(row, nullptr);
    engine::GameObject* made = RowOf(*row);
    ASSERT_NE(made, nullptr);
    Show(made);
    auto* shown = At(Path(made) + "/Value")->GetComponent<engine::Label>();
    struct Case {
        float along, level;
        const char* text;
    };
    // In the shipped first language.
    for (const Case& c : {Case{0, 0, "Низкое"}, Case{0.4f, 1, "Среднее"}, Case{0.7f, 1, "Среднее"}, Case{0.8f, 2, "Высокое"}}) {
        Touch(Path(made) + "/Slider", c.along);
        EXPECT_FLOAT_EQ(row->getFloat(), c.level) << c.along;
        EXPECT_EQ(shown->text(), c.text) << c.along;
    }
}

TEST_F(SettingsRowsTest, AListedNameThatIsNeitherASettingNorAChildIsAnError) {
    engine::GameObject* column = MakeInactive("Column");
    column->AddComponent<engine::RectTransform>();
    column->AddComponent<SettingsRows>()->rows = {"noSuchSetting"};
    column->SetActive(true);  // provokes the error the guard logs
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "'noSuchSetting' is neither a setting nor a child")) << testing::PrintToString(log.Errors());
}

}  // namespace
