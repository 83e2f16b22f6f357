#pragma once

#include <span>
#include <string>
#include <string_view>

namespace engine {

// Fills the numbered placeholders of a translated text: "{0}", "{1}", ..., with "{{" and "}}"
// for literal braces. A placeholder may carry a format after a colon ("{0:>4}"), as fmt reads it.
// Throws engine::Error naming the pattern when it is malformed or uses an index past `args`.
[[nodiscard]] std::string FormatNumbered(std::string_view pattern, std::span<const std::string> args);

// The default text form of a float: the shortest text that reads back as the same value
// ("5", "0.5", "-1.25", "1e+20", "inf", "nan").
[[nodiscard]] std::string FloatToString(float value);

}  // namespace engine
