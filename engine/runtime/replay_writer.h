#pragma once

#include "engine/core/fnv1a.h"
#include "engine/runtime/replay_file.h"
#include "engine/ui/input_record.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace engine {

// Writes a recording as it grows, so a run that is killed leaves a file that plays up to its
// last whole frame (ReplayFile::Parse with allowUnfinished): the header at the start, events as
// they come with a mark of the frames whole so far, and the seal at the end. The file is
// written in its place (never through a link, never into a FIFO or device) and synced when
// sealed. Moving it moves the open file.
class ReplayWriter {
public:
    ReplayWriter() = default;
    ~ReplayWriter();
    ReplayWriter(ReplayWriter&& other) noexcept;
    ReplayWriter& operator=(ReplayWriter&& other) noexcept;
    ReplayWriter(const ReplayWriter&) = delete;
    ReplayWriter& operator=(const ReplayWriter&) = delete;

    // Starts the file with the header of `start` (its events and frames are not written).
    // Throws engine::Error naming the file when it cannot be.
    void Open(const std::filesystem::path& file, const ReplayFile& start);
    // Appends the events and a mark that every event of a frame before wholeFrames is written.
    // A failed write is reported once; the writer then stops, and Seal says so.
    void Append(std::span<const InputRecord> events, std::uint64_t wholeFrames);
    // Appends the events and the seal (the run lasted `frames`), and syncs the file. Throws
    // engine::Error naming the file when anything since Open could not be written.
    void Seal(std::span<const InputRecord> events, std::uint64_t frames);

    [[nodiscard]] bool isOpen() const { return _fd >= 0; }
    [[nodiscard]] std::uint64_t events() const { return _events; }
    [[nodiscard]] const std::filesystem::path& file() const { return _file; }

private:
    void Put(std::string_view text);
    void Close();

    std::filesystem::path _file;
    int _fd = -1;
    Fnv1a _hash;
    std::string _buffer;
    std::uint64_t _events = 0;
    std::string _failure;
};

}  // namespace engine
