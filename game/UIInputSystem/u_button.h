#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/data/registry.h"
#include "engine/ui/pointer_events.h"

#include <string>

namespace engine {
class Button;
}

namespace Varnelo::UIInputSystem {

class UInput;

// An on-screen button read by id through UInput. It sits beside the engine's Button (and the
// InputControl that lets a bound key press it), so a finger and a key reach it through the same
// pointer handlers.
class UButton : public engine::Component, public engine::IPointerDownHandler, public engine::IPointerUpHandler {
public:
    // Set in the scene; no fallback when empty.
    std::string id;

    // Held while the Button beside it is enabled; otherwise the press waits, and the button is
    // held from the frame its Button is switched on while that finger stays down.
    void OnPointerDown(engine::PointerEventData& eventData) override;
    // Always lets go, enabled or not, so a release can never be lost.
    void OnPointerUp(engine::PointerEventData& eventData) override;

    static void Register(engine::TypeBuilder<UButton>& t);

protected:
    void OnCreate() override;
    void OnActivate() override;
    void OnDeactivate() override;

private:
    friend class UInput;

    [[nodiscard]] engine::Button* button();

    engine::Ref<engine::Button> _button;
    bool _missingReported = false;
    // Read and written by UInput only: held now, and held at the last late step.
    bool value = false;
    bool last = false;
    // A finger came down while the Button was switched off and has not lifted.
    bool waiting = false;
    // The id this button holds in the registry while _registered.
    std::string _registeredId;
    bool _registered = false;
};

}  // namespace Varnelo::UIInputSystem
