/*
 * Records each requested scale in AdsHandler's buffer and passes it to the engine clock only
 * outside the global pause.
 */
#include "game/Mediation/time.h"

#include "game/Mediation/ads_handler.h"

void Time::set_timeScale(float value) {
    AdsHandler::timeBuffer = value;
    if (!AdsHandler::globalPause()) engine::Time::set_timeScale(value);
}

void Time::Register(engine::TypeBuilder<Time>& t) { t.Name("Time").StaticEntryPoint("set_timeScale", &Time::set_timeScale); }

CROSSWIRE_REGISTER(Time)
