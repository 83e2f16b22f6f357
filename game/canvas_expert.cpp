/*
 * Repeats the parent search on each call until a canvas is found, then answers from the kept
 * reference.
 */
#include "game/canvas_expert.h"

#include "engine/core/game_object.h"

engine::Canvas* CanvasExpert::canvas() {
    if (!_canvas) _canvas = gameObject()->GetComponentInParent<engine::Canvas>();
    return _canvas.get();
}

void CanvasExpert::Register(engine::TypeBuilder<CanvasExpert>& t) {
    t.Name("CanvasExpert").Field("_canvas", &CanvasExpert::_canvas);
}

CROSSWIRE_REGISTER(CanvasExpert)
