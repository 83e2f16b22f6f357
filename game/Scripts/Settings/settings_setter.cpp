/*
 * Registers the setter component of each settings table row with the engine.
 */
#include "game/Scripts/Settings/settings_setter.h"

#define CROSSWIRE_REGISTER_SETTER(key, kind, fallback, Type, caption, low, high) CROSSWIRE_REGISTER(Type)
CROSSWIRE_SETTINGS(CROSSWIRE_REGISTER_SETTER)
#undef CROSSWIRE_REGISTER_SETTER
