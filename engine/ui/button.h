#pragma once

#include "engine/core/component.h"
#include "engine/core/signal.h"
#include "engine/ui/pointer_events.h"
#include "engine/ui/ui_types.h"

namespace engine {

template <typename T>
class TypeBuilder;

class Graphic;

// A pressable control. A press and a release over it (or a bound key's press and release while
// it is shown) raise onClick when it is interactable. Its graphic (the first on its object) is
// tinted while pressed, and dimmed while not interactable or switched off.
class Button : public Component, public IPointerDownHandler, public IPointerUpHandler, public IPointerClickHandler {
public:
    // Its data name and fields (engine/ui/ui_registration.cpp).
    static void Register(TypeBuilder<Button>& t);

    Button() = default;
    Button(const Button&) = delete;  // copies go through the registry's field table

    Signal<> onClick;
    UIColor normalColor{1, 1, 1, 1};
    UIColor pressedColor{0.78f, 0.78f, 0.78f, 1};
    UIColor disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    [[nodiscard]] bool interactable() const { return _interactable; }
    void set_interactable(bool value);
    // A pointer (or key) is holding it down.
    [[nodiscard]] bool pressed() const { return _pressCount > 0; }
    [[nodiscard]] Graphic* targetGraphic() const;

    void OnPointerDown(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;
    void OnPointerClick(PointerEventData& eventData) override;
    void OnCreate() override;
    void OnActivate() override;
    void OnDeactivate() override;

private:
    void ApplyTint();

    bool _interactable = true;
    int _pressCount = 0;
};

}  // namespace engine
