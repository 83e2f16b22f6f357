#include "game/UIInputSystem/u_axis.h"

#include "game/UIInputSystem/u_input.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"

namespace Varnelo::UIInputSystem {

void UAxis::OnCreate() { _axis = GetComponent<IAxis>(); }

IAxis* UAxis::axis() const {
    // A source added after the axis's creation is still found.
    if (!_axis) _axis = GetComponent<IAxis>();
    if (!_axis && !_missingReported) {
        _missingReported = true;
        engine::Log::Error("UAxis '{}' on '{}' has no IAxis source on its object", id, name());
    }
    return _axis.get();
}

engine::Vec2 UAxis::value() const {
    const IAxis* a = axis();
    return a ? a->direction() : engine::Vec2::zero();
}

void UAxis::set_value(engine::Vec2 v) {
    if (IAxis* a = axis()) a->set_direction(v);
}

void UAxis::OnActivate() {
    if (id.empty()) id = name();
    _registered = UInput::Enlist(*this, id);
    if (_registered) _registeredId = id;
}

void UAxis::OnDeactivate() {
    // A refused duplicate holds no entry, so its leaving cannot take the live control's id.
    if (!_registered) return;
    UInput::Delist(*this, _registeredId);
    _registered = false;
}

void UAxis::Register(engine::TypeBuilder<UAxis>& t) {
    t.Name("UAxis").Field("id", &UAxis::id).EntryPoint("set_value", &UAxis::set_value);
}

}  // namespace Varnelo::UIInputSystem

CROSSWIRE_REGISTER(Varnelo::UIInputSystem::UAxis)
