// Language documents: parsed through the translation settings, every translation looked up and
// filled in with values as a translated text does.
#include "fuzz/sandbox.h"
#include "fuzz/seed_files.h"
#include "fuzz/targets/targets.h"

#include "game/Translator/translate_settings.h"

#include "engine/core/error.h"
#include "engine/platform/text_format.h"

#include <pugixml.hpp>

namespace crosswire_fuzz {

void LoadLanguage(Sandbox& sandbox, std::span<const uint8_t> bytes) {
    sandbox.Write("TranslateSettings.json",
                  R"({"type": "TranslateSettings", "fields": {"startLanguage": "Russian", "languages": ["Russian"]}})");
    sandbox.Write("Languages/ru.xml", bytes);
    auto settings = Varnelo::Translator::TranslateSettings::Load();
    const pugi::xml_node root = settings->GetDocument(0).document_element();
    const std::vector<std::string> values = {"7", "a value"};
    int looked = 0;
    for (pugi::xml_node child : root.children()) {
        // The first texts are enough to reach every path of the look-up and of the format.
        if (++looked > 64) break;
        std::string text;
        if (!settings->FindInnerText(child.attribute("id").value(), text)) continue;
        try {
            (void)engine::FormatNumbered(text, values);
        } catch (const engine::Error&) {
            // A malformed placeholder in one text says nothing about the next.
        }
    }
}

void LanguageSeeds(const std::filesystem::path& content, const SeedSink& sink) { CopyFiles(content, "Languages", ".xml", sink); }

}  // namespace crosswire_fuzz
