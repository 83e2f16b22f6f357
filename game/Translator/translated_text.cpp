/*
 * Fetches a translation from the settings and writes it to the label and 3D text found on the
 * object, if present. Init stores the raw text and hands over to SetValue, which writes it through
 * ReloadText and then formats the values in. Marks are filled at display time, so the stored text
 * keeps them and a changed answer from the mark source shows at the next reload.
 */
#include "game/Translator/translated_text.h"

#include "engine/core/error.h"
#include "engine/core/game_object.h"
#include "engine/platform/text_format.h"

namespace Varnelo::Translator {

void TranslatedText::OnCreate() {
    if (id.empty()) id = gameObject()->name;
    uiText = GetComponent<engine::Label>();
    textMesh = GetComponent<engine::TextMesh>();
    settings = TranslateSettings::Load();
}

void TranslatedText::OnActivate() { Init(); }

void TranslatedText::Init() {
    // The held pointer can outlast the asset's destruction, so it is checked before each fetch.
    if (!settings || settings->destroyed()) settings = TranslateSettings::Load();
    if (!settings->FindInnerText(id, text))
        throw engine::Error("Перевод " + id + " в языке " + settings->SelectedLanguage() + ".xml не найден!");
    SetValue(value);
}

void TranslatedText::SetId(const std::string& newId) {
    id = newId;
    if (isActiveAndEnabled()) Init();
}

void TranslatedText::ReloadText() {
    const std::string shown = FillMarks(text);
    if (engine::Label* label = uiText.get()) label->set_text(shown);
    if (engine::TextMesh* mesh = textMesh.get()) mesh->text = shown;
}

std::string TranslatedText::FillMarks(const std::string& text) {
    if (text.find("[[") == std::string::npos) return text;
    std::string out;
    size_t at = 0;
    // For "Press [[Jump]]!", open is 6 and close is 12, so the name is the 4 characters "Jump" and
    // the scan goes on at 14. An opening without a closing ends the loop and is copied as it
    // stands.
    while (true) {
        const size_t open = text.find("[[", at);
        const size_t close = open == std::string::npos ? open : text.find("]]", open + 2);
        if (close == std::string::npos) break;
        out.append(text, at, open - at);
        const std::string_view name(text.data() + open + 2, close - open - 2);
        if (MarkSource()) out += MarkSource()(name);
        at = close + 2;
    }
    out.append(text, at, std::string::npos);
    return out;
}

void TranslatedText::SetValue(const std::optional<std::vector<std::string>>& values) {
    // Rewriting the plain text first brings back the {0} that an earlier call replaced; without it
    // a second value would have no place to go.
    ReloadText();
    if (!values) return;
    // Copied first: `values` may be the stored array itself.
    std::vector<std::string> args = *values;
    value = args;
    if (engine::Label* label = uiText.get()) label->set_text(engine::FormatNumbered(label->text(), args));
    if (engine::TextMesh* mesh = textMesh.get()) mesh->text = engine::FormatNumbered(mesh->text, args);
}

void TranslatedText::SetValue(const std::string& single) { SetValue(std::optional(std::vector<std::string>{single})); }

void TranslatedText::SetValue(float number) { SetValue(engine::FloatToString(number)); }

void TranslatedText::Register(engine::TypeBuilder<TranslatedText>& t) {
    t.Name("TranslatedText")
        .Field("id", &TranslatedText::id)
        .EntryPoint("Init", &TranslatedText::Init)
        .EntryPoint("SetId", &TranslatedText::SetId)
        .EntryPoint("ReloadText", &TranslatedText::ReloadText)
        .EntryPoint("SetValue", static_cast<void (TranslatedText::*)(float)>(&TranslatedText::SetValue));
}

CROSSWIRE_REGISTER(TranslatedText)

}  // namespace Varnelo::Translator
