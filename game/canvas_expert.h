#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/data/registry.h"
#include "engine/ui/canvas.h"

// The interface canvas its object belongs to, found on first use.
class CanvasExpert : public engine::Component {
public:
    // The set canvas, else the one on the object or its nearest ancestor that has one (kept).
    [[nodiscard]] engine::Canvas* canvas();
    void set_canvas(engine::Canvas* value) { _canvas = value; }

    static void Register(engine::TypeBuilder<CanvasExpert>& t);

private:
    engine::Ref<engine::Canvas> _canvas;
};
