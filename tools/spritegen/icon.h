#pragma once

#include <filesystem>

// The game's desktop icon: a sight over a dark green tile, in full colour, drawn at any size from
// the same shapes so the small sizes are as sharp as the large ones.
bool WriteIcon(const std::filesystem::path& path, int size);
