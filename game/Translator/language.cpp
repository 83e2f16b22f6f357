/*
 * Converts language names to two-letter codes by scanning a fixed table, after letting through
 * input that is already two characters long. The overload for system languages first turns the
 * value into its name, so both share one table and one fallback.
 */
#include "game/Translator/language.h"

#include <array>
#include <utility>

namespace Varnelo::Translator {
namespace {

// Every system language but ChineseSimplified, ChineseTraditional and Unknown, which fall back.
constexpr std::array<std::pair<std::string_view, std::string_view>, 41> kCodes = {{
    {"Afrikaans", "af"},  {"Arabic", "ar"},      {"Basque", "eu"},     {"Belarusian", "be"}, {"Bulgarian", "bg"},
    {"Catalan", "ca"},    {"Chinese", "zh"},     {"Czech", "cs"},      {"Danish", "da"},     {"Dutch", "nl"},
    {"English", "en"},    {"Estonian", "et"},    {"Faroese", "fo"},    {"Finnish", "fi"},    {"French", "fr"},
    {"German", "de"},     {"Greek", "el"},       {"Hebrew", "he"},     {"Hindi", "hi"},      {"Hungarian", "hu"},
    {"Icelandic", "is"},  {"Indonesian", "id"},  {"Italian", "it"},    {"Japanese", "ja"},   {"Korean", "ko"},
    {"Latvian", "lv"},    {"Lithuanian", "lt"},  {"Norwegian", "no"},  {"Polish", "pl"},     {"Portuguese", "pt"},
    {"Romanian", "ro"},   {"Russian", "ru"},     {"SerboCroatian", "sr"}, {"Slovak", "sk"},  {"Slovenian", "sl"},
    {"Spanish", "es"},    {"Swedish", "sv"},     {"Thai", "th"},       {"Turkish", "tr"},    {"Ukrainian", "uk"},
    {"Vietnamese", "vi"},
}};

constexpr std::string_view kFallback = "en";

}  // namespace

std::string Language::ConvertToISO(std::string_view language) {
    // Tested before the table, so a code passes even when no row holds it, while "Russian" is
    // longer and goes on to the scan, giving "ru".
    if (language.size() == 2) return std::string(language);
    for (const auto& [name, code] : kCodes)
        if (name == language) return std::string(code);
    // Reached by a different spelling too: "russian" equals no row and gives "en".
    return std::string(kFallback);
}

std::string Language::ConvertToISO(engine::SystemLanguage language) { return ConvertToISO(engine::ToString(language)); }

CROSSWIRE_REGISTER(Language)

}  // namespace Varnelo::Translator
