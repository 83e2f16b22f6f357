#pragma once

#include "synth.h"

#include <string_view>
#include <vector>

namespace soundgen {

struct Sound {
    std::string_view name;  // the file name without ".wav"
    Buffer (*make)();
};

// Every sound the game ships, each made from its own fixed seed.
const std::vector<Sound>& AllSounds();

}  // namespace soundgen
