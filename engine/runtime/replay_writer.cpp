/*
 * Streams a recording to a single file descriptor, keeping a running hash of what it writes.
 * Append and Seal build their lines in a reused buffer and hand them to Put, which hashes and
 * writes them. The first write failure is kept as text and turns later Puts into no-ops, until
 * Seal throws it. The order is Open, any number of Appends, then Seal, which closes the file.
 */
#include "engine/runtime/replay_writer.h"

#include "engine/core/error.h"
#include "engine/core/log.h"
#include "engine/platform/whole_file.h"

#include <fmt/format.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace engine {

ReplayWriter::~ReplayWriter() { Close(); }

ReplayWriter::ReplayWriter(ReplayWriter&& other) noexcept { *this = std::move(other); }

ReplayWriter& ReplayWriter::operator=(ReplayWriter&& other) noexcept {
    if (this == &other) return *this;
    Close();
    _file = std::move(other._file);
    // Leaves -1 in the source, so its destructor does not close the descriptor that now belongs
    // here.
    _fd = std::exchange(other._fd, -1);
    _hash = other._hash;
    _buffer = std::move(other._buffer);
    _events = other._events;
    _failure = std::move(other._failure);
    return *this;
}

void ReplayWriter::Close() {
    if (_fd >= 0) ::close(_fd);
    _fd = -1;
}

void ReplayWriter::Open(const std::filesystem::path& file, const ReplayFile& start) {
    Close();
    _file = file;
    _hash = Fnv1a();
    _events = 0;
    _failure.clear();
    if (const std::string kind = NotARegularFile(file); !kind.empty())
        throw Error(fmt::format("cannot write the replay file {}: it is {}, not a regular file", file.string(), kind));
    // No O_TRUNC here: the file is emptied only after fstat shows a regular one. O_NONBLOCK keeps
    // the open from hanging on a FIFO that has no reader.
    _fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    struct stat st {};
    if (_fd < 0 || ::fstat(_fd, &st) != 0 || !S_ISREG(st.st_mode) || ::ftruncate(_fd, 0) != 0) {
        const std::string reason = _fd < 0 ? std::strerror(errno) : "it is not a regular file";
        Close();
        throw Error(fmt::format("cannot write the replay file {}: {}", file.string(), reason));
    }
    Put(start.HeaderText());
    if (!_failure.empty()) throw Error(fmt::format("cannot write the replay file {}: {}", file.string(), _failure));
}

void ReplayWriter::Put(std::string_view text) {
    if (_fd < 0 || !_failure.empty()) return;
    _hash.Add(text);
    while (!text.empty()) {
        const ssize_t n = ::write(_fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            _failure = std::strerror(errno);
            Log::Error("replay file {}: cannot be written on ({}); the recording stops here", _file.string(), _failure);
            return;
        }
        // A write may take only part of the text; the loop goes on with the rest.
        text.remove_prefix(static_cast<std::size_t>(n));
    }
}

void ReplayWriter::Append(std::span<const InputRecord> events, std::uint64_t wholeFrames) {
    _buffer.clear();
    for (const InputRecord& r : events) ReplayFile::AppendEvent(_buffer, r);
    _events += events.size();
    // The mark carries the checksum of everything before it, so a file cut anywhere is read
    // back no further than a mark it can vouch for.
    Fnv1a upTo = _hash;
    // Works on a copy because Put adds the chunk to _hash itself, together with the mark, so later
    // checksums cover earlier marks too.
    upTo.Add(_buffer);
    fmt::format_to(std::back_inserter(_buffer), "through {} {:016x}\n", wholeFrames, upTo.value());
    // One write for the chunk and its mark, so a kill between writes leaves whole lines.
    Put(_buffer);
}

void ReplayWriter::Seal(std::span<const InputRecord> events, std::uint64_t frames) {
    _buffer.clear();
    for (const InputRecord& r : events) ReplayFile::AppendEvent(_buffer, r);
    _events += events.size();
    // The total spans the whole recording: Appends of 3 and 2 events, then 1 here, give 6. This
    // line is covered by the checksum that follows.
    fmt::format_to(std::back_inserter(_buffer), "end {} {}\n", frames, _events);
    Fnv1a all = _hash;
    all.Add(_buffer);
    fmt::format_to(std::back_inserter(_buffer), "checksum {:016x}\n", all.value());
    Put(_buffer);
    // Skipped after an earlier failure, so the first reason is the one reported.
    if (_failure.empty() && _fd >= 0 && ::fsync(_fd) != 0) _failure = std::strerror(errno);
    Close();
    if (!_failure.empty()) throw Error(fmt::format("cannot write the replay file {}: {}", _file.string(), _failure));
}

}  // namespace engine
