/*
 * Builds the language buttons at creation, one for each entry in the settings' list, and keeps
 * each with its language code in _made. A press stores the language by name through
 * TranslateSettings, which refreshes the active texts, and then moves the mark. The mark is worked
 * out afresh from the stored selection, so no selected state is held here.
 */
#include "game/Translator/language_buttons.h"

#include "game/Translator/language.h"
#include "game/Translator/translate_settings.h"
#include "game/Translator/translated_text.h"

#include "engine/core/error.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/data/scene_file.h"
#include "engine/data/system_language_names.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"

#include <fmt/format.h>

#include <cctype>

namespace Varnelo::Translator {
namespace {

// "en" -> "En".
std::string Capitalised(std::string code) {
    // std::toupper is undefined for a negative char, hence the cast through unsigned char.
    if (!code.empty()) code[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(code[0])));
    return code;
}

engine::Transform& Part(engine::GameObject& made, const char* path) {
    engine::Transform* t = made.transform()->Find(path);
    if (!t) throw engine::Error(fmt::format("LanguageButtons: the button prefab has no '{}'", path));
    return *t;
}

}  // namespace

void LanguageButtons::OnCreate() {
    if (!button) throw engine::Error(fmt::format("LanguageButtons on '{}': no button prefab", gameObject()->name));
    const std::shared_ptr<TranslateSettings> settings = TranslateSettings::Load();
    engine::Vec2 at = first;
    for (const engine::SystemLanguage language : settings->languages) {
        const std::string name(engine::ToString(language));
        const std::string code = Language::ConvertToISO(name);
        engine::GameObject* made = engine::Instantiate(*button, transform());
        made->name = "Language" + Capitalised(code);
        if (auto* rect = made->GetComponent<engine::RectTransform>()) rect->set_anchoredPosition(at);
        // With first at (0, 0) and the default step of (220, 0), the third button sits at (440,
        // 0).
        at = at + step;
        if (auto* caption = Part(*made, "Caption").gameObject()->GetComponent<TranslatedText>()) {
            // The caption's id must be in place before Init, which looks the text up by it and
            // throws when there is none.
            caption->id = "Language" + name;
            caption->Init();
        }
        auto* press = made->GetComponent<engine::Button>();
        if (!press) throw engine::Error("LanguageButtons: the button prefab has no Button");
        press->onClick.AddListener(
            [this, name] {
                // The selection has to be stored first, because MarkSelected reads it back from
                // the settings.
                TranslateSettings::Load()->SwitchLanguage(name);
                MarkSelected();
            },
            id());
        _made.push_back({made, code});
    }
    MarkSelected();
}

void LanguageButtons::MarkSelected() {
    // Codes are compared rather than names, so a selection stored as "en" or "English" marks the
    // same button.
    const std::string selected = Language::ConvertToISO(TranslateSettings::Load()->SelectedLanguage());
    for (const Made& each : _made)
        if (engine::GameObject* b = each.button.get()) Part(*b, "Selected").gameObject()->SetActive(each.code == selected);
}

void LanguageButtons::Register(engine::TypeBuilder<LanguageButtons>& t) {
    t.Name("LanguageButtons")
        .Field("button", &LanguageButtons::button)
        .Field("first", &LanguageButtons::first)
        .Field("step", &LanguageButtons::step)
        .EntryPoint("MarkSelected", &LanguageButtons::MarkSelected);
}

CROSSWIRE_REGISTER(LanguageButtons)

}  // namespace Varnelo::Translator
