/*
 * Writes the application's version once, at start; an object without a translated text is left
 * alone.
 */
#include "game/Scripts/version.h"

#include "game/Translator/translated_text.h"

#include "engine/platform/application.h"

void Version::OnStart() {
    if (auto* text = GetComponent<Varnelo::Translator::TranslatedText>()) text->SetValue(engine::Application::version());
}

void Version::Register(engine::TypeBuilder<Version>& t) { t.Name("Version"); }

CROSSWIRE_REGISTER(Version)
