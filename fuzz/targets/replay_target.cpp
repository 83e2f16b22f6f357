// Replay files: read as --replay reads them, then again with the checksum put right, so inputs
// reach the lines behind it; a file that reads must write a text that reads back the same, and
// its input is played through the event system.
#include "fuzz/sandbox.h"
#include "fuzz/targets/targets.h"

#include "engine/core/error.h"
#include "engine/core/fnv1a.h"
#include "engine/runtime/replay_file.h"
#include "engine/ui/cursor.h"
#include "engine/ui/event_system.h"
#include "engine/ui/input_journal.h"
#include "engine/ui/screen.h"

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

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

// The file's input delivered through the sandbox's event system, its frames folded into a few
// (a legal file may last 10^9 frames); then everything is let go and the process-wide screen
// and cursor are put back for the next input.
void Play(Sandbox& sandbox, const engine::ReplayFile& file) {
    constexpr std::uint64_t kFrames = 4;
    engine::Engine& e = sandbox.engine();
    engine::EventSystem& events = *sandbox.modules().events;
    std::vector<engine::InputRecord> records = file.events;
    const std::uint64_t first = e.frameCount();
    for (engine::InputRecord& r : records) r.frame = first + std::min(r.frame, kFrames - 1);
    engine::InputJournal journal(std::move(records));
    events.set_journal(&journal);
    for (std::uint64_t i = 0; i < kFrames; ++i) {
        journal.Feed(events);
        e.Step(1.0f / 60.0f);
    }
    events.set_journal(nullptr);
    events.ReleaseAll();
    e.Step(1.0f / 60.0f);
    engine::Cursor::SetLocked(false);
    engine::Cursor::set_visible(true);
    engine::Screen::SetSize(1920, 1080);
}

}  // namespace

void LoadReplay(Sandbox& sandbox, std::span<const uint8_t> bytes) {
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    try {
        RoundTrip(engine::ReplayFile::Parse(text, kVersion));
    } catch (const engine::Error&) {
        // Most inputs fail their checksum; the signed copy below goes further.
    }
    // As --unfinished reads it: a recording cut off anywhere, up to the last mark it vouches for.
    try {
        const engine::ReplayFile unfinished = engine::ReplayFile::Parse(text, kVersion, /*allowUnfinished=*/true);
        RoundTrip(unfinished);
        if (!unfinished.sealed) {
            for (const engine::InputRecord& r : unfinished.events)
                if (r.frame >= unfinished.frames) throw Finding("an unfinished replay kept an event past its whole frames");
            Play(sandbox, unfinished);
        }
    } catch (const engine::Error&) {
    }
    const engine::ReplayFile file = engine::ReplayFile::Parse(Signed(text), kVersion);
    RoundTrip(file);
    Play(sandbox, file);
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
    // Many distinct fingers pressed in one frame, as many as fit the fuzzer's input length.
    engine::ReplayFile fingers = f;
    fingers.events.clear();
    for (std::int64_t id = 0; id < 400; ++id)
        fingers.events.push_back({0, engine::InputKind::PointerDown, id * 7919, static_cast<float>(id), static_cast<float>(id)});
    sink("many_fingers.replay", fingers.Text());
    // A recording killed after its second mark, its last line cut.
    std::string grown = f.HeaderText();
    engine::Fnv1a hash;
    for (std::uint64_t mark : {20, 45}) {
        for (const engine::InputRecord& r : f.events)
            if (r.frame < mark && r.frame + 25 >= mark) engine::ReplayFile::AppendEvent(grown, r);
        hash = engine::Fnv1a();
        hash.Add(grown);
        grown += fmt::format("through {} {:016x}\n", mark, hash.value());
    }
    sink("unfinished.replay", grown + "50 key-do");
    engine::ReplayFile empty;
    empty.gameVersion = std::string(kVersion);
    sink("empty.replay", empty.Text());
}

}  // namespace crosswire_fuzz
