#pragma once

// Lets data name system languages ("Russian", "English"), as the translation settings do. The
// enum lives with the platform layer, which sits below the registry, so its names live here.

#include "engine/data/registry.h"
#include "engine/platform/application.h"

namespace engine {

CROSSWIRE_ENUM(SystemLanguage, Afrikaans, Arabic, Basque, Belarusian, Bulgarian, Catalan, Chinese, Czech, Danish, Dutch,
               English, Estonian, Faroese, Finnish, French, German, Greek, Hebrew, Hungarian, Icelandic, Indonesian,
               Italian, Japanese, Korean, Latvian, Lithuanian, Norwegian, Polish, Portuguese, Romanian, Russian,
               SerboCroatian, Slovak, Slovenian, Spanish, Swedish, Thai, Turkish, Ukrainian, Vietnamese,
               ChineseSimplified, ChineseTraditional, Hindi, Unknown)

}  // namespace engine
