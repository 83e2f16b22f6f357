#pragma once

#include "engine/math/vec2.h"

namespace Varnelo::UIInputSystem {

// An on-screen axis source. What the direction means is the source's business: a stick gives
// its deflection, others simply keep what is written.
class IAxis {
public:
    virtual ~IAxis() = default;

    [[nodiscard]] virtual engine::Vec2 direction() const = 0;
    // A source that cannot be driven from code raises engine::Error.
    virtual void set_direction(engine::Vec2 value) = 0;
};

}  // namespace Varnelo::UIInputSystem
