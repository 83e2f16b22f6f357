#pragma once

#include <string>

namespace engine {

enum class FontWeight { Regular, Bold };

// Where the game's two faces live on this machine.
struct FontPaths {
    std::string regular;
    std::string bold;
};

// Finds the file of DejaVu Sans in the given weight: asks fontconfig first, then tries the path
// the Debian package installs to. Throws engine::Error naming the package when neither has it.
[[nodiscard]] std::string LocateFont(FontWeight weight);

// Both faces; throws like LocateFont.
[[nodiscard]] FontPaths LocateGameFonts();

}  // namespace engine
