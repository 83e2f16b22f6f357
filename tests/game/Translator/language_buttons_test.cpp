#include "tests/game/shipped_scene_fixture.h"

#include "game/Translator/translate_settings.h"

#include "engine/core/game_object.h"
#include "engine/data/system_language_names.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The main menu's language buttons.
class LanguageButtonsTest : public game_testing::ShippedSceneFixture {
protected:
    LanguageButtonsTest() : ShippedSceneFixture(0) {}

    // The buttons whose "Selected" mark shows.
    std::vector<std::string> Marked() const {
        std::vector<std::string> marked;
        for (const char* name : {"LanguageRu", "LanguageEn", "LanguageTr"})
            if (At(std::string("Menu/") + name + "/Selected")->activeSelf()) marked.emplace_back(name);
        return marked;
    }
};

// A button per listed language, in the list's order from left to right, each captioned in its own
// language; only the selected language's button is marked, before a press, after it, and in
// the next run.
TEST_F(LanguageButtonsTest, EveryListedLanguageHasAButtonAndOnlyTheSelectedOneIsMarked) {
    const auto settings = Varnelo::Translator::TranslateSettings::Load();
    ASSERT_EQ(settings->languages.size(), 3u);
    struct Expect {
        const char* button;
        const char* caption;
    } const expected[] = {{"LanguageRu", "Русский"}, {"LanguageEn", "English"}, {"LanguageTr", "Türkçe"}};
    float left = -1;
    for (const Expect& e : expected) {
        SCOPED_TRACE(e.button);
        const std::string path = std::string("Menu/") + e.button;
        EXPECT_EQ(At(path + "/Caption")->GetComponent<engine::Label>()->text(), e.caption);
        const float x = At(path)->GetComponent<engine::RectTransform>()->screenRect().x;
        EXPECT_GT(x, left) << "in the list's order";
        left = x;
    }
    EXPECT_EQ(Marked(), std::vector<std::string>{"LanguageRu"}) << "the shipped start language";
    Tap("Menu/LanguageEn");
    EXPECT_EQ(Marked(), std::vector<std::string>{"LanguageEn"});
    Tap("Menu/LanguageTr");
    EXPECT_EQ(Marked(), std::vector<std::string>{"LanguageTr"});
    RestartGame();
    EXPECT_EQ(Marked(), std::vector<std::string>{"LanguageTr"});
}

}  // namespace
