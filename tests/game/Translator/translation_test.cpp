/*
 * Drives translated texts from a loaded settings object to the strings their labels show. A test
 * builds an object with a label and a TranslatedText, activates it, and compares the label with
 * the text of the selected language in the fixture content. The selection comes from the start
 * language, the device locale, a stored preference or an explicit switch, and a bad value at any
 * of these points has its own expected fallback or error. Tests that need other content set the
 * content root first and then load the settings again, because the object held by the fixture was
 * loaded from the earlier root.
 */
#include "tests/game/game_fixture.h"
#include <pugixml.hpp>

#include "game/Translator/translate_settings.h"
#include "game/Translator/translated_text.h"

#include "engine/core/error.h"
#include "engine/platform/preference_store.h"
#include "engine/ui/label.h"
#include "engine/ui/text_mesh.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

using Varnelo::Translator::TranslatedText;
using Varnelo::Translator::TranslateSettings;

class TranslationTest : public game_testing::GameFixture {
protected:
    // A text object with a label; the id stays empty unless given, so the name is the id.
    engine::Label* MakeText(const std::string& name, const std::string& id = {}, bool active = true) {
        // The object is built inactive because activation takes the id and writes the label.
        // Label, old text and id must all be in place by then, or an id given here would come too
        // late.
        engine::GameObject* o = MakeInactive(name);
        engine::Label* label = o->AddComponent<engine::Label>();
        // A marker that is no translation: a label still reading "old" shows that nothing was
        // written to it.
        label->set_text("old");
        o->AddComponent<TranslatedText>()->id = id;
        if (active) o->SetActive(true);
        return label;
    }
    static TranslatedText* TextOf(engine::Label* label) { return label->GetComponent<TranslatedText>(); }

    std::shared_ptr<TranslateSettings> settings = TranslateSettings::Load();
};

TEST_F(TranslationTest, AFirstRunShowsTheStartLanguage) {
    engine::Label* label = MakeText("Greeting");
    EXPECT_EQ(label->text(), "Привет");
    EXPECT_EQ(settings->SelectedLanguage(), "Russian");
    // An id set in the scene wins over the object's name.
    EXPECT_EQ(MakeText("Greeting", "Count")->text(), "Осталось {0}");
    // The empty id was filled from the object's name at activation and stays stored in the
    // component.
    EXPECT_EQ(TextOf(label)->id, "Greeting");
}

TEST_F(TranslationTest, ADeviceLanguageThatIsNotListedFallsBack) {
    ExpectError("Language German in TranslateSettings not found");
    struct Case {
        const char* locale;
        const char* selection;
        const char* shown;
        bool logged;
    };
    // The selection and the text shown can differ. German is kept as the selection although it is
    // not listed, so the look-up logs an error and shows the Russian default. ChineseSimplified is
    // also kept, but resolves to "en", which is listed, so English appears with no error.
    const Case cases[] = {
        {"de_DE.UTF-8", "German", "Привет", true},
        {"zh_CN.UTF-8", "ChineseSimplified", "Hello", false},  // no code of its own: "en"
        {"tr_TR.UTF-8", "Turkish", "Merhaba", false},
    };
    for (const Case& c : cases) {
        // Each case loads its settings anew and sets the flag before the first text is made, since
        // the first look-up already resolves the selection.
        UseContent(game_testing::FixtureRoot());
        settings = TranslateSettings::Load();
        settings->startLanguageLikeSystem = true;
        // Has to live until the end of the loop body, because the locale is read during the
        // look-ups below and not when the settings are loaded.
        game_testing::ScopedEnv locale("LC_ALL", c.locale);
        // Without this, the German error from the first case would still be in the log when the
        // later cases check that theirs is absent.
        log.Clear();
        // The first look-up resolves the selection before its initialisation replaces it.
        MakeText("Greeting");
        EXPECT_EQ(settings->SelectedLanguage(), c.selection);
        EXPECT_EQ(MakeText("Greeting")->text(), c.shown) << c.locale;
        EXPECT_EQ(log.Contains(engine::LogLevel::Error, std::string("Language ") + c.selection +
                                                            " in TranslateSettings not found, setting default!"),
                  c.logged)
            << c.locale;
    }
}

TEST_F(TranslationTest, SwitchingRefreshesActiveTextsAndLaterActivations) {
    engine::Label* active = MakeText("Greeting");
    // Activated once and switched off again, so it already shows Russian when the language
    // changes. That separates a text skipped by the switch from one that was never filled.
    engine::Label* inactive = MakeText("Greeting", {}, false);
    inactive->gameObject()->SetActive(true);
    inactive->gameObject()->SetActive(false);

    settings->SwitchLanguage(1);
    EXPECT_EQ(settings->SelectedLanguage(), "English");
    EXPECT_EQ(active->text(), "Hello");
    // A switch refreshes active texts only. This one keeps its old language until its next
    // activation, which looks the text up again.
    EXPECT_EQ(inactive->text(), "Привет");
    inactive->gameObject()->SetActive(true);
    EXPECT_EQ(inactive->text(), "Hello");

    // Switching by string accepts the short code, and the preference keeps the string as it was
    // passed: "tr", not "Turkish".
    settings->SwitchLanguage(std::string("tr"));
    EXPECT_EQ(engine::PreferenceStore::Main().GetString("selectedLanguage"), "tr");
    EXPECT_EQ(active->text(), "Merhaba");
    EXPECT_EQ(inactive->text(), "Merhaba");
}

TEST_F(TranslationTest, AnIndexOutsideTheListIsIgnored) {
    // The trailing space ends the number, so that "index 3 " cannot match a message about index
    // 30.
    ExpectError("no language at index 3 ");
    ExpectError("no language at index -1 ");
    ExpectError("no language at index 100 ");
    engine::Label* label = MakeText("Greeting");
    // The list has three languages, at 0 to 2, so 3 is the first index past its end. A refused
    // index must leave both the selection and the visible text alone.
    for (int index : {3, -1, 100}) {
        log.Clear();
        settings->SwitchLanguage(index);
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "no language at index " + std::to_string(index))) << index;
        EXPECT_EQ(settings->SelectedLanguage(), "Russian");
        EXPECT_EQ(label->text(), "Привет");
    }
}

TEST_F(TranslationTest, ValuesAreKeptAcrossSwitchesAndActivations) {
    engine::Label* label = MakeText("Count");
    TranslatedText* text = TextOf(label);
    // Numbers are written without needless decimals: 5.0 fills the placeholder as "5", while 2.5
    // keeps its fraction.
    text->SetValue(5.0f);
    EXPECT_EQ(label->text(), "Осталось 5");
    settings->SwitchLanguage(1);
    EXPECT_EQ(label->text(), "Left: 5");
    text->SetValue(2.5f);
    EXPECT_EQ(label->text(), "Left: 2.5");

    // No values: the plain text, and the stored ones stay for the next refresh.
    text->SetValue(std::nullopt);
    EXPECT_EQ(label->text(), "Left: {0}");
    label->gameObject()->SetActive(false);
    label->gameObject()->SetActive(true);
    EXPECT_EQ(label->text(), "Left: 2.5");

    engine::Label* pair = MakeText("Pair");
    // Values go to placeholders by number, not by position. With "3" and "7" English reads "3 of
    // 7", and the Turkish text puts the second value first without any change to the stored list.
    TextOf(pair)->SetValue(std::optional(std::vector<std::string>{"3", "7"}));
    EXPECT_EQ(pair->text(), "3 of 7");
    settings->SwitchLanguage(std::string("Turkish"));
    EXPECT_EQ(pair->text(), "7 içinden 3");
}

// One TranslatedText writes to both kinds of text component on its object, so neither may end the
// refresh before the other is served.
TEST_F(TranslationTest, LabelAndTextMeshAreBothServed) {
    engine::GameObject* o = MakeInactive("Count");
    engine::Label* label = o->AddComponent<engine::Label>();
    engine::TextMesh* mesh = o->AddComponent<engine::TextMesh>();
    auto* text = o->AddComponent<TranslatedText>();
    o->SetActive(true);
    text->SetValue(std::string("9"));
    EXPECT_EQ(label->text(), "Осталось 9");
    EXPECT_EQ(mesh->text, "Осталось 9");
}

// The two paths treat a missing id differently. Activation logs the error and leaves the label
// untouched, while ReloadText writes a "not found" message into it.
TEST_F(TranslationTest, AMissingIdRaisesAndLeavesTheLabel) {
    ExpectError("Перевод Missing в языке Russian.xml не найден!");
    engine::Label* label = MakeText("Missing");
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Перевод Missing в языке Russian.xml не найден!"));
    EXPECT_EQ(label->text(), "old");
    TextOf(label)->ReloadText();
    EXPECT_EQ(label->text(), "Missing in Russian not found!");

    std::string found;
    // "Hello" is a translated text, not an id, so the look-up fails. The output string is still
    // filled, with the message ReloadText would show.
    EXPECT_FALSE(settings->FindInnerText("Hello", found));
    EXPECT_EQ(found, "Hello in Russian not found!");
    EXPECT_TRUE(settings->FindId("Greeting"));
    // Ids are matched with regard to case.
    EXPECT_FALSE(settings->FindId("greeting"));
}

TEST_F(TranslationTest, DocumentsAreReadAsTheirFormatSays) {
    struct Case {
        const char* id;
        const char* text;
    };
    const Case cases[] = {
        {"Marked", "<b>Огонь</b> & <i>ракета</i>"},  // entities and CDATA
        {"Nested", "до вложенного текста"},           // all text below the element
        {"Twice", "первый"},                          // the first of two wins
    };
    for (const Case& c : cases) {
        std::string text;
        EXPECT_TRUE(settings->FindInnerText(c.id, text)) << c.id;
        EXPECT_EQ(text, c.text) << c.id;
    }
    // Only direct children of the document element are searched.
    EXPECT_FALSE(settings->FindId("Inner"));
    // Finding Outer shows that the document was loaded and searched, so the miss on Inner comes
    // from its depth.
    EXPECT_TRUE(settings->FindId("Outer"));
}

TEST_F(TranslationTest, AStoredSelectionNeverNamesAFile) {
    ExpectError("Language .. in TranslateSettings not found");
    ExpectError("Language de in TranslateSettings not found");
    struct Case {
        const char* stored;
        const char* shown;
        bool logged;
    };
    const Case cases[] = {
        {"..", "Привет", true},
        {"../../etc/passwd", "Hello", false},  // not a known name: "en"
        {"en", "Hello", false},
        {"English", "Hello", false},
        {"de", "Привет", true},
    };
    // The settings are not reloaded between cases, yet each one gives its own result, so the
    // stored preference is read again when a new text is made. Caching the first answer would
    // break the second case.
    for (const Case& c : cases) {
        engine::PreferenceStore::Main().SetString("selectedLanguage", c.stored);
        log.Clear();
        EXPECT_EQ(MakeText("Greeting")->text(), c.shown) << c.stored;
        EXPECT_EQ(log.Contains(engine::LogLevel::Error, std::string("Language ") + c.stored +
                                                            " in TranslateSettings not found, setting default!"),
                  c.logged)
            << c.stored;
    }
}

// The list here is Russian, German, English, and de.xml is absent. Loading stops at German with an
// exception, but the slots for all three exist, so an index stays valid and yields an empty
// document where nothing was read.
TEST_F(TranslationTest, AMissingFileStopsTheLoadingButLeavesEverySlot) {
    UseContent(game_testing::FixtureRoot() / "missing");
    settings = TranslateSettings::Load();
    try {
        (void)settings->GetDocument();
        FAIL() << "the missing German file must be reported";
    } catch (const engine::Error& e) {
        EXPECT_STREQ(e.what(), "File Resources/Languages/de.xml not found!");
    }
    // Asking again after the failure does not throw: what was loaded before the missing file
    // remains usable.
    EXPECT_TRUE(settings->GetDocument(0).document_element());
    EXPECT_FALSE(settings->GetDocument(1).document_element());
    // English comes after the missing file: its slot holds an empty document.
    EXPECT_FALSE(settings->GetDocument(2).document_element());
    settings->SwitchLanguage(2);
    std::string text;
    try {
        settings->FindInnerText("Greeting", text);
        FAIL() << "the empty English document must be reported";
    } catch (const engine::Error& e) {
        // The two look-ups word the same condition differently: FindInnerText names the file by
        // code, "en.xml", and FindId by language name, "English.xml". Both strings are compared in
        // full.
        EXPECT_STREQ(e.what(), "en.xml not found!");
    }
    try {
        settings->FindId("Greeting");
        FAIL() << "the empty English document must be reported";
    } catch (const engine::Error& e) {
        EXPECT_STREQ(e.what(), "English.xml not found!");
    }
}

TEST_F(TranslationTest, AnEmptyLanguageListNamesItsFile) {
    UseContent(game_testing::FixtureRoot() / "no-languages");
    settings = TranslateSettings::Load();
    try {
        (void)settings->GetDocument(0);
        FAIL() << "an empty list must be reported";
    } catch (const engine::Error& e) {
        const std::string what = e.what();
        // Compared by substring because the front of the path depends on where the tests run.
        EXPECT_NE(what.find("no-languages/TranslateSettings.json: field 'languages': the list is empty"), std::string::npos) << what;
    }
}

// Hostile language documents: each is refused with an error naming the file, and a document
// nested thousands of levels deep cannot overflow the stack.
TEST_F(TranslationTest, HostileDocumentsAreRefusedNamingTheFile) {
    // Puts the given number of b elements inside one entry with the id "Deep". A depth of 2 gives
    // root, s, b, b and then the text "x".
    auto nested = [](int depth) {
        std::string s = R"(<root><s id="Deep">)";
        for (int i = 0; i < depth; ++i) s += "<b>";
        s += "x";
        for (int i = 0; i < depth; ++i) s += "</b>";
        return s + "</s></root>";
    };
    struct Case {
        const char* label;
        std::string xml;
        const char* message;
    };
    // A depth of 80 must be refused and the depth of 40 further down must be read, so the limit
    // lies between them.
    const Case cases[] = {
        {"thousands deep", nested(5000), "nested more than"},
        {"just too deep", nested(80), "nested more than"},
        {"not closed", "<root><s id=\"A\">x</root>", "malformed XML"},
        {"no id", "<root><s>x</s></root>", "has no \"id\""},
        {"nothing", "", "malformed XML"},
    };
    // The process id keeps test processes running side by side out of each other's directory.
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("crosswire_languages_" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "Languages");
    std::filesystem::copy_file(game_testing::FixtureRoot() / "TranslateSettings.json", root / "TranslateSettings.json");
    // The other listed languages get good files, so that ru.xml is the one document that can cause
    // an error.
    for (const char* code : {"en", "tr"})
        std::filesystem::copy_file(game_testing::FixtureRoot() / "Languages" / (std::string(code) + ".xml"),
                                   root / "Languages" / (std::string(code) + ".xml"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Truncating matters because the cases shrink: a short document must not keep the tail of
        // a longer one. The temporary stream closes at the end of the statement, so the file is
        // complete before it is loaded.
        std::ofstream(root / "Languages/ru.xml", std::ios::binary | std::ios::trunc) << c.xml;
        UseContent(root);
        try {
            (void)TranslateSettings::Load()->GetDocument();
            // Records the failure without leaving the test, so the remaining cases and the
            // clean-up still run.
            ADD_FAILURE() << "accepted";
        } catch (const engine::Error& e) {
            EXPECT_NE(std::string(e.what()).find("Languages/ru.xml"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    // Ordinary nesting still reads.
    std::ofstream(root / "Languages/ru.xml", std::ios::binary | std::ios::trunc) << nested(40);
    UseContent(root);
    std::string text;
    EXPECT_TRUE(TranslateSettings::Load()->FindInnerText("Deep", text));
    EXPECT_EQ(text, "x");
    // copy_file fails if its target exists, so a directory left behind would stop a later run that
    // got the same process id.
    std::filesystem::remove_all(root);
}

}  // namespace
