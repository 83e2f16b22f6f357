/*
 * Recording appends events to _records with their arrival frame; replaying walks that vector with
 * the cursor _next and passes on the records that are due.
 */
#include "engine/ui/input_journal.h"

#include "engine/core/assert.h"
#include "engine/core/engine.h"
#include "engine/ui/event_system.h"

#include <algorithm>
#include <utility>

namespace engine {

InputJournal::InputJournal(std::size_t maxRecords) : _mode(Mode::Recording), _maxRecords(std::min(maxRecords, kMaxRecords)) {
    // A few minutes of play without growing.
    _records.reserve(4096);
}

InputJournal::InputJournal(std::vector<InputRecord> replay) : _mode(Mode::Replaying), _records(std::move(replay)) {}

void InputJournal::Note(std::uint64_t frame, const InputRecord& record) {
    CROSSWIRE_ASSERT(_mode == Mode::Recording, "a replay's journal was given live input to record");
    // Checked against _noted, not the vector's size, since ClearRecords empties the vector and
    // would restart the count.
    if (_noted >= _maxRecords) {
        _overflowed = true;
        return;
    }
    ++_noted;
    InputRecord& r = _records.emplace_back(record);
    r.frame = frame;
}

void InputJournal::Feed(EventSystem& events) {
    if (_mode != Mode::Replaying) return;
    // With records at frames 3, 3 and 5 and a frame count of 4, two go out and the third waits.
    const std::uint64_t frame = events.frameCount();
    while (_next < _records.size() && _records[_next].frame <= frame) events.Replay(_records[_next++]);
}

}  // namespace engine
