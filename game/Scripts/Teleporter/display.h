#pragma once

#include "engine/core/component.h"
#include "engine/data/registry.h"

// Marks the phone's screen object in the car; it has no behaviour of its own.
class Display : public engine::Component {
public:
    void OnStart() override {}
    void OnFrame() override {}

    static void Register(engine::TypeBuilder<Display>& t);
};
