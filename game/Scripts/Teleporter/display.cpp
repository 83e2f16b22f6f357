/*
 * Registers an empty marker component as game logic under the name "Display".
 */
#include "game/Scripts/Teleporter/display.h"

void Display::Register(engine::TypeBuilder<Display>& t) { t.Name("Display").GameLogic(); }

CROSSWIRE_REGISTER(Display)
