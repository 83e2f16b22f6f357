#pragma once

#include "game/Translator/translated_text.h"

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/data/registry.h"

#include <string>

// A short line on the HUD saying what just happened ("Tank destroyed", "The fight begins"): the
// text with the given id shows on the `text` object for `duration` seconds of scaled time, then
// the object is switched off. A newer notice takes the place of one still showing, so the
// latest event is the one on screen.
class HudNotice : public engine::Component {
public:
    engine::Ref<Varnelo::Translator::TranslatedText> text;
    float duration = 2.5f;

    void Show(const std::string& id);
    // The id of the notice on screen; empty when none shows.
    [[nodiscard]] std::string showing() const;

    static void Register(engine::TypeBuilder<HudNotice>& t);

private:
    engine::Routine HideLater(float seconds);

    engine::RoutineHandle _hide;
};
