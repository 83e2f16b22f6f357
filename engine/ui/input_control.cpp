/*
 * Keeps one process-wide map from id to control, filled on activation and cleared on deactivation,
 * so Find is a map lookup and not a scene search. The first control to claim an id holds it until
 * it deactivates; a later duplicate is not queued and has to activate again to get the id.
 */
#include "engine/ui/input_control.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/ui/graphic.h"

#include <unordered_map>

namespace engine {
namespace {

std::unordered_map<std::string, InputControl*>& Registry() {
    static std::unordered_map<std::string, InputControl*> controls;
    return controls;
}

}  // namespace

InputControl* InputControl::Find(const std::string& controlId) {
    auto& map = Registry();
    auto it = map.find(controlId);
    return it == map.end() ? nullptr : it->second;
}

bool InputControl::shown() const {
    if (!isActiveAndEnabled()) return false;
    const Graphic* g = GetComponent<Graphic>();
    return !g || g->visible();
}

void InputControl::OnActivate() {
    if (id.empty()) return;
    auto [it, inserted] = Registry().try_emplace(id, this);
    if (!inserted && it->second != this) {
        Log::Warning("Input control '{}' on '{}' is already registered by '{}'; keys keep pressing the first",
                     id, name(), it->second->name());
        return;
    }
    _registeredId = id;
}

void InputControl::OnDeactivate() {
    // Empty when this control never took an entry, for lack of an id or because another control
    // held it.
    if (_registeredId.empty()) return;
    auto& map = Registry();
    auto it = map.find(_registeredId);
    if (it != map.end() && it->second == this) map.erase(it);
    _registeredId.clear();
}

}  // namespace engine
