#pragma once

#include "engine/ui/input_record.h"

#include <cstddef>
#include <utility>
#include <vector>

namespace engine {

class EventSystem;

// The input of one run, in arrival order. Recording, it keeps every event the event system lets
// in, stamped with the frame it arrived in. Replaying, it shuts the live sources (the window,
// the autopilot, tests' simulated input) and hands the event system the recorded events instead,
// each before the frame that followed its arrival, so they land in the same input phase.
// The app owns it; it must outlive the event system it is given to, or be taken back first.
class InputJournal {
public:
    enum class Mode { Recording, Replaying };
    // A recording stops growing here (160 MiB of records, hours of play) and reports the overflow.
    static constexpr std::size_t kMaxRecords = std::size_t{1} << 22;

    // An empty recording of at most maxRecords events.
    explicit InputJournal(std::size_t maxRecords = kMaxRecords);
    // A replay of these records (frames never decreasing, as a recording writes them).
    explicit InputJournal(std::vector<InputRecord> replay);

    [[nodiscard]] Mode mode() const { return _mode; }
    [[nodiscard]] bool replaying() const { return _mode == Mode::Replaying; }

    // Recording: keeps the event with the frame it arrived in; one past the bound is dropped and
    // remembered.
    void Note(std::uint64_t frame, const InputRecord& record);
    [[nodiscard]] bool overflowed() const { return _overflowed; }

    // Replaying: hands the event system every record that arrived before the frame it is about to
    // run (its engine's frame count or earlier). Call once before each Engine::Step.
    void Feed(EventSystem& events);
    // Replaying: records not yet handed over.
    [[nodiscard]] std::size_t pending() const { return _records.size() - _next; }

    // What was recorded, or the replay's records.
    [[nodiscard]] const std::vector<InputRecord>& records() const { return _records; }
    // Hands what was recorded over, leaving the journal empty (a whole run's records are too
    // many to copy at its end).
    [[nodiscard]] std::vector<InputRecord> TakeRecords() { return std::exchange(_records, {}); }
    // Recording: forgets the records kept so far (once they are written down), keeping the room
    // they took; the bound still counts them.
    void ClearRecords() { _records.clear(); }
    // Recording: every event kept since the start, cleared ones included.
    [[nodiscard]] std::size_t noted() const { return _noted; }

private:
    Mode _mode;
    std::vector<InputRecord> _records;
    std::size_t _next = 0;
    std::size_t _maxRecords = kMaxRecords;
    std::size_t _noted = 0;
    bool _overflowed = false;
};

}  // namespace engine
