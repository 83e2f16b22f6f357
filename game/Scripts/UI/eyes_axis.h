#pragma once

#include "game/UIInputSystem/i_axis.h"

#include "engine/core/action.h"
#include "engine/core/component.h"
#include "engine/data/registry.h"
#include "engine/math/vec2.h"

// The eye-blink element (behind "Eyes"). Its animation calls OnClose when the eyelids are shut
// and OnOpen when they open again; whoever waits for a blink listens to the static actions.
class EyesAxis : public engine::Component, public Varnelo::UIInputSystem::IAxis {
public:
    // Shared by every eye element of the run; listeners remove themselves.
    static inline engine::Action<> onClose;
    static inline engine::Action<> onOpen;

    // A plain stored value; nothing reads it.
    [[nodiscard]] engine::Vec2 direction() const override { return _direction; }
    void set_direction(engine::Vec2 value) override { _direction = value; }

    // Entry points for the eye element's animation events.
    void OnClose();
    void OnOpen();

    static void Register(engine::TypeBuilder<EyesAxis>& t);

private:
    engine::Vec2 _direction;
};
