/*
 * One process-wide stream, built on first use, serves all callers, so a draw made anywhere shifts
 * the numbers that later callers get.
 */
#include "engine/core/random.h"

#include "engine/core/random_stream.h"

namespace engine {
namespace {

RandomStream& Shared() {
    static RandomStream stream;
    return stream;
}

}  // namespace

void Random::Seed(uint64_t seed) { Shared().Seed(seed); }

float Random::Value() { return Shared().Value(); }

float Random::Range(float a, float b) { return Shared().Range(a, b); }

int Random::Index(int n) { return Range(0, n); }

int Random::Range(int min, int max) { return Shared().Range(min, max); }

}  // namespace engine
