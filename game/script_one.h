#pragma once

#include "game/canvas_expert.h"

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/data/registry.h"

// A diagnostic: logs at creation whether its CanvasExpert's canvas is enabled.
class ScriptOne : public engine::Component {
public:
    engine::Ref<CanvasExpert> canvasExpert;

    static void Register(engine::TypeBuilder<ScriptOne>& t);

protected:
    void OnCreate() override;
};
