/*
 * Keeps two maps, one of buttons and one of axes, which controls enter on activation and leave on
 * deactivation, and answers static queries from them by id. Pointer handlers and SetButton change
 * a button's value. A press or release is a difference between value and last, which the late step
 * evens out once the frame's readers are done. Axis reads and writes go straight through to the
 * control, with no copy kept here.
 */
#include "game/UIInputSystem/u_input.h"

#include "engine/core/log.h"
#include "engine/ui/button.h"

namespace Varnelo::UIInputSystem {
namespace {

template <typename C>
C* Lookup(UInput::Registry<C>& registry, std::string_view id) {
    // The transparent hash and comparison let find take the view itself, without building a string
    // for each query.
    auto it = registry.find(id);
    return it == registry.end() ? nullptr : it->second.get();
}

template <typename C>
bool Enter(UInput::Registry<C>& registry, C& control, const std::string& id, const char* kind) {
    // try_emplace leaves an existing entry untouched, so the present holder can still be examined.
    // Entering the same control twice counts as success.
    auto [it, inserted] = registry.try_emplace(id, &control);
    if (inserted) return true;
    C* holder = it->second.get();
    if (holder == &control) return true;
    if (!holder) {
        // Only a control that left without its deactivation could leave an absent entry behind.
        it->second = &control;
        return true;
    }
    engine::Log::Error("{} '{}' on '{}' refused: the id is already taken by '{}'", kind, id, control.name(),
                       holder->name());
    return false;
}

template <typename C>
void Leave(UInput::Registry<C>& registry, C& control, const std::string& id) {
    auto it = registry.find(id);
    // Erasing by id alone would throw out whichever control holds the id now.
    if (it != registry.end() && it->second.raw() == &control) registry.erase(it);
}

}  // namespace

UInput::Registry<UButton>& UInput::buttons() {
    // Built on the first call, so a control may register without depending on the order of static
    // initialisation.
    static Registry<UButton> registry;
    return registry;
}

UInput::Registry<UAxis>& UInput::axises() {
    static Registry<UAxis> registry;
    return registry;
}

UButton* UInput::FindButton(std::string_view id) { return Lookup(buttons(), id); }
UAxis* UInput::FindAxis(std::string_view id) { return Lookup(axises(), id); }

bool UInput::GetButtonDown(std::string_view id) {
    const UButton* b = FindButton(id);
    return b && b->value && !b->last;
}

bool UInput::GetButton(std::string_view id) {
    const UButton* b = FindButton(id);
    return b && b->value;
}

bool UInput::GetButtonUp(std::string_view id) {
    const UButton* b = FindButton(id);
    return b && !b->value && b->last;
}

engine::Vec2 UInput::GetAxis(std::string_view id) {
    const UAxis* a = FindAxis(id);
    return a ? a->value() : engine::Vec2::zero();
}

void UInput::SetAxis(std::string_view id, engine::Vec2 value) {
    if (UAxis* a = FindAxis(id)) a->set_value(value);
}

void UInput::SetButton(std::string_view id, bool value) {
    // The Button's enabled state is not asked here. Setting true and then false before the late
    // step leaves no edge, as value equals last again.
    if (UButton* b = FindButton(id)) b->value = value;
}

void UInput::OnLateFrame() {
    for (auto& [id, ref] : buttons()) {
        UButton* b = ref.get();
        if (!b) continue;
        // The copy must come before the waiting press is applied. The other way round, last would
        // become true together with value and GetButtonDown would miss the press.
        b->last = b->value;
        // A finger that waited on the switched-off button presses it as it comes back, seen as a
        // press in the next frame.
        if (b->waiting && b->_button && b->_button->enabled()) {
            b->waiting = false;
            b->value = true;
        }
    }
}

bool UInput::Enlist(UButton& button, const std::string& id) { return Enter(buttons(), button, id, "Button"); }
bool UInput::Enlist(UAxis& axis, const std::string& id) { return Enter(axises(), axis, id, "Axis"); }
void UInput::Delist(UButton& button, const std::string& id) { Leave(buttons(), button, id); }
void UInput::Delist(UAxis& axis, const std::string& id) { Leave(axises(), axis, id); }

void UInput::Register(engine::TypeBuilder<UInput>& t) { t.Name("UInput"); }

}  // namespace Varnelo::UIInputSystem

CROSSWIRE_REGISTER(Varnelo::UIInputSystem::UInput)
