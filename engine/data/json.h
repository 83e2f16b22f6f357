#pragma once

// The complete JSON type, for the .cpp files that read or build JSON values. Headers name it as
// engine::Json through the forward declaration in registry.h and never include this, so a file
// that only registers a type does not compile the JSON library.
#include "engine/data/registry.h"

#include <nlohmann/json.hpp>
