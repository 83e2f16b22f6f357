#pragma once

#include "engine/core/component.h"
#include "engine/core/signal.h"
#include "engine/data/registry.h"

// A boolean for the scene's controls: every write raises onTrue or onFalse, also when the value
// stays the same.
class Flag : public engine::Component {
public:
    engine::Signal<bool> onTrue;
    engine::Signal<bool> onFalse;

    [[nodiscard]] bool value() const { return _value; }
    void set_value(bool value);
    // Writes the negation of the current value.
    void Toggle();

    static void Register(engine::TypeBuilder<Flag>& t);

private:
    bool _value = false;
};
