#pragma once

#include "engine/platform/preference_store.h"
#include "engine/ui/input_record.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// A recorded run: what it started from (game version, random seed, fixed frame time, screen
// size, whether it had a window, adverts, every stored preference) and every input it received
// with the frame it arrived in. The text format is described in docs/content-format.md. A
// recording is written as it grows (ReplayWriter): the header, then the events with a mark now
// and then that says how many frames are whole so far (with the checksum up to it), and at the
// end the seal: the frame and event counts and a checksum over everything before it, so a
// damaged or edited file is refused, not played. A file without its seal (the run was killed)
// is unfinished: refused, or read up to its last mark when asked for.
//
// A replay file comes from outside: every count and size is bounded before anything is kept,
// and nothing in it names a file or asks for anything to run.
struct ReplayFile {
    static constexpr int kFormat = 2;
    static constexpr std::size_t kMaxBytes = std::size_t{256} << 20;
    static constexpr std::size_t kMaxLineBytes = std::size_t{64} << 10;
    static constexpr std::size_t kMaxPreferences = 4096;
    static constexpr std::size_t kMaxEvents = std::size_t{1} << 22;
    static constexpr std::uint64_t kMaxFrames = 1000000000;
    static constexpr std::size_t kMaxVersionBytes = 64;

    std::string gameVersion;
    std::uint64_t seed = 0;
    float fixedDt = 1.0f / 60.0f;
    int screenWidth = 1920;
    int screenHeight = 1080;
    bool windowed = false;
    bool ads = true;
    PreferenceStore::Values preferences;
    // Frames the recorded run lasted.
    std::uint64_t frames = 0;
    // In arrival order; frames never decrease and none is past `frames`.
    std::vector<InputRecord> events;
    // False for an unfinished recording read with allowUnfinished: `frames` and `events` are then
    // its whole frames, up to its last mark.
    bool sealed = true;

    // The file's text, sealed.
    [[nodiscard]] std::string Text() const;
    // The lines before the first event (what a recording writes when it starts).
    [[nodiscard]] std::string HeaderText() const;
    // One event's line.
    static void AppendEvent(std::string& out, const InputRecord& r);
    // Reads a file's text. Throws engine::Error with a one-line reason when it is not a replay of
    // this format, is damaged or edited (checksum), breaks a bound, or was recorded by another
    // game version than `gameVersion`; and, unless allowUnfinished, when it is unfinished.
    [[nodiscard]] static ReplayFile Parse(std::string_view text, std::string_view gameVersion, bool allowUnfinished = false);

    // Writes the file whole or not at all (a temporary file renamed over it). Throws
    // engine::Error naming the file when it cannot.
    void Write(const std::filesystem::path& file) const;
    // Parse on a file's content; the error names the file.
    [[nodiscard]] static ReplayFile Read(const std::filesystem::path& file, std::string_view gameVersion, bool allowUnfinished = false);
};

}  // namespace engine
