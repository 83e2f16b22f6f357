#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

// Int, float and string values by key, kept in `prefs.json` in the data folder.
//
// Writes change memory only and mark the store dirty; Flush() (the engine calls it at the end of
// every frame and at exit) puts them on disk so that a crash or power loss at any moment leaves
// either the previous file or the new one, never a torn one. Reads never touch the disk.
// Not thread-safe: the game uses it from the main thread only.
class PreferenceStore {
public:
    using Value = std::variant<int, float, std::string>;
    using Values = std::map<std::string, Value, std::less<>>;

    PreferenceStore() = default;
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    // The store the game uses; the engine opens it at start-up, before the first scene.
    static PreferenceStore& Main();

    // $XDG_DATA_HOME/crosswire, else $HOME/.local/share/crosswire (relative values are ignored,
    // as the XDG rules ask); empty when neither variable is usable.
    [[nodiscard]] static std::filesystem::path DefaultDataDir();

    // Loads the store of `dir`, creating the folder if needed. Unflushed writes of a folder
    // opened before are flushed there first. A damaged file is moved aside as
    // prefs.json.bad-<unix time>, reported once as an error, and the store starts empty.
    // Throws engine::Error when the folder cannot be created.
    void Open(const std::filesystem::path& dir);
    // A store in memory only, starting empty: nothing is read, nothing is ever written, and no
    // data folder is touched (the analytics beside the preferences go nowhere either). A replay
    // runs on one, so the recorded preferences never take the place of the player's own.
    void OpenScratch();

    [[nodiscard]] bool isOpen() const { return _open; }
    // The folder the store keeps its file in; empty for a scratch store.
    [[nodiscard]] const std::filesystem::path& dataDir() const { return _dir; }
    // True while there are writes that Flush has not yet put on disk.
    [[nodiscard]] bool isDirty() const { return _dirty; }

    // A key that is missing, or stored with another type, reads as `defaultValue`.
    [[nodiscard]] int GetInt(std::string_view key, int defaultValue = 0) const;
    [[nodiscard]] float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    [[nodiscard]] std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;

    // A write replaces the key's value and type. Writing the value a key already has changes
    // nothing and leaves the store clean.
    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);

    [[nodiscard]] bool HasKey(std::string_view key) const;
    // Every stored value by key (what a replay starts from).
    [[nodiscard]] const Values& values() const { return _values; }
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // Writes the store if it is dirty (and open). Returns false, keeps the store dirty and logs
    // an error (once until a flush succeeds again) when the file cannot be written. The engine
    // calls it every frame, so after a failure the next tries wait: kFirstRetry calls, then twice
    // as many each time up to kLastRetry; a change to the store brings the next try forward to
    // at most kFirstRetry calls away. Until then a call only returns false.
    bool Flush();
    // Flush without waiting for the back-off (the end of a run).
    bool FlushNow();
    // Times the store tried to write its file (each try serialises every value).
    [[nodiscard]] std::uint64_t writeAttempts() const { return _writeAttempts; }

    static constexpr int kFirstRetry = 30;
    static constexpr int kLastRetry = 30 << 7;

    static constexpr std::string_view kFileName = "prefs.json";
    // The largest preference file the store reads, and so the largest it writes: a store whose
    // text would be larger is not saved (the file on disk stays as it was), since the next
    // start would have to call it damaged.
    static constexpr std::uintmax_t kMaxFileBytes = std::uintmax_t{4} << 20;

private:
    void Load();
    void Set(std::string_view key, Value value);
    void Changed();

    std::filesystem::path _dir;
    bool _open = false;
    Values _values;
    bool _dirty = false;
    bool _flushFailureReported = false;
    // Calls of Flush still to wait after a failure, and the wait after the next one.
    int _retryIn = 0;
    int _backoff = 0;
    std::uint64_t _writeAttempts = 0;
};

}  // namespace engine
