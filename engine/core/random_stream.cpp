#include "engine/core/random_stream.h"

namespace engine {
namespace {

// A uniform draw from [0, count) (count > 0) by Lemire's nearly divisionless multiply and
// reject. The standard distributions' algorithms are each library's own, so a seed would give
// other numbers with another standard library (the browser build's); this is the one GCC's
// library uses for a 64-bit generator, so the desktop's seeded runs stay what they were.
uint64_t Below(std::mt19937_64& g, uint64_t count) {
    using Wide = unsigned __int128;
    Wide product = Wide(g()) * Wide(count);
    auto low = static_cast<uint64_t>(product);
    if (low < count) {
        const uint64_t threshold = (0 - count) % count;
        while (low < threshold) {
            product = Wide(g()) * Wide(count);
            low = static_cast<uint64_t>(product);
        }
    }
    return static_cast<uint64_t>(product >> 64);
}

}  // namespace

float RandomStream::Value() {
    // 2^24 + 1 evenly spaced values, so 0 and 1 are both reachable.
    constexpr uint64_t kSteps = 1u << 24;
    return static_cast<float>(static_cast<double>(Below(_gen, kSteps + 1)) / static_cast<double>(kSteps));
}

float RandomStream::Range(float a, float b) { return a + (b - a) * Value(); }

int RandomStream::Range(int min, int max) {
    if (max <= min) return min;
    const uint64_t count = static_cast<uint64_t>(static_cast<int64_t>(max) - static_cast<int64_t>(min));
    return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(Below(_gen, count)));
}

}  // namespace engine
