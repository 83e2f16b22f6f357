/*
 * Forwards every clock read and write to whichever engine Engine::Current() returns at the moment
 * of the call, so no value is kept here.
 */
#include "engine/core/time.h"

#include "engine/core/engine.h"

namespace engine {

float Time::deltaTime() { return Engine::Current().deltaTime(); }
float Time::unscaledDeltaTime() { return Engine::Current().unscaledDeltaTime(); }
float Time::fixedDeltaTime() { return Engine::Current().fixedDeltaTime(); }
// Reaches the current engine only, and passes the value on without a range check of its own.
void Time::set_fixedDeltaTime(float seconds) { Engine::Current().set_fixedDeltaTime(seconds); }
double Time::time() { return Engine::Current().time(); }
double Time::unscaledTime() { return Engine::Current().unscaledTime(); }
float Time::timeScale() { return Engine::Current().timeScale(); }
void Time::set_timeScale(float scale) { Engine::Current().set_timeScale(scale); }
uint64_t Time::frameCount() { return Engine::Current().frameCount(); }
bool Time::inPhysicsStep() { return Engine::Current().inPhysicsStep(); }

}  // namespace engine
