/*
 * Logs one line at creation: the canvas's enabled state as True or False, or "no canvas" when
 * either the expert or its canvas is absent.
 */
#include "game/script_one.h"

#include "engine/core/log.h"

void ScriptOne::OnCreate() {
    CanvasExpert* expert = canvasExpert.get();
    engine::Canvas* canvas = expert ? expert->canvas() : nullptr;
    if (!canvas) {
        engine::Log::Info("{}: no canvas", name());
        return;
    }
    engine::Log::Info("{}", canvas->enabled() ? "True" : "False");
}

void ScriptOne::Register(engine::TypeBuilder<ScriptOne>& t) {
    t.Name("ScriptOne").Field("canvasExpert", &ScriptOne::canvasExpert);
}

CROSSWIRE_REGISTER(ScriptOne)
