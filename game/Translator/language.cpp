/*
 * Resolves a language name to a two-letter code: two-character input passes through, anything else
 * goes from name to enum value to code.
 */
#include "game/Translator/language.h"

#include <optional>

namespace Varnelo::Translator {
namespace {

constexpr std::string_view kFallback = "en";

}  // namespace

std::string Language::ConvertToISO(std::string_view language) {
    if (language.size() == 2) return std::string(language);
    const std::optional<engine::SystemLanguage> named = engine::LanguageNamed(language);
    const std::string_view code = named ? engine::IsoCode(*named) : std::string_view{};
    // The fallback covers both an unknown name and a language without a code.
    return std::string(code.empty() ? kFallback : code);
}

std::string Language::ConvertToISO(engine::SystemLanguage language) { return ConvertToISO(engine::ToString(language)); }

CROSSWIRE_REGISTER(Language)

}  // namespace Varnelo::Translator
