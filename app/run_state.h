#pragma once

#include <string>

namespace engine {
class Engine;
}

namespace app {

// Where a run ended up, as sixteen hex digits: every object's transform and active flag in
// creation order, and the enemy counts (in total and per kind). A replay of a recorded run
// prints the same value as the recording.
[[nodiscard]] std::string RunStateHash(const engine::Engine& engine);

}  // namespace app
