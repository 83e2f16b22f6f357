#pragma once

// Lets data name system languages ("Russian", "English"), as the translation settings do. The
// enum and its names come from the platform layer's one list (engine/platform/system_languages.h);
// the platform sits below the registry, so the registry's table of them is made here.

#include "engine/data/registry.h"
#include "engine/platform/application.h"

namespace engine {

// Through a second macro, so the list is expanded before the enum's names are read from it.
#define CROSSWIRE_SYSTEM_LANGUAGE_ENUM(...) CROSSWIRE_ENUM(SystemLanguage, __VA_ARGS__)
CROSSWIRE_SYSTEM_LANGUAGE_ENUM(CROSSWIRE_SYSTEM_LANGUAGES(CROSSWIRE_SYSTEM_LANGUAGE_MEMBER) Unknown)
#undef CROSSWIRE_SYSTEM_LANGUAGE_ENUM

}  // namespace engine
