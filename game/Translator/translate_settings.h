#pragma once

#include "game/Translator/language.h"

#include "engine/core/signal.h"
#include "engine/data/asset.h"
#include "engine/data/registry.h"
#include "engine/platform/application.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The parsed documents stay behind their pointers, so the XML parser's header is only in the
// files that read them.
namespace pugi {
class xml_document;
}

namespace Varnelo::Translator {

// The translation settings (data asset "TranslateSettings"): the available languages, the
// selected one (kept in the preference store) and one parsed document per language, all parsed
// together at the first lookup of a run.
//
// A language document is any root element whose direct children are elements with an "id"
// attribute; a child's text content is the translation, with {0}, {1} for values.
class TranslateSettings : public engine::Asset {
public:
    static constexpr std::string_view kAssetPath = "TranslateSettings";
    static constexpr std::string_view kSelectedKey = "selectedLanguage";

    TranslateSettings();
    ~TranslateSettings() override;

    // Every initialisation makes the device's language the selected one.
    bool startLanguageLikeSystem = false;
    // The selection while nothing is stored.
    engine::SystemLanguage startLanguage = engine::SystemLanguage::Russian;
    // In document order; the first is the fallback. Must not be empty.
    std::vector<engine::SystemLanguage> languages = {engine::SystemLanguage::Russian, engine::SystemLanguage::English,
                                                     engine::SystemLanguage::Turkish};

    // The stored selection (a language name or a two-letter code), else startLanguage's name.
    [[nodiscard]] std::string SelectedLanguage() const;
    void set_SelectedLanguage(const std::string& value);

    // Select a language and refresh every translated text on an active object. An index
    // outside `languages` is refused with a logged error.
    void SwitchLanguage(int index);
    void SwitchLanguage(const std::string& lang);

    // The translation of an id in the selected language; false with a not-found text.
    bool FindInnerText(const std::string& atributeValue, std::string& innerText);
    // Whether the selected language's document holds the id.
    bool FindId(const std::string& value);
    // The index of the listed language with the same code, else 0 (logged).
    [[nodiscard]] int GetIndex(const std::string& lang) const;
    // The parsed document of a language by name, by index, or of the selection.
    const pugi::xml_document& GetDocument(const std::string& lang);
    const pugi::xml_document& GetDocument(int id);
    const pugi::xml_document& GetDocument();

    // The asset at "TranslateSettings", loaded again once destroyed; throws engine::Error
    // naming the path when there is none.
    static std::shared_ptr<TranslateSettings> Load();

    static void Register(engine::TypeBuilder<TranslateSettings>& t);

private:
    void Init();
    void RefreshTexts();

    engine::Signal<> onInit;
    // Missing until the first initialisation of the run; one slot per language afterwards, a
    // language whose file failed to load keeps an empty document.
    std::optional<std::vector<std::unique_ptr<pugi::xml_document>>> documents;
};

}  // namespace Varnelo::Translator
