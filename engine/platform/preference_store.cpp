#include "engine/platform/preference_store.h"

#include "engine/core/bit_cast.h"
#include "engine/core/error.h"
#include "engine/core/log.h"
#include "engine/platform/whole_file.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <system_error>

// File format: prefs.json is one JSON object mapping each key to a one-member object that names
// the value's type, so an int stays an int and a float a float across runs:
//
//   { "tutorial": {"int": 1}, "volume": {"float": 0.5}, "language": {"string": "Russian"} }
//
// A float is written as the JSON number of the same value (shortest form, exact on reading
// back), or as "inf", "-inf" or "nan", which JSON has no numbers for. Any other shape makes the
// whole file damaged: a half-understood file is not trusted key by key.

namespace engine {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A flush that did not finish leaves its temporary behind, and something else may have put a
// folder there: either way it would stop every later save, so it goes (a link goes, never what
// it points to).
void ClearTemporary(const fs::path& temp) {
    std::error_code ec;
    const fs::file_status st = fs::symlink_status(temp, ec);
    if (ec || !fs::exists(st)) return;
    if (fs::is_directory(st)) fs::remove_all(temp, ec);
    else fs::remove(temp, ec);
    if (ec) Log::Warning("Stale preference temporary {} could not be removed: {}", temp.string(), ec.message());
}

std::optional<float> FloatFromJson(const json& value) {
    if (value.is_number()) {
        const double d = value.get<double>();
        const auto f = static_cast<float>(d);
        if (std::isfinite(d) && !std::isfinite(f)) return std::nullopt;  // not a float we wrote
        return f;
    }
    if (value.is_string()) {
        const auto& s = value.get_ref<const std::string&>();
        if (s == "inf") return std::numeric_limits<float>::infinity();
        if (s == "-inf") return -std::numeric_limits<float>::infinity();
        if (s == "nan") return std::numeric_limits<float>::quiet_NaN();
    }
    return std::nullopt;
}

json FloatToJson(float f) {
    if (std::isnan(f)) return "nan";
    if (std::isinf(f)) return f > 0 ? "inf" : "-inf";
    return static_cast<double>(f);
}

std::optional<int> IntFromJson(const json& value) {
    if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return std::nullopt;
        return static_cast<int>(u);
    }
    if (value.is_number_integer()) {
        const auto i = value.get<std::int64_t>();
        if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max()) return std::nullopt;
        return static_cast<int>(i);
    }
    return std::nullopt;
}

// Picks prefs.json.bad-<unix time>, with a counter when a file of that second is already there.
fs::path AsideName(const fs::path& file) {
    const std::string base = file.native() + ".bad-" + std::to_string(static_cast<long long>(std::time(nullptr)));
    fs::path aside = base;
    std::error_code ec;
    for (int n = 2; fs::exists(fs::symlink_status(aside, ec)); ++n) aside = base + "-" + std::to_string(n);
    return aside;
}

}  // namespace

PreferenceStore& PreferenceStore::Main() {
    static PreferenceStore store;
    return store;
}

fs::path PreferenceStore::DefaultDataDir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg != nullptr && xdg[0] == '/') return fs::path(xdg) / "crosswire";
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') return fs::path(home) / ".local" / "share" / "crosswire";
    return {};
}

void PreferenceStore::Open(const fs::path& dir) {
    if (dir.empty()) throw Error("preference store: no data folder (set HOME or XDG_DATA_HOME, or pass one)");
    if (isOpen() && _dirty) FlushNow();
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec || !fs::is_directory(dir, ec)) {
        throw Error("preference store: cannot use data folder " + dir.string() + ": " +
                    (ec ? ec.message() : std::string("not a folder")));
    }
    _dir = dir;
    _open = true;
    _values.clear();
    _dirty = false;
    _flushFailureReported = false;
    _retryIn = _backoff = 0;
    Load();
}

void PreferenceStore::OpenScratch() {
    if (isOpen() && _dirty) FlushNow();
    _dir.clear();
    _open = true;
    _values.clear();
    _dirty = false;
    _flushFailureReported = false;
}

void PreferenceStore::Load() {
    const fs::path file = _dir / kFileName;
    std::error_code ec;
    // A temporary file is only ever a flush that did not finish; the real file is still whole.
    ClearTemporary(WholeFileTemporary(file));

    if (!fs::exists(fs::symlink_status(file, ec))) return;

    std::string reason;
    // Only a regular file of a sane size is read: a FIFO would block the start for ever and a
    // link to a device would never end.
    const fs::file_status st = fs::status(file, ec);
    std::uintmax_t size = 0;
    if (ec || !fs::is_regular_file(st)) {
        reason = "it is not a regular file";
    } else if (size = fs::file_size(file, ec); ec || size > kMaxFileBytes) {
        reason = ec ? "its size cannot be read" : "it is larger than a preference file can be";
    }
    std::ifstream in;
    std::stringstream text;
    if (reason.empty()) {
        in.open(file, std::ios::binary);
        if (in) text << in.rdbuf();
        if (!in || in.bad()) reason = "it cannot be read";
    }
    if (reason.empty()) {
        const json doc = json::parse(text.str(), nullptr, /*allow_exceptions=*/false);
        if (doc.is_discarded()) {
            reason = "it is not JSON";
        } else if (!doc.is_object()) {
            reason = "it is not a JSON object";
        } else {
            for (const auto& [key, entry] : doc.items()) {
                if (!entry.is_object() || entry.size() != 1) {
                    reason = "key \"" + key + "\" has no typed value";
                    break;
                }
                const auto member = entry.begin();
                const std::string& type = member.key();
                const json& value = member.value();
                if (type == "int") {
                    if (auto i = IntFromJson(value)) {
                        _values.emplace(key, *i);
                        continue;
                    }
                } else if (type == "float") {
                    if (auto f = FloatFromJson(value)) {
                        _values.emplace(key, *f);
                        continue;
                    }
                } else if (type == "string" && value.is_string()) {
                    _values.emplace(key, value.get<std::string>());
                    continue;
                }
                reason = "key \"" + key + "\" has a bad \"" + type + "\" value";
                break;
            }
        }
    }
    if (reason.empty()) return;

    _values.clear();
    const fs::path aside = AsideName(file);
    fs::rename(file, aside, ec);
    if (ec) {
        Log::Error("Preference file {} is damaged ({}) and could not be moved aside ({}); starting with defaults",
                   file.string(), reason, ec.message());
    } else {
        Log::Error("Preference file {} is damaged ({}); kept it as {} and starting with defaults",
                   file.string(), reason, aside.string());
    }
}

int PreferenceStore::GetInt(std::string_view key, int defaultValue) const {
    auto it = _values.find(key);
    if (it == _values.end()) return defaultValue;
    const int* value = std::get_if<int>(&it->second);
    return value ? *value : defaultValue;
}

float PreferenceStore::GetFloat(std::string_view key, float defaultValue) const {
    auto it = _values.find(key);
    if (it == _values.end()) return defaultValue;
    const float* value = std::get_if<float>(&it->second);
    return value ? *value : defaultValue;
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view defaultValue) const {
    auto it = _values.find(key);
    if (it != _values.end()) {
        if (const std::string* value = std::get_if<std::string>(&it->second)) return *value;
    }
    return std::string(defaultValue);
}

void PreferenceStore::SetInt(std::string_view key, int value) { Set(key, value); }

void PreferenceStore::SetFloat(std::string_view key, float value) { Set(key, value); }

void PreferenceStore::SetString(std::string_view key, std::string_view value) { Set(key, std::string(value)); }

void PreferenceStore::Set(std::string_view key, Value value) {
    auto it = _values.find(key);
    if (it == _values.end()) {
        _values.emplace(std::string(key), std::move(value));
        Changed();
        return;
    }
    // Bits, not ==, for floats: -0 differs from 0, and a NaN written again is no change.
    const bool same = it->second.index() == value.index() &&
                      (std::holds_alternative<float>(value)
                           ? engine::BitCast<std::uint32_t>(std::get<float>(value)) ==
                                 engine::BitCast<std::uint32_t>(std::get<float>(it->second))
                           : it->second == value);
    if (same) return;
    it->second = std::move(value);
    Changed();
}

void PreferenceStore::Changed() {
    _dirty = true;
    _retryIn = std::min(_retryIn, kFirstRetry);
}

bool PreferenceStore::HasKey(std::string_view key) const { return _values.find(key) != _values.end(); }

void PreferenceStore::DeleteKey(std::string_view key) {
    auto it = _values.find(key);
    if (it == _values.end()) return;
    _values.erase(it);
    Changed();
}

void PreferenceStore::DeleteAll() {
    if (_values.empty()) return;
    _values.clear();
    Changed();
}

bool PreferenceStore::Flush() {
    if (!_dirty || !isOpen()) return true;
    if (_retryIn > 0) {
        --_retryIn;
        return false;
    }
    return FlushNow();
}

bool PreferenceStore::FlushNow() {
    if (!_dirty || !isOpen()) return true;
    if (_dir.empty()) {
        _dirty = false;
        return true;
    }
    ++_writeAttempts;

    json doc = json::object();
    for (const auto& [key, value] : _values) {
        if (const int* i = std::get_if<int>(&value)) {
            doc[key] = {{"int", *i}};
        } else if (const float* f = std::get_if<float>(&value)) {
            doc[key] = {{"float", FloatToJson(*f)}};
        } else {
            doc[key] = {{"string", std::get<std::string>(value)}};
        }
    }
    // Text that is not UTF-8 cannot be JSON: such bytes are written as U+FFFD rather than
    // losing the whole file.
    const std::string text = doc.dump(2, ' ', false, json::error_handler_t::replace) + "\n";

    const fs::path file = _dir / kFileName;
    std::string failure;
    if (text.size() > kMaxFileBytes) {
        failure = fmt::format("{} would be {} bytes, more than the {} a preference file may hold; the file keeps its last saved values",
                              file.string(), text.size(), kMaxFileBytes);
    } else {
        ClearTemporary(WholeFileTemporary(file));
        failure = WriteFileWhole(file, text);
    }
    if (!failure.empty()) {
        if (!_flushFailureReported)
            Log::Error("Preferences not saved: {} (kept in memory; trying again now and then)", failure);
        _flushFailureReported = true;
        _backoff = std::clamp(_backoff * 2, kFirstRetry, kLastRetry);
        _retryIn = _backoff;
        return false;
    }
    _dirty = false;
    _flushFailureReported = false;
    _backoff = 0;
    _retryIn = 0;
    return true;
}

}  // namespace engine
