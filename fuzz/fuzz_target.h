#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace crosswire_fuzz {

class Sandbox;

// Inputs longer than this are not worth their time: seeds above it are split into pieces or
// left out, and tools/fuzz.sh gives libFuzzer the same -max_len.
inline constexpr size_t kMaxInputBytes = 16384;

// A broken promise that is not an exception escaping: a failed load that left objects behind,
// stored preferences that did not survive a save. Reported like a crash.
class Finding : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// Where a target's seeds go: a name (unique within the target) and the bytes.
using SeedSink = std::function<void(const std::string& name, std::string_view bytes)>;

// One loader under fuzzing.
struct FuzzTarget {
    std::string_view name;
    // Loads the bytes through the real loader. engine::Error is an accepted outcome; any other
    // exception, a crash, a hang or a leak is a finding.
    void (*load)(Sandbox& sandbox, std::span<const uint8_t> bytes);
    // Writes the target's seeds, taken from the content folder.
    void (*seeds)(const std::filesystem::path& content, const SeedSink& sink);
};

// Every target, in a fixed order.
std::span<const FuzzTarget> Targets();
// The target of that name, or nullptr.
const FuzzTarget* FindTarget(std::string_view name);

enum class Outcome { Loaded, Refused };

// Runs one input and puts the sandbox back: Loaded, or Refused with an engine::Error. A finding
// is printed with the target's name and ends the process with abort(), which libFuzzer records
// as a crash and a replay reports as a failure.
Outcome RunInput(const FuzzTarget& target, std::span<const uint8_t> bytes);

}  // namespace crosswire_fuzz
