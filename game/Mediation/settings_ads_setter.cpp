/*
 * Registers the component, whose whole behaviour sits inline in its header.
 */
#include "game/Mediation/settings_ads_setter.h"

CROSSWIRE_REGISTER(SettingsAdsSetter)
