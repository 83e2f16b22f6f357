/*
 * Checks both ways ConvertToISO is called: with a SystemLanguage, walked by value against a table
 * of codes, and with a string, which may be a language name or already a code. Neither test needs
 * an engine or a fixture.
 */
#include "game/Translator/language.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using engine::SystemLanguage;
using Varnelo::Translator::Language;

TEST(LanguageTest, EverySystemLanguageHasACode) {
    // Every member, in value order: the three without a row fall back to "en".
    const char* const codes[] = {"af", "ar", "eu", "be", "bg", "ca", "zh", "cs", "da", "nl", "en", "et", "fo", "fi", "fr",
                                 "de", "el", "he", "hu", "is", "id", "it", "ja", "ko", "lv", "lt", "no", "pl", "pt", "ro",
                                 "ru", "sr", "sk", "sl", "es", "sv", "th", "tr", "uk", "vi", "en", "en", "hi", "en"};
    // The index is the enum value, so rows and members must stay in the same order. The build only
    // compares counts: 44 rows need Unknown to be 43.
    static_assert(std::size(codes) == static_cast<size_t>(SystemLanguage::Unknown) + 1);
    for (size_t i = 0; i < std::size(codes); ++i) {
        const auto language = static_cast<SystemLanguage>(i);
        EXPECT_EQ(Language::ConvertToISO(language), codes[i]) << engine::ToString(language);
    }
}

TEST(LanguageTest, NamesAreExactAndTwoCharactersPassThrough) {
    struct Case {
        const char* in;
        const char* out;
    };
    // A name must match exactly, case and spaces included, or the answer is "en". Two characters
    // come back as given, so "RU" is not lowered to "ru".
    const Case cases[] = {
        {"Russian", "ru"},     {"russian", "en"},       {"RUSSIAN", "en"},   {"ru", "ru"},   {"RU", "RU"},
        {"..", ".."},          {"x1", "x1"},            {"", "en"},          {"Klingon", "en"},
        {"SerboCroatian", "sr"}, {"Norwegian", "no"},   {"Hebrew", "he"},    {"Hindi", "hi"},
        {"ChineseSimplified", "en"}, {"Unknown", "en"}, {"Russian ", "en"},
    };
    for (const Case& c : cases) EXPECT_EQ(Language::ConvertToISO(std::string(c.in)), c.out) << '"' << c.in << '"';
}

}  // namespace
