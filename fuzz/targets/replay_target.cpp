// Replay files: read as --replay reads them, then again with the checksum put right, so inputs
// reach the lines behind it; a file that reads must write a text that reads back the same.
#include "fuzz/targets/targets.h"

#include "engine/core/error.h"
#include "engine/core/fnv1a.h"
#include "engine/runtime/replay_file.h"

#include <fmt/format.h>

#include <string>

namespace crosswire_fuzz {
namespace {

constexpr std::string_view kVersion = "fuzz";

// The text with its last checksum line (if any) replaced by the right one.
std::string Signed(std::string_view text) {
    std::string body(text);
    const size_t at = body.rfind("checksum ");
    if (at != std::string::npos && (at == 0 || body[at - 1] == '\n')) body.erase(at);
    engine::Fnv1a hash;
    hash.Add(body);
    return body + fmt::format("checksum {:016x}\n", hash.value());
}

void RoundTrip(const engine::ReplayFile& file) {
    const std::string text = file.Text();
    const engine::ReplayFile again = engine::ReplayFile::Parse(text, kVersion);
    if (again.Text() != text || again.events != file.events || again.preferences != file.preferences)
        throw Finding("a replay file read back did not write the same text again");
}

}  // namespace

void LoadReplay(Sandbox&, std::span<const uint8_t> bytes) {
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    try {
        RoundTrip(engine::ReplayFile::Parse(text, kVersion));
    } catch (const engine::Error&) {
        // Most inputs fail their checksum; the signed copy below goes further.
    }
    RoundTrip(engine::ReplayFile::Parse(Signed(text), kVersion));
}

void ReplaySeeds(const std::filesystem::path&, const SeedSink& sink) {
    // A recording's beginning with every kind of input and every type of preference.
    engine::ReplayFile f;
    f.gameVersion = std::string(kVersion);
    f.seed = 1;
    f.preferences = {{"tutorial", 1}, {"sensitivity", 0.75f}, {"name", std::string("two words, 100% \"quoted\"")}};
    f.frames = 120;
    uint64_t frame = 0;
    for (const engine::InputKindInfo& k : engine::InputKinds()) {
        engine::InputRecord r{frame += 7, k.kind};
        if (k.fields & engine::kInputId) r.id = k.idHigh;
        if (k.fields & engine::kInputX) r.x = k.whole ? 1280 : 12.5f;
        if (k.fields & engine::kInputY) r.y = k.whole ? 720 : -0.25f;
        if (k.fields & engine::kInputZ) r.z = 1;
        f.events.push_back(r);
    }
    sink("every_kind.replay", f.Text());
    engine::ReplayFile empty;
    empty.gameVersion = std::string(kVersion);
    sink("empty.replay", empty.Text());
}

}  // namespace crosswire_fuzz
