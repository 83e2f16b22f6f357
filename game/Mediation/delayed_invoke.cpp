/*
 * Adds up scaled frame time and raises the signal when the interval is reached.
 */
#include "game/Mediation/delayed_invoke.h"

#include "engine/core/time.h"

void DelayedInvoke::OnFrame() {
    time += engine::Time::deltaTime();
    // Minutes to seconds: the default 5 gives 300.
    if (time >= static_cast<float>(delayMin) * 60.0f) {
        invoke.Invoke();
        time = 0;
    }
}

void DelayedInvoke::Register(engine::TypeBuilder<DelayedInvoke>& t) {
    t.Name("DelayedInvoke").Field("delayMin", &DelayedInvoke::delayMin).Field("invoke", &DelayedInvoke::invoke);
}

CROSSWIRE_REGISTER(DelayedInvoke)
