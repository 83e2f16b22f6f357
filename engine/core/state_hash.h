#pragma once

#include "engine/core/fnv1a.h"

#include <cstdint>
#include <string>

namespace engine {

class Engine;

// A fingerprint of where a run ended up, for checking that two runs (a recording and its
// replay) reached the same state: FNV-1a over exact bit patterns, so any difference at all shows.
// The scene part covers every live object in creation order: its own active flag, its local
// position, rotation and scale and its world position (which catches a change of parent).
class StateHash {
public:
    void AddScene(const Engine& engine);
    void Add(std::int64_t value);
    void Add(float value);

    [[nodiscard]] std::uint64_t value() const { return _hash.value(); }
    // Sixteen lower-case hex digits.
    [[nodiscard]] std::string hex() const;

private:
    Fnv1a _hash;
};

}  // namespace engine
