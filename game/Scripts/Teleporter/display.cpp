/*
 * Registers Display by name, with no fields or entry points.
 */
#include "game/Scripts/Teleporter/display.h"

void Display::Register(engine::TypeBuilder<Display>& t) { t.Name("Display"); }

CROSSWIRE_REGISTER(Display)
