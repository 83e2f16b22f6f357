#pragma once

#include "engine/core/component.h"
#include "engine/data/registry.h"
#include "engine/data/system_language_names.h"
#include "engine/platform/application.h"

#include <string>
#include <string_view>

namespace Varnelo::Translator {

// Turns a language name ("Russian") or a system language into the two-letter code that names
// its language file, by the platform's one list of languages; unknown names fall back to "en".
class Language : public engine::Component {
public:
    // Exactly two characters come back unchanged (a code, in whatever case); otherwise an exact,
    // case-sensitive name lookup, and "en" when nothing matches.
    [[nodiscard]] static std::string ConvertToISO(std::string_view language);
    [[nodiscard]] static std::string ConvertToISO(engine::SystemLanguage language);

    static void Register(engine::TypeBuilder<Language>& t) { t.Name("Language"); }
};

}  // namespace Varnelo::Translator
