#pragma once

#include <string>
#include <string_view>

namespace engine {

// Text from outside (a file, the command line) made safe to show on a terminal or in a log:
// control characters (NUL, bell, escape, DEL, the C1 controls) and bytes that are not UTF-8 are
// written as \xNN, so a file can neither send the terminal commands nor hide the rest of a line
// behind a NUL. Printable UTF-8 passes unchanged (so text already made printable stays as it
// is when it is quoted again); with keepNewlines, so does '\n'.
[[nodiscard]] std::string Printable(std::string_view text, bool keepNewlines = false);

}  // namespace engine
