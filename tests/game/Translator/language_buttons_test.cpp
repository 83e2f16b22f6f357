#include "tests/game/shipped_scene_fixture.h"

#include "game/Translator/language.h"
#include "game/Translator/translate_settings.h"

#include "engine/core/game_object.h"
#include "engine/data/system_language_names.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace {

// The main menu's language buttons.
class LanguageButtonsTest : public game_testing::ShippedSceneFixture {
protected:
    LanguageButtonsTest() : ShippedSceneFixture(0) {}

    // The button names of the listed languages, in the list's order: "Language" and the code.
    static std::vector<std::string> Buttons() {
        std::vector<std::string> names;
        for (const engine::SystemLanguage language : Varnelo::Translator::TranslateSettings::Load()->languages) {
            std::string code = Varnelo::Translator::Language::ConvertToISO(engine::ToString(language));
            code[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(code[0])));
            names.push_back("Language" + code);
        }
        return names;
    }
    // The buttons whose "Selected" mark shows.
    std::vector<std::string> Marked() const {
        std::vector<std::string> marked;
        for (const std::string& name : Buttons())
            if (At("Menu/" + name + "/Selected")->activeSelf()) marked.push_back(name);
        return marked;
    }
};

// A button per listed language, in the list's order from left to right, captioned by its text id;
// only the selected language's button is marked, before a press, after it, and in the next run.
TEST_F(LanguageButtonsTest, EveryListedLanguageHasAButtonAndOnlyTheSelectedOneIsMarked) {
    const auto settings = Varnelo::Translator::TranslateSettings::Load();
    const std::vector<std::string> buttons = Buttons();
    ASSERT_GE(buttons.size(), 2u);
    float left = -1;
    for (size_t i = 0; i < buttons.size(); ++i) {
        SCOPED_TRACE(buttons[i]);
        const std::string path = "Menu/" + buttons[i];
        std::string caption;
        ASSERT_TRUE(settings->FindInnerText("Language" + std::string(engine::ToString(settings->languages[i])), caption));
        EXPECT_EQ(At(path + "/Caption")->GetComponent<engine::Label>()->text(), caption);
        const float x = At(path)->GetComponent<engine::RectTransform>()->screenRect().x;
        EXPECT_GT(x, left) << "in the list's order";
        left = x;
    }
    const auto start = std::find(settings->languages.begin(), settings->languages.end(), settings->startLanguage);
    ASSERT_NE(start, settings->languages.end());
    EXPECT_EQ(Marked(), std::vector<std::string>{buttons[static_cast<size_t>(start - settings->languages.begin())]})
        << "the shipped start language";
    // Each press marks its own button only, and the next run shows the last choice.
    for (auto it = buttons.rbegin(); it != buttons.rend(); ++it) {
        Tap("Menu/" + *it);
        EXPECT_EQ(Marked(), std::vector<std::string>{*it});
    }
    Tap("Menu/" + buttons[1]);
    RestartGame();
    EXPECT_EQ(Marked(), std::vector<std::string>{buttons[1]});
}

}  // namespace
