#pragma once

// The loops that place a player in the battle: the machines around them and the land itself.
// Each repeats seamlessly; the game moves their pitch and level while they play.

#include "synth.h"

namespace soundgen {

// A diesel at idle and its tracks' clatter; the game raises the pitch with the tank's speed.
Buffer TankEngineLoop();
// The turret's electric traverse motor and its gears.
Buffer TurretWhineLoop();
// Wind over open sand, in slow gusts.
Buffer WindLoop();
// A battle beyond the horizon: far booms, bursts of fire and the rumble under them.
Buffer DistantBattleLoop();
// Boots in sand: a soft heel, then the grains giving way under the toe.
Buffer SandFootstepsLoop();

}  // namespace soundgen
