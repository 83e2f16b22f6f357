/*
 * Stores the value before raising the matching signal, so a listener that reads value or calls
 * Toggle works from the new state.
 */
#include "game/Scripts/UI/flag.h"

void Flag::set_value(bool value) {
    _value = value;
    if (value) onTrue.Invoke(true);
    else onFalse.Invoke(false);
}

void Flag::Toggle() { set_value(!_value); }

void Flag::Register(engine::TypeBuilder<Flag>& t) {
    t.Name("Flag")
        .Field("onTrue", &Flag::onTrue)
        .Field("onFalse", &Flag::onFalse)
        .EntryPoint("set_value", &Flag::set_value)
        .EntryPoint("Toggle", &Flag::Toggle);
}

CROSSWIRE_REGISTER(Flag)
