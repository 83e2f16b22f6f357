/*
 * Ties one run of the game to a replay file, either writing the run's input down or playing a
 * written run back. Record and Replay build the session, and both report bad options as
 * ReplayOptionError before the run starts. StartPreferences must come before Attach, because when
 * recording, Attach opens the writer with the preferences gathered there. BeforeFrame then moves
 * input between the journal and the file or the event system, and Finish seals the recording or
 * reports events left unplayed.
 */
#include "app/replay_session.h"

#include "engine/core/error.h"
#include "engine/core/log.h"
#include "engine/platform/whole_file.h"
#include "engine/ui/event_system.h"
#include "engine/ui/screen.h"

#include <fmt/format.h>

#include <utility>
#include <variant>

namespace app {
namespace {

const char* OptionFor(const engine::PreferenceStore::Value& v) {
    if (std::holds_alternative<int>(v)) return "--pref-int";
    if (std::holds_alternative<float>(v)) return "--pref-float";
    return "--pref-string";
}

// Names the type as well as the value, so a clash between int 3 and string '3' is readable in the
// message.
std::string Describe(const engine::PreferenceStore::Value& v) {
    if (const int* i = std::get_if<int>(&v)) return fmt::format("int {}", *i);
    if (const float* f = std::get_if<float>(&v)) return fmt::format("float {}", *f);
    return fmt::format("string '{}'", std::get<std::string>(v));
}

std::string ValueText(const engine::PreferenceStore::Value& v) {
    if (const int* i = std::get_if<int>(&v)) return std::to_string(*i);
    if (const float* f = std::get_if<float>(&v)) return fmt::format("{}", *f);
    return std::get<std::string>(v);
}

}  // namespace

ReplaySession::ReplaySession(std::filesystem::path file, engine::ReplayFile content, engine::InputJournal journal)
    : _path(std::move(file)), _file(std::move(content)), _journal(std::move(journal)) {}

ReplaySession ReplaySession::Record(std::filesystem::path file, std::string gameVersion, std::uint64_t seed, float fixedDt,
                                    bool windowed, bool ads) {
    // Found out now, not after the whole run has been played: the file is written next to its
    // place and renamed over it at the end, so both must be possible.
    if (const std::string failure = engine::CheckReplaceable(file); !failure.empty())
        throw ReplayOptionError("--record: " + failure);
    // Only what is known at the start goes in here: StartPreferences adds the preferences, Attach
    // the screen size and Finish the frame count.
    engine::ReplayFile content;
    content.gameVersion = std::move(gameVersion);
    content.seed = seed;
    content.fixedDt = fixedDt;
    content.windowed = windowed;
    content.ads = ads;
    return ReplaySession(std::move(file), std::move(content), engine::InputJournal());
}

ReplaySession ReplaySession::Replay(const std::filesystem::path& file, std::string_view gameVersion, const RunClaims& claims,
                                    bool unfinished) {
    engine::ReplayFile content;
    try {
        content = engine::ReplayFile::Read(file, gameVersion, unfinished);
    } catch (const engine::Error& e) {
        // A file that cannot be read is reported like any other bad option, with the reader's
        // message kept.
        throw ReplayOptionError(e.what());
    }
    const std::string name = file.string();
    if (claims.autopilot)
        throw ReplayOptionError("--autopilot cannot be combined with --replay: the replay plays the recorded input");
    // Options left out claim nothing, and one that repeats the recorded value is accepted; only a
    // differing value stops the replay.
    if (claims.seed && *claims.seed != content.seed)
        throw ReplayOptionError(fmt::format("--seed {} contradicts the replay file {}, recorded with seed {}", *claims.seed, name, content.seed));
    if (claims.fixedDt && *claims.fixedDt != content.fixedDt)
        throw ReplayOptionError(
            fmt::format("--fixed-dt {} contradicts the replay file {}, recorded with {}", *claims.fixedDt, name, content.fixedDt));
    if (claims.noAds && content.ads)
        throw ReplayOptionError(fmt::format("--no-ads contradicts the replay file {}, recorded with adverts on", name));
    for (const auto& [key, value] : claims.preferences) {
        const auto it = content.preferences.find(key);
        // Variants compare by type first, so --pref-int volume=3 contradicts a recorded string
        // '3'. The end() test must come first, since the iterator is dereferenced after it.
        if (it == content.preferences.end() || it->second != value)
            throw ReplayOptionError(fmt::format("{} {}={} contradicts the replay file {} ({})", OptionFor(value), key, ValueText(value),
                                                name, it == content.preferences.end() ? key + " is not set there"
                                                                                      : key + " is " + Describe(it->second) + " there"));
    }
    if (!content.sealed)
        engine::Log::Warning("replay file {} is unfinished (its run did not end): playing its {} whole frames", name, content.frames);
    // The journal takes the events over; the content that becomes _file keeps only the run's
    // settings.
    std::vector<engine::InputRecord> events = std::move(content.events);
    content.events.clear();
    return ReplaySession(file, std::move(content), engine::InputJournal(std::move(events)));
}

void ReplaySession::StartPreferences(engine::PreferenceStore& prefs) {
    if (!replaying()) {
        _file.preferences = prefs.values();
        return;
    }
    // Cleared first, so that a key the recording lacks does not keep a value from this machine and
    // change the run.
    prefs.DeleteAll();
    for (const auto& [key, value] : _file.preferences) {
        if (const int* i = std::get_if<int>(&value)) prefs.SetInt(key, *i);
        else if (const float* f = std::get_if<float>(&value)) prefs.SetFloat(key, *f);
        else prefs.SetString(key, std::get<std::string>(value));
    }
}

void ReplaySession::Attach(engine::EventSystem& events) {
    if (replaying()) {
        engine::Screen::SetSize(_file.screenWidth, _file.screenHeight);
    } else {
        _file.screenWidth = engine::Screen::width();
        _file.screenHeight = engine::Screen::height();
        _writer.Open(_path, _file);
        _lastMark = 0;
    }
    // The journal must be set before the density is announced below, or the recording would miss
    // it. The event system holds a bare pointer to a member, so the session must stay in place
    // until Finish detaches it.
    events.set_journal(&_journal);
    // The density the run starts on goes in with its input: a drag turns the view by it, so a
    // recording made on a dense screen replays the same turns on any other.
    if (!replaying()) events.ScreenDensityChanged(engine::Screen::density());
}

void ReplaySession::BeforeFrame(engine::EventSystem& events) {
    if (replaying()) {
        _journal.Feed(events);
        return;
    }
    // Written down as it comes: the frames run so far are whole, every input before them noted.
    const std::uint64_t frame = events.frameCount();
    // New input is written at once, while a quiet stretch gets a mark only every kMarkEvery
    // frames: after a mark at frame 100, the next comes at 100 + kMarkEvery. After an overflow
    // nothing more is appended, so _lastMark stays at the last whole stretch.
    if (_journal.overflowed() || (_journal.records().empty() && frame < _lastMark + kMarkEvery)) return;
    _writer.Append(_journal.records(), frame);
    // Cleared once written, or the next append would write the same records again.
    _journal.ClearRecords();
    _lastMark = frame;
}

void ReplaySession::Finish(engine::EventSystem* events, std::uint64_t frames) {
    // Detaches only this session's own journal, leaving another one alone; events may be null.
    if (events && events->journal() == &_journal) events->set_journal(nullptr);
    if (replaying()) {
        if (_journal.pending() > 0)
            engine::Log::Warning("the replay ended with {} recorded events not played", _journal.pending());
        return;
    }
    // Thrown before Seal, so a recording with input missing is never marked complete.
    if (_journal.overflowed())
        throw engine::Error(fmt::format("the run had more than {} input events; the replay file {} was not sealed "
                                        "(its first {} frames play with --unfinished)",
                                        engine::InputJournal::kMaxRecords, _path.string(), _lastMark));
    _file.frames = frames;
    // Passes on the records noted since the last BeforeFrame, which no later frame would write.
    _writer.Seal(_journal.records(), frames);
    _journal.ClearRecords();
}

}  // namespace app
