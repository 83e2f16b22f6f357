#pragma once

#include "synth.h"

#include <filesystem>
#include <string_view>
#include <vector>

namespace soundgen {

struct Sound {
    std::string_view name;  // the file name without ".wav"
    Buffer (*make)();
};

// Reads the layered sounds' designs from this file instead of the source tree's layers.json; call
// before the first sound is made.
void UseLayers(const std::filesystem::path& path);

// Every sound the game ships, each made from its own fixed seed.
const std::vector<Sound>& AllSounds();

}  // namespace soundgen
