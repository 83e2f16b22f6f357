/*
 * Supplies what components share: lookups through the owning object, enabling, routines handed to
 * the current engine, and default per-frame hooks that unsubscribe themselves. The lookups also
 * work without an owner, giving null or an empty string.
 */
#include "engine/core/component.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"

namespace engine {

Component::~Component() = default;

Transform* Component::transform() const { return _owner ? _owner->transform() : nullptr; }

const std::string& Component::name() const {
    // The function returns a reference, so the fallback must outlive the call.
    static const std::string none;
    return _owner ? _owner->name : none;
}

const std::string& Component::tag() const {
    static const std::string none;
    return _owner ? _owner->tag : none;
}

bool Component::CompareTag(const std::string& t) const { return _owner && _owner->tag == t; }

void Component::set_enabled(bool value) {
    if (_enabled == value) return;
    _enabled = value;
    // Runs after the flag has changed, so the engine sees the new value. Without an owner, or once
    // destroyed, only the flag changes.
    if (_owner && !_destroyed) _owner->_engine->Refresh(this);
}

RoutineHandle Component::StartRoutine(Routine routine) { return Engine::Current().StartRoutine(this, std::move(routine)); }
void Component::StopRoutine(RoutineHandle handle) { Engine::Current().StopRoutine(handle); }
void Component::StopAllRoutines() { Engine::Current().StopAllRoutines(this); }

// The defaults learn that the type has no such hook, so neither this component nor any later
// one of its type is called for it again.
void Component::OnFrame() {
    // The flag is on the type's shared info, so an override must not call this base version: that
    // would mark the hook as missing for the whole type.
    const_cast<TypeInfo*>(_type)->missingHooks |= kHookFrame;
    Engine::Current().Unhook(this, 0);
}

void Component::OnLateFrame() {
    const_cast<TypeInfo*>(_type)->missingHooks |= kHookLateFrame;
    Engine::Current().Unhook(this, 1);
}

void Component::OnPhysicsStep() {
    const_cast<TypeInfo*>(_type)->missingHooks |= kHookPhysicsStep;
    Engine::Current().Unhook(this, 2);
}

}  // namespace engine
