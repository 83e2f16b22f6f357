#pragma once

#include "engine/core/component.h"
#include "engine/core/game_object.h"

#include <exception>
#include <string_view>

namespace engine {

// Logs what escaped a call into component code as "Type.Hook on 'name' threw: message". The same
// failure of the same hook on the same object again and again (a missing asset read every frame)
// is logged the first time, then only at the 10th, 100th, 1000th... time, saying how often.
void ReportThrow(const Component* c, const char* hook, std::string_view what);
// Every failure is new again (a new engine starts).
void ForgetReportedThrows();

// Runs one call into component code; whatever escapes is reported (ReportThrow) and the caller
// goes on. Every engine call boundary (hooks, events, listeners run by the engine) goes through
// here.
template <typename F>
void CallGuarded(const Component* c, const char* hook, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        ReportThrow(c, hook, e.what());
    } catch (...) {
        ReportThrow(c, hook, {});
    }
}

}  // namespace engine
