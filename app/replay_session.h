#pragma once

#include "engine/platform/preference_store.h"
#include "engine/runtime/replay_file.h"
#include "engine/runtime/replay_writer.h"
#include "engine/ui/input_journal.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

namespace engine {
class EventSystem;
}

namespace app {

// What the command line says about a run that a replay file also says.
struct RunClaims {
    std::optional<std::uint64_t> seed;
    std::optional<float> fixedDt;
    bool noAds = false;
    bool autopilot = false;
    // The --pref-* options, as they would be stored.
    engine::PreferenceStore::Values preferences;
};

// A command line a replay cannot run with: one line, naming the option or the file.
class ReplayOptionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// --record FILE and --replay FILE. A recording keeps what the run starts from (seed, fixed frame
// time, screen, window, adverts, every stored preference) and every input the engine receives;
// a replay puts the same start back and feeds the same input in place of the window's and the
// autopilot's. Options that contradict a replay file are refused rather than overridden.
class ReplaySession {
public:
    // A recording into `file`, of a run of this game version with this seed and frame time.
    // Throws ReplayOptionError when the file could not be written.
    static ReplaySession Record(std::filesystem::path file, std::string gameVersion, std::uint64_t seed, float fixedDt, bool windowed,
                                bool ads);
    // Reads and checks `file` and the command line against it; throws ReplayOptionError. An
    // unfinished recording (its run was killed) is refused unless `unfinished`, and then plays
    // its whole frames.
    static ReplaySession Replay(const std::filesystem::path& file, std::string_view gameVersion, const RunClaims& claims,
                                bool unfinished = false);

    [[nodiscard]] bool replaying() const { return _journal.replaying(); }
    [[nodiscard]] std::uint64_t seed() const { return _file.seed; }
    [[nodiscard]] float fixedDt() const { return _file.fixedDt; }
    [[nodiscard]] bool ads() const { return _file.ads; }
    [[nodiscard]] bool windowed() const { return _file.windowed; }
    [[nodiscard]] int screenWidth() const { return _file.screenWidth; }
    [[nodiscard]] int screenHeight() const { return _file.screenHeight; }
    // Replaying: the recorded run's length (an unfinished one's whole frames).
    [[nodiscard]] std::uint64_t frames() const { return _file.frames; }
    // Replaying: whether the recording was sealed at its run's end.
    [[nodiscard]] bool sealed() const { return _file.sealed; }
    // Recording: the frames between the marks written while no input comes, so a killed run
    // loses at most a second of them.
    static constexpr std::uint64_t kMarkEvery = 60;

    // Once the store is open and the command line's preferences are in: a recording keeps the
    // store's values, a replay puts the recorded ones in their place.
    void StartPreferences(engine::PreferenceStore& prefs);
    // After Runtime::Install, before the first scene: the screen, and the journal on the input.
    // A recording starts its file here (throws engine::Error when it cannot).
    void Attach(engine::EventSystem& events);
    // Before each Engine::Step: a replay feeds the input that arrived before that frame; a
    // recording writes down the input that came since, with the frames that are whole.
    void BeforeFrame(engine::EventSystem& events);
    // After the last frame: takes the journal off the input; a recording seals its file (throws
    // engine::Error when it cannot, or when the run had more input than a file may hold).
    void Finish(engine::EventSystem* events, std::uint64_t frames);

private:
    ReplaySession(std::filesystem::path file, engine::ReplayFile content, engine::InputJournal journal);

    std::filesystem::path _path;
    engine::ReplayFile _file;
    engine::InputJournal _journal;
    engine::ReplayWriter _writer;
    std::uint64_t _lastMark = 0;
};

}  // namespace app
