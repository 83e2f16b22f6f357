#pragma once

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/data/registry.h"

#include <string>
#include <vector>

// Switches named groups of interface controls on and off for the tutorial's steps: a step
// enables its own control and shows its mask while the others stay off. Called by listeners in
// the scene.
class TutorialFocus : public engine::Component {
public:
    struct Element {
        // Several elements may share a name; they are switched together.
        std::string name;
        // Shown while the element is enabled; optional.
        engine::Ref<engine::GameObject> mask;
        // The control; required.
        engine::Ref<engine::Component> behaviour;

        static void Register(engine::TypeBuilder<Element>& t);
    };

    std::vector<Element> elements;

    // Every element of that exact name; the others stay as they are.
    void EnableElement(const std::string& name);
    void EnableAllElements();
    void DisableAllElements();

    static void Register(engine::TypeBuilder<TutorialFocus>& t);

private:
    // An element without its control is broken scene data: told once per element, then skipped.
    void Switch(size_t index, bool on);

    std::vector<bool> _reported;
};
