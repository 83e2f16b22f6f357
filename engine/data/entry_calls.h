#pragma once

#include "engine/core/game_object.h"

#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Calls the entry point `name` on every component of the object that has one (animation events
// do this), in component order, converting the text argument to its parameter ("2.5", "true",
// "1,2,3"); without an argument a parameter gets its zero value. Returns how many were called; when
// none has it, or the text does not convert, an error naming the object and the entry point is
// logged. Exceptions are caught and logged like any hook's.
int CallEntryPoint(GameObject& object, std::string_view name, std::optional<std::string> arg = std::nullopt);

// Calls a static entry point by its data name "Type.name"; false (and an error logged) when
// there is none or the argument does not convert.
bool CallStatic(std::string_view qualifiedName, std::optional<std::string> arg = std::nullopt);

}  // namespace engine
