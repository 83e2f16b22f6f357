#include "engine/core/guard.h"

#include "engine/core/log.h"

#include <array>
#include <cstdint>
#include <string>

namespace engine {
namespace {

// The failures seen last, so a few broken objects failing every frame are each counted rather
// than logged every time; the least recently seen makes room for a new one.
struct Seen {
    std::string key;
    std::uint64_t count = 0;
    std::uint64_t lastUse = 0;
};
std::array<Seen, 64> g_seen;
std::uint64_t g_clock = 0;

bool PowerOfTen(std::uint64_t n) {
    while (n >= 10 && n % 10 == 0) n /= 10;
    return n == 1;
}

}  // namespace

void ForgetReportedThrows() {
    g_seen = {};
    g_clock = 0;
}

void ReportThrow(const Component* c, const char* hook, std::string_view what) {
    const std::string line = std::string(c ? c->type().name : "?") + "." + hook + " on '" +
                             (c && c->gameObject() ? c->name() : std::string("?")) + "' threw" +
                             (what.data() ? ": " + std::string(what) : std::string(" a non-standard exception"));
    Seen* slot = &g_seen[0];
    for (Seen& s : g_seen) {
        if (s.count > 0 && s.key == line) {
            slot = &s;
            break;
        }
        if (s.lastUse < slot->lastUse) slot = &s;
    }
    if (slot->key != line || slot->count == 0) *slot = Seen{line, 0, 0};
    ++slot->count;
    slot->lastUse = ++g_clock;
    if (slot->count == 1) Log::Error("{}", line);
    else if (PowerOfTen(slot->count)) Log::Error("{} (the same {} times so far)", line, slot->count);
}

}  // namespace engine
