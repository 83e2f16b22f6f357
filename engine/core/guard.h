#pragma once

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"

#include <exception>

namespace engine {

// Runs one call into component code; whatever escapes is logged as
// "Type.Hook on 'name' threw: message" and the caller goes on. Every engine call boundary
// (hooks, events, listeners run by the engine) goes through here.
template <typename F>
void CallGuarded(const Component* c, const char* hook, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        Log::Error("{}.{} on '{}' threw: {}", c ? c->type().name : "?", hook,
                   c && c->gameObject() ? c->name() : "?", e.what());
    } catch (...) {
        Log::Error("{}.{} on '{}' threw a non-standard exception", c ? c->type().name : "?", hook,
                   c && c->gameObject() ? c->name() : "?");
    }
}

}  // namespace engine
