#pragma once

#include "engine/core/component.h"

#include <string>

namespace engine {

template <typename T>
class TypeBuilder;

class Graphic;

// Names an on-screen control so the keyboard can press it: a key bound to "Use" presses the
// object whose InputControl has the id "Use", through the same handlers a touch would reach.
class InputControl : public Component {
public:
    // Its data name and fields (engine/ui/ui_registration.cpp).
    static void Register(TypeBuilder<InputControl>& t);

    InputControl() = default;
    explicit InputControl(std::string controlId) : id(std::move(controlId)) {}
    InputControl(const InputControl&) = delete;  // copies go through the registry's field table

    std::string id;

    // The active control with this id, or nullptr.
    [[nodiscard]] static InputControl* Find(const std::string& id);
    // Shown on screen: the object is active and its graphic (if it has one) is enabled.
    [[nodiscard]] bool shown() const;

    void OnActivate() override;
    void OnDeactivate() override;

private:
    // The id it registered under, so a rename while active still unregisters the right entry.
    std::string _registeredId;
};

}  // namespace engine
