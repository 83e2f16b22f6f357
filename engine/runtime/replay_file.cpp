/*
 * Turns a recorded run into text and back, refusing input that is malformed, damaged or from
 * another game version. The text is a fixed-order header, one line per input event, an end line
 * with the counts and a checksum line over all before it. Parse checks the first line and the
 * seal, then takes lines from Lines and splits each with Words, whose errors carry the line
 * number. A file without a seal can still be played up to its last checked mark if the caller
 * allows it. Read and Write add the file access and put the file's name in the messages.
 */
#include "engine/runtime/replay_file.h"

#include "engine/core/error.h"
#include "engine/core/float_chars.h"
#include "engine/core/fnv1a.h"
#include "engine/core/printable.h"
#include "engine/platform/whole_file.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <system_error>
#include <type_traits>
#include <utility>

namespace engine {
namespace {

constexpr std::string_view kMagic = "crosswire-replay";
constexpr std::string_view kChecksum = "checksum";
// Parse accepts these marks between events, but Text does not write them: a finished file needs
// only its seal.
constexpr std::string_view kThrough = "through";
constexpr std::string_view kEnd = "end";
constexpr int kMaxScreen = 16384;

// ---------------------------------------------------------------------------------------------
// Writing

// Text as one token: bytes outside '!'..'~', and '%' and '"', as %XX; nothing at all as "".
void AppendText(std::string& out, std::string_view text) {
    // An empty word would read back as a missing one. The pair of quotes cannot be mistaken for
    // real text, where a quote becomes %22.
    if (text.empty()) {
        out += "\"\"";
        return;
    }
    for (const char c : text) {
        // Unsigned, so bytes from 0x80 up compare as large values and not negative ones. "50% off"
        // becomes 50%25%20off.
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x21 || b > 0x7e || c == '%' || c == '"') out += fmt::format("%{:02X}", b);
        else out += c;
    }
}

// The shortest decimal that reads back as exactly the same float.
void AppendFloat(std::string& out, float v) {
    std::array<char, 32> buffer{};
    const auto r = engine::ToChars(buffer.data(), buffer.data() + buffer.size(), v);
    out.append(buffer.data(), r.ptr);
}

// ---------------------------------------------------------------------------------------------
// Reading

// The file's lines one by one, each checked for length, with its number for messages.
class Lines {
public:
    // Only a view is kept, and the lines handed out point into it, so the text must outlive them
    // all.
    explicit Lines(std::string_view text) : _text(text) {}

    [[nodiscard]] bool done() const { return _at >= _text.size(); }
    [[nodiscard]] std::size_t number() const { return _number; }
    // Where the next line starts.
    [[nodiscard]] std::size_t at() const { return _at; }

    [[nodiscard]] std::string_view text() const { return _text; }

    std::string_view Next() {
        // These two checks come before the count goes up, so a truncated file is reported with the
        // number of its last whole line. An overlong line is reported with its own.
        if (done()) Fail("the file ends early (truncated)");
        const std::size_t end = _text.find('\n', _at);
        if (end == std::string_view::npos) Fail("the last line is cut off (truncated)");
        ++_number;
        if (end - _at > ReplayFile::kMaxLineBytes) Fail(fmt::format("longer than {} bytes", ReplayFile::kMaxLineBytes));
        const std::string_view line = _text.substr(_at, end - _at);
        // Past the newline. After the last line this equals the text's size, which is what done()
        // tests.
        _at = end + 1;
        return line;
    }

    [[noreturn]] void Fail(const std::string& reason) const {
        // Before any line is read there is no number to give, so the reason stands alone.
        throw Error(_number == 0 ? reason : fmt::format("line {}: {}", _number, reason));
    }

private:
    std::string_view _text;
    std::size_t _at = 0;
    std::size_t _number = 0;
};

// A line's words, split at single spaces.
class Words {
public:
    // Holds a reference to the Lines for the number in its messages, so make the Words after
    // fetching the line and let it go before the Lines.
    Words(const Lines& lines, std::string_view line) : _lines(lines), _line(line) {}

    std::string_view Next(const char* what) {
        if (_at > _line.size()) _lines.Fail(fmt::format("{} is missing", what));
        std::size_t end = _line.find(' ', _at);
        if (end == std::string_view::npos) end = _line.size();
        const std::string_view word = _line.substr(_at, end - _at);
        // After the last word this is one past the line's size, which tells a finished line from
        // one with a trailing space. In "seed 7" (6 characters) the position ends at 7; in "seed 7
        // " it is also 7, but the line is 7 long, so something is still left.
        _at = end + 1;
        // Two spaces in a row, or a space at the end, give an empty word.
        if (word.empty()) _lines.Fail(fmt::format("{} is missing", what));
        return word;
    }

    void Keyword(std::string_view expected) {
        if (Next("the keyword") != expected) _lines.Fail(fmt::format("expected '{}'", expected));
    }

    template <typename T>
    T Number(const char* what, T low, T high) {
        const std::string_view word = Next(what);
        T v{};
        const auto r = engine::FromChars(word.data(), word.data() + word.size(), v);
        // The whole word must be used up, so "12x" is refused and not read as 12.
        bool ok = r.ec == std::errc() && r.ptr == word.data() + word.size();
        // NaN would slip through the range check below, since it compares false with both limits.
        if constexpr (std::is_floating_point_v<T>) ok = ok && std::isfinite(v);
        if (!ok || v < low || v > high)
            _lines.Fail(fmt::format("{} must be a number from {} to {}, got '{}'", what, low, high, Printable(word)));
        return v;
    }

    std::string Text(const char* what, std::size_t maxBytes) {
        const std::string_view word = Next(what);
        // Must come before the loop, which refuses a bare quote.
        if (word == "\"\"") return {};
        std::string out;
        for (std::size_t i = 0; i < word.size(); ++i) {
            const char c = word[i];
            if (c == '"') _lines.Fail(fmt::format("{} has a stray '\"'", what));
            if (c != '%') {
                out += c;
                continue;
            }
            unsigned value = 0;
            // Both digits have to lie inside the word: in "a%4" the escape starts at 1 and would
            // end at 4, past the size of 3. In "%4G" the conversion stops after one digit, so the
            // end pointer gives it away.
            const auto r = i + 3 <= word.size() ? engine::FromChars(word.data() + i + 1, word.data() + i + 3, value, 16)
                                                : std::from_chars_result{nullptr, std::errc::invalid_argument};
            if (r.ec != std::errc() || r.ptr != word.data() + i + 3) _lines.Fail(fmt::format("{} has a bad %-escape", what));
            out += static_cast<char>(value);
            // The loop's own step moves past the third character of the escape.
            i += 2;
        }
        // The limit counts decoded bytes, so an escaped character counts as one and not three.
        if (out.size() > maxBytes) _lines.Fail(fmt::format("{} is longer than {} bytes", what, maxBytes));
        return out;
    }

    void End() {
        // At the line's size exactly, a trailing space was left and the quoted rest is empty.
        if (_at <= _line.size()) _lines.Fail(fmt::format("unexpected '{}' at the end", Printable(_line.substr(_at))));
    }

private:
    const Lines& _lines;
    std::string_view _line;
    std::size_t _at = 0;
};

// A line of a keyword and one number within [low, high].
template <typename T>
T NumberLine(Lines& lines, const char* keyword, const char* what, T low, T high) {
    Words w(lines, lines.Next());
    w.Keyword(keyword);
    const T value = w.Number<T>(what, low, high);
    w.End();
    return value;
}

// A line of a keyword and 0 or 1.
bool FlagLine(Lines& lines, const char* keyword) { return NumberLine<int>(lines, keyword, keyword, 0, 1) != 0; }

// "crosswire-replay N": the first line tells a replay file and its format.
void ReadMagic(std::string_view text) {
    // Without a newline the search gives the largest size, so the view is cut to the line limit.
    // That lets Read call this with only the beginning of a file.
    const std::string_view first = text.substr(0, std::min(text.find('\n'), ReplayFile::kMaxLineBytes));
    // What it begins with, so the refusal shows what was read.
    const auto notOne = [&] {
        constexpr std::size_t kShown = 40;
        return Error(fmt::format("not a replay file (it begins '{}'{})", Printable(first.substr(0, kShown)),
                                 first.size() > kShown ? "..." : ""));
    };
    // Compared piece by piece: GCC 12 at -O2 takes the temporary of kMagic + " " for a copy out of
    // bounds and, with warnings as errors, stops the release build.
    if (first.size() <= kMagic.size() || first.substr(0, kMagic.size()) != kMagic || first[kMagic.size()] != ' ') throw notOne();
    int format = 0;
    const std::string_view number = first.substr(kMagic.size() + 1);
    const auto r = engine::FromChars(number.data(), number.data() + number.size(), format);
    // The number has to fill the rest of the line; "1 x" is not a replay header.
    if (r.ec != std::errc() || r.ptr != number.data() + number.size()) throw notOne();
    // Told apart from a foreign file, so the user learns that the format is what does not fit.
    if (format != ReplayFile::kFormat)
        throw Error(fmt::format("format {}; this build reads replay format {}", number, ReplayFile::kFormat));
}

// 16 hex digits.
bool ReadHash(std::string_view digits, std::uint64_t& value) {
    // Shorter digits can set `value` even though the result is false, so callers use it only on
    // true. The length test also keeps the number within 64 bits.
    const auto r = engine::FromChars(digits.data(), digits.data() + digits.size(), value, 16);
    return digits.size() == 16 && r.ec == std::errc() && r.ptr == digits.data() + digits.size();
}

// A sealed file's last line holds the checksum of every byte before it: the text before that
// line, or nothing when the file does not end in a checksum line (unfinished or cut short).
std::optional<std::string_view> SealedBody(std::string_view text) {
    if (text.size() < 2 || text.back() != '\n') return std::nullopt;
    // The search starts before the closing newline, or it would find that one. In "a\nb\n" it
    // begins at 2 and finds 1, so the last line starts at 2 and is "b".
    const std::size_t start = text.rfind('\n', text.size() - 2);
    const std::size_t lineAt = start == std::string_view::npos ? 0 : start + 1;
    const std::string_view last = text.substr(lineAt, text.size() - 1 - lineAt);
    const std::string_view prefix = last.substr(0, kChecksum.size() + 1);
    std::uint64_t stored = 0;
    if (prefix != std::string(kChecksum) + " " || !ReadHash(last.substr(std::min(last.size(), kChecksum.size() + 1)), stored))
        return std::nullopt;
    const std::string_view body = text.substr(0, lineAt);
    Fnv1a hash;
    hash.Add(body);
    // A checksum line that does not match is an error and not an empty result; otherwise a damaged
    // file would be taken for an unfinished one.
    if (hash.value() != stored) throw Error("the checksum does not match: the file was changed or damaged");
    return body;
}

void ReadPreference(Lines& lines, std::string_view line, PreferenceStore::Values& out) {
    Words w(lines, line);
    w.Keyword("pref");
    const std::string_view type = w.Next("the preference's type");
    std::string key = w.Text("the preference's key", ReplayFile::kMaxLineBytes);
    // Text accepts the empty token, so the key is checked here.
    if (key.empty()) lines.Fail("a preference has an empty key");
    PreferenceStore::Value value;
    // The type word picks the variant's alternative, and with it which numbers are allowed; a
    // whole number written under "float" stays a float.
    if (type == "int") value = w.Number<int>("an int preference", std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    else if (type == "float")
        value = w.Number<float>("a float preference", std::numeric_limits<float>::lowest(), std::numeric_limits<float>::max());
    else if (type == "string") value = w.Text("a string preference", ReplayFile::kMaxLineBytes);
    else lines.Fail(fmt::format("a preference's type must be int, float or string, got '{}'", Printable(type)));
    w.End();
    // emplace leaves an existing entry alone and says so, which is how a repeated key shows.
    if (!out.emplace(std::move(key), std::move(value)).second) lines.Fail("a preference key appears twice");
}

InputRecord ReadEvent(Lines& lines, std::string_view line, std::uint64_t after, std::uint64_t frames) {
    Words w(lines, line);
    InputRecord r;
    r.frame = w.Number<std::uint64_t>("an event's frame", 0, frames);
    // Events of the same frame may follow each other: 5, 5, 6 passes and 5, 4 fails.
    if (r.frame < after) lines.Fail("the events are out of frame order");
    const std::string_view name = w.Next("an event's kind");
    const InputKindInfo* kind = FindInputKind(name);
    if (!kind) lines.Fail(fmt::format("unknown event kind '{}'", Printable(name)));
    r.kind = kind->kind;
    // The kind's field bits decide which numbers the line holds. AppendEvent tests the same bits
    // in the same order, so the two must change together.
    if (kind->fields & kInputId) r.id = w.Number<std::int64_t>("the event's id", kind->idLow, kind->idHigh);
    float* values[] = {&r.x, &r.y, &r.z};
    const std::uint8_t fields[] = {kInputX, kInputY, kInputZ};
    for (int i = 0; i < 3; ++i) {
        if (!(kind->fields & fields[i])) continue;
        *values[i] = w.Number<float>("the event's value", kind->valueLow, kind->valueHigh);
        // Kinds marked whole take 3 but not 3.5.
        if (kind->whole && std::trunc(*values[i]) != *values[i]) lines.Fail("the event's value must be a whole number");
    }
    w.End();
    return r;
}

}  // namespace

// Parse expects these lines in exactly this order. Each text token is followed by the newline that
// opens the next format string.
std::string ReplayFile::HeaderText() const {
    std::string out;
    out += fmt::format("{} {}\n", kMagic, kFormat);
    out += "game ";
    AppendText(out, gameVersion);
    out += fmt::format("\nseed {}\nfixed-dt ", seed);
    AppendFloat(out, fixedDt);
    out += fmt::format("\nscreen {} {}\nwindowed {}\nads {}\npreferences {}\n", screenWidth, screenHeight, windowed ? 1 : 0,
                       ads ? 1 : 0, preferences.size());
    // Their count stands in the line above, so the reader knows how many lines to take before the
    // events begin.
    for (const auto& [key, value] : preferences) {
        out += "pref ";
        // The type is written out because the value alone does not show it: the float 1 and the
        // int 1 look the same.
        out += std::holds_alternative<int>(value) ? "int " : std::holds_alternative<float>(value) ? "float " : "string ";
        AppendText(out, key);
        out += ' ';
        if (const int* i = std::get_if<int>(&value)) out += std::to_string(*i);
        else if (const float* f = std::get_if<float>(&value)) AppendFloat(out, *f);
        else AppendText(out, std::get<std::string>(value));
        out += '\n';
    }
    return out;
}

// Writes one event as the frame, the kind's name, then only the fields this kind uses; the others
// are lost and read back as their defaults.
void ReplayFile::AppendEvent(std::string& out, const InputRecord& r) {
    const InputKindInfo& kind = InfoOf(r.kind);
    fmt::format_to(std::back_inserter(out), "{} {}", r.frame, kind.name);
    if (kind.fields & kInputId) fmt::format_to(std::back_inserter(out), " {}", r.id);
    const float values[] = {r.x, r.y, r.z};
    const std::uint8_t fields[] = {kInputX, kInputY, kInputZ};
    for (int i = 0; i < 3; ++i) {
        if (!(kind.fields & fields[i])) continue;
        out += ' ';
        AppendFloat(out, values[i]);
    }
    out += '\n';
}

std::string ReplayFile::Text() const {
    std::string out = HeaderText();
    // A rough guess of 32 bytes an event to spare reallocations; longer lines still fit, as the
    // string grows.
    out.reserve(out.size() + events.size() * 32 + 64);
    for (const InputRecord& r : events) AppendEvent(out, r);
    out += fmt::format("{} {} {}\n", kEnd, frames, events.size());
    Fnv1a hash;
    // Taken with the end line already in place, so the checksum covers the counts too, but not its
    // own line.
    hash.Add(out);
    // Padded with zeros to 16 digits, the only length ReadHash accepts.
    out += fmt::format("{} {:016x}\n", kChecksum, hash.value());
    return out;
}

ReplayFile ReplayFile::Parse(std::string_view text, std::string_view expectedVersion, bool allowUnfinished) {
    if (text.size() > kMaxBytes) throw Error(fmt::format("larger than {} MiB", kMaxBytes >> 20));
    // Ahead of the checksum, so a foreign file is called that and not a damaged replay.
    ReadMagic(text);
    const std::optional<std::string_view> sealedBody = SealedBody(text);
    // With a seal the checksum line is left out, so the end line has to be the last one seen.
    // Without one the whole text is read.
    Lines lines(sealedBody ? *sealedBody : text);
    (void)lines.Next();
    ReplayFile f;
    {
        Words w(lines, lines.Next());
        w.Keyword("game");
        f.gameVersion = w.Text("the game version", kMaxVersionBytes);
        w.End();
        // The versions must be equal to the byte. This stands outside the try below, so it also
        // applies to unfinished recordings.
        if (f.gameVersion != expectedVersion)
            throw Error(fmt::format("recorded by crosswire '{}'; this is crosswire '{}'", Printable(f.gameVersion),
                                    Printable(expectedVersion)));
    }
    f.seed = NumberLine<std::uint64_t>(lines, "seed", "the seed", 0, std::numeric_limits<std::uint64_t>::max());
    f.fixedDt = NumberLine<float>(lines, "fixed-dt", "the fixed frame time", 0.0001f, 1.0f);
    {
        Words w(lines, lines.Next());
        w.Keyword("screen");
        f.screenWidth = w.Number<int>("the screen width", 1, kMaxScreen);
        f.screenHeight = w.Number<int>("the screen height", 1, kMaxScreen);
        w.End();
    }
    f.windowed = FlagLine(lines, "windowed");
    f.ads = FlagLine(lines, "ads");
    const std::size_t preferences = NumberLine<std::size_t>(lines, "preferences", "the number of preferences", 0, kMaxPreferences);
    // The count is bounded before it drives this loop, and running out of lines is an error.
    for (std::size_t i = 0; i < preferences; ++i) ReadPreference(lines, lines.Next(), f.preferences);

    // The events, with the marks a growing recording wrote between them ("through F H": every
    // event of a frame before F is above, H the checksum of the text before the mark), up to the
    // seal ("end F E"). Unsealed, reading stops at the first line that is not whole, and what
    // stands is what came before the last mark.
    Fnv1a hash;
    // The bytes already in the running hash. A mark adds only what came since the last one: with
    // marks at bytes 500 and 900, the second adds 500 to 899, the first mark's own line included.
    std::size_t hashed = 0;
    // `after` is the frame of the latest event, `whole` that of the last mark that passed its
    // check, and eventsAtMark the number of events read by then.
    std::uint64_t after = 0;
    std::uint64_t whole = 0;
    std::size_t eventsAtMark = 0;
    bool ended = false;
    // Only the events are covered: an error in the header is final, sealed or not.
    try {
        while (!lines.done()) {
            // Taken before Next moves on, because a mark's checksum stops just short of the mark's
            // own line.
            const std::size_t lineAt = lines.at();
            const std::string_view line = lines.Next();
            // A cheap first test; the exact word is compared below. A line like "endless" falls
            // through to ReadEvent, which refuses it for lacking a frame number.
            if (line.starts_with(kThrough) || line.starts_with(kEnd)) {
                Words w(lines, line);
                const std::string_view keyword = w.Next("the keyword");
                if (keyword == kThrough) {
                    // Starting at `whole`, so marks cannot go backwards.
                    const auto frame = w.Number<std::uint64_t>("a mark's frame", whole, kMaxFrames);
                    std::uint64_t stored = 0;
                    if (!ReadHash(w.Next("a mark's checksum"), stored)) lines.Fail("a mark's checksum must be 16 hex digits");
                    w.End();
                    hash.Add(lines.text().substr(hashed, lineAt - hashed));
                    hashed = lineAt;
                    if (hash.value() != stored) lines.Fail("the checksum of a mark does not match: the file was changed or damaged");
                    // Set only after the checksum has matched, so a broken mark leaves the
                    // previous one in force.
                    whole = frame;
                    eventsAtMark = f.events.size();
                    continue;
                }
                if (keyword == kEnd) {
                    // The run cannot be shorter than its last mark or its last event.
                    f.frames = w.Number<std::uint64_t>("the number of frames", std::max(whole, after), kMaxFrames);
                    const auto count = w.Number<std::size_t>("the number of events", 0, kMaxEvents);
                    w.End();
                    if (count != f.events.size())
                        lines.Fail(fmt::format("{} events counted, {} in the file", count, f.events.size()));
                    // The extra line is read first so the message carries its number.
                    if (!lines.done()) {
                        (void)lines.Next();
                        lines.Fail("more lines after the end");
                    }
                    ended = true;
                    break;
                }
            }
            // Checked before the event is added, so the list never grows past the limit.
            if (f.events.size() >= kMaxEvents) lines.Fail(fmt::format("more than {} events", kMaxEvents));
            f.events.push_back(ReadEvent(lines, line, after, kMaxFrames));
            after = f.events.back().frame;
        }
    } catch (const Error&) {
        // A sealed file must be right to its end; an unfinished one is whole up to its last mark.
        if (sealedBody) throw;
    }
    // The loop also ends when the lines simply run out, which a valid checksum alone does not rule
    // out.
    if (sealedBody && !ended) lines.Fail("the file has no end line before its checksum");
    if (!sealedBody) {
        // No mark with a frame above 0 was reached, so there is nothing that can be played.
        if (whole == 0) throw Error("the file ends before its first whole frame (truncated or unfinished)");
        if (!allowUnfinished)
            throw Error(fmt::format("unfinished: the recording was never sealed (its run did not end); its first {} frames are "
                                    "whole and play with --unfinished",
                                    whole));
        // The events that arrived before the last whole frame, written before its mark.
        f.events.resize(eventsAtMark);
        // A mark at 120 vouches for frames 0 to 119. An event of frame 120 may stand before it,
        // but that frame is not complete, so the event goes.
        std::erase_if(f.events, [&](const InputRecord& r) { return r.frame >= whole; });
        // Replaces any count an end line may have set, since without the checksum that line does
        // not count as a seal.
        f.frames = whole;
        f.sealed = false;
    }
    return f;
}

void ReplayFile::Write(const std::filesystem::path& file) const {
    // The call hands back the reason for a failure as text, empty on success.
    if (const std::string failure = WriteFileWhole(file, Text()); !failure.empty())
        throw Error(fmt::format("cannot write the replay file {}: {}", file.string(), failure));
}

ReplayFile ReplayFile::Read(const std::filesystem::path& file, std::string_view gameVersion, bool allowUnfinished) {
    const std::string name = file.string();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) throw Error(fmt::format("replay file {}: not a readable file", name));
    const auto size = std::filesystem::file_size(file, ec);
    if (ec) throw Error(fmt::format("replay file {}: {}", name, ec.message()));
    // Checked before the string of that size is allocated.
    if (size > kMaxBytes) throw Error(fmt::format("replay file {}: larger than {} MiB", name, kMaxBytes >> 20));
    // Binary, so no line ending is translated and the bytes match both the file size and the
    // checksum.
    std::ifstream in(file, std::ios::binary);
    std::string text(static_cast<std::size_t>(size), '\0');
    // The first line says whether this is a replay at all: anything else is refused before the
    // rest of it is read.
    const std::size_t head = std::min(text.size(), kMaxLineBytes + 1);
    in.read(text.data(), static_cast<std::streamsize>(head));
    if (!in || in.gcount() != static_cast<std::streamsize>(head)) throw Error(fmt::format("replay file {}: cannot be read", name));
    try {
        ReadMagic(std::string_view(text).substr(0, head));
    } catch (const Error& e) {
        throw Error(fmt::format("replay file {}: {}", name, e.what()));
    }
    in.read(text.data() + head, static_cast<std::streamsize>(text.size() - head));
    // A file that shrank since its size was taken ends up here. When the first read already took
    // everything, this one asks for 0 bytes and passes.
    if (!in || in.gcount() != static_cast<std::streamsize>(text.size() - head))
        throw Error(fmt::format("replay file {}: cannot be read", name));
    try {
        return Parse(text, gameVersion, allowUnfinished);
    } catch (const Error& e) {
        // Parse knows no file, so the name is put in front of its message here.
        throw Error(fmt::format("replay file {}: {}", name, e.what()));
    }
}

}  // namespace engine
