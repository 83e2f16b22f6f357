#pragma once

namespace Varnelo::UIInputSystem {

// The empty answer of a look-up: `t` is never assigned, so it holds T's empty value (nullptr
// for the component kinds the look-ups return).
template <typename T>
struct Null {
    T t{};
};

}  // namespace Varnelo::UIInputSystem
