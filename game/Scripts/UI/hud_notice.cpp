/*
 * Switches a translated line on and starts a routine that switches it off after `duration`; the
 * handle in `_hide` ties each new notice to the wait of the one before.
 */
#include "game/Scripts/UI/hud_notice.h"

#include "engine/core/game_object.h"

void HudNotice::Show(const std::string& id) {
    Varnelo::Translator::TranslatedText* label = text.get();
    if (!label) return;
    label->id = id;
    engine::GameObject* shown = label->gameObject();
    // Showing already: fetch the new words in place; otherwise the activation fetches them.
    if (shown->activeSelf()) label->Init();
    else shown->SetActive(true);
    // Without this the older wait would cut the new notice short: with 2.5 seconds, notices at 0
    // and 2 would both end at 2.5 instead of the second at 4.5.
    if (_hide.valid()) StopRoutine(_hide);
    _hide = StartRoutine(HideLater(duration));
}

std::string HudNotice::showing() const {
    const Varnelo::Translator::TranslatedText* label = text.get();
    return label && label->gameObject()->activeInHierarchy() ? label->id : std::string();
}

engine::Routine HudNotice::HideLater(float seconds) {
    co_await engine::WaitSeconds(seconds);
    // The wait is over, so the next Show has no routine to stop.
    _hide = {};
    if (Varnelo::Translator::TranslatedText* label = text.get()) label->gameObject()->SetActive(false);
}

void HudNotice::Register(engine::TypeBuilder<HudNotice>& t) {
    t.Name("HudNotice")
        .Field("text", &HudNotice::text)
        .Field("duration", &HudNotice::duration)
        .EntryPoint("Show", &HudNotice::Show);
}

CROSSWIRE_REGISTER(HudNotice)
