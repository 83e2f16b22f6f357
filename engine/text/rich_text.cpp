/*
 * Converts markup into styled runs in three passes over one list of tags. CollectTags records the
 * well-formed tags with their byte offsets, MatchTags marks those that have a partner, and
 * ParseRichText walks the list with a stack of styles, copying the text between tags through
 * RunWriter. The order matters: the walk pushes and pops only for matched tags, and relies on
 * their proper nesting to keep the stack from running empty. Anything not recorded or not matched
 * comes out as ordinary text.
 */
#include "engine/text/rich_text.h"

#include "engine/core/float_chars.h"

#include <array>
#include <charconv>
#include <cstdint>

namespace engine {

namespace {

enum class TagKind { Bold, Italic, Color, Size };

// One recognised tag. The color and size fields carry a value only on an opening tag of that kind.
struct Tag {
    std::size_t begin = 0;  // byte offset of '<'
    std::size_t end = 0;    // one past '>'
    TagKind kind = TagKind::Bold;
    bool closing = false;
    // Set by MatchTags on both partners; while false, the tag is written out as literal text.
    bool matched = false;
    TextColor color;
    float size = 0.0f;
};

// The rgb value is packed as 0xRRGGBB with no alpha; ParseTextColor makes named colours opaque.
struct NamedColor {
    std::string_view name;
    std::uint32_t rgb;
};

constexpr std::array<NamedColor, 13> kNamedColors{{
    {"black", 0x000000},
    {"white", 0xFFFFFF},
    {"red", 0xFF0000},
    {"green", 0x00FF00},
    {"blue", 0x0000FF},
    {"yellow", 0xFFFF00},
    {"orange", 0xFFA500},
    {"cyan", 0x00FFFF},
    {"magenta", 0xFF00FF},
    {"grey", 0x808080},
    {"gray", 0x808080},
    {"purple", 0x800080},
    {"brown", 0xA52A2A},
}};

// Folds ASCII letters only, whatever the locale, so bytes of multi-byte UTF-8 characters pass
// unchanged.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i])) return false;
    }
    return true;
}

// Removes one pair of equal quotes. The length check keeps a lone quote character from counting as
// both its own opening and closing quote.
std::string_view StripQuotes(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

bool ParseSize(std::string_view text, float& outSize) {
    float value = 0.0f;
    const auto [end, error] = engine::FromChars(text.data(), text.data() + text.size(), value);
    // The whole text must be consumed, so "40" is accepted and "40px" is not. Writing the range
    // test as !(value > 0) also rejects NaN, which would slip past value <= 0.
    if (error != std::errc() || end != text.data() + text.size() || !(value > 0.0f) ||
        value > 1000.0f) {
        return false;
    }
    outSize = value;
    return true;
}

// Reads the inside of <...>; false when it is not one of our tags.
bool ParseTag(std::string_view body, Tag& outTag) {
    outTag.closing = !body.empty() && body.front() == '/';
    if (outTag.closing) body.remove_prefix(1);
    const std::size_t equals = body.find('=');
    const std::string_view name = body.substr(0, equals);
    const bool hasValue = equals != std::string_view::npos;
    const std::string_view value =
        hasValue ? StripQuotes(body.substr(equals + 1)) : std::string_view{};
    // A closing tag takes no value, so "</color=red>" stays text.
    if (outTag.closing && hasValue) return false;

    if (EqualsIgnoringCase(name, "b")) {
        outTag.kind = TagKind::Bold;
        return !hasValue;
    }
    if (EqualsIgnoringCase(name, "i")) {
        outTag.kind = TagKind::Italic;
        return !hasValue;
    }
    if (EqualsIgnoringCase(name, "color")) {
        outTag.kind = TagKind::Color;
        return outTag.closing || ParseTextColor(value, outTag.color);
    }
    if (EqualsIgnoringCase(name, "size")) {
        outTag.kind = TagKind::Size;
        return outTag.closing || ParseSize(value, outTag.size);
    }
    return false;
}

// Tags come out in text order and never overlap, which lets ParseRichText copy the stretches
// between them. A bracketed piece that ParseTag refuses is not recorded and so remains part of
// such a stretch.
void CollectTags(std::string_view markup, std::vector<Tag>& outTags) {
    std::size_t at = 0;
    while ((at = markup.find('<', at)) != std::string_view::npos) {
        const std::size_t close = markup.find_first_of("<>", at + 1);
        // With neither bracket left after this '<', no later tag can exist either.
        if (close == std::string_view::npos) break;
        if (markup[close] == '<') {
            at = close;  // "a < b <i>": the first '<' is only text
            continue;
        }
        Tag tag;
        tag.begin = at;
        tag.end = close + 1;
        if (ParseTag(markup.substr(at + 1, close - at - 1), tag)) outTags.push_back(tag);
        at = close + 1;
    }
}

// Pairs each closing tag with the nearest open tag of its kind. Open tags skipped over on the
// way stay unmatched, so the matched pairs always nest properly.
void MatchTags(std::vector<Tag>& ioTags) {
    // Indices of opening tags still waiting for a partner, innermost last. For "<b><i></b></i>",
    // "</b>" skips "<i>" to reach "<b>" and empties the list, so "</i>" finds nothing and both
    // italic tags stay literal.
    std::vector<std::size_t> open;
    for (std::size_t i = 0; i < ioTags.size(); ++i) {
        if (!ioTags[i].closing) {
            open.push_back(i);
            continue;
        }
        for (std::size_t depth = open.size(); depth-- > 0;) {
            if (ioTags[open[depth]].kind == ioTags[i].kind) {
                ioTags[open[depth]].matched = true;
                ioTags[i].matched = true;
                // Drops the matched tag together with those opened after it, so none of them can
                // pair across this closing tag later.
                open.resize(depth);
                break;
            }
        }
    }
}

// Writes over the runs already in the vector, reusing their string storage, and counts the ones in
// use. Leftover runs from an earlier parse are trimmed only by the destructor, so the vector is
// not final until the writer is gone.
class RunWriter {
public:
    explicit RunWriter(std::vector<TextRun>& runs) : _runs(runs) {}
    ~RunWriter() { _runs.resize(_used); }

    void Append(std::string_view text, const TextStyle& style) {
        if (text.empty()) return;
        // Merging here rejoins text split by a literal tag or by a pair that changed nothing, such
        // as "<b></b>" between two words.
        if (_used > 0 && _runs[_used - 1].style == style) {
            _runs[_used - 1].text.append(text);
            return;
        }
        if (_used == _runs.size()) _runs.emplace_back();
        TextRun& run = _runs[_used++];
        run.text.assign(text);
        run.style = style;
    }

private:
    std::vector<TextRun>& _runs;
    std::size_t _used = 0;
};

}  // namespace

bool ParseTextColor(std::string_view text, TextColor& outColor) {
    if (!text.empty() && text.front() == '#') {
        const std::string_view digits = text.substr(1);
        if (digits.size() != 6 && digits.size() != 8) return false;
        std::uint32_t value = 0;
        const auto [end, error] =
            engine::FromChars(digits.data(), digits.data() + digits.size(), value, 16);
        if (error != std::errc() || end != digits.data() + digits.size()) return false;
        // Six digits gain an opaque alpha byte so both forms unpack alike: "#FF8000" becomes
        // 0xFF8000FF, giving red 1, green 128/255, blue 0 and alpha 1.
        if (digits.size() == 6) value = (value << 8) | 0xFF;
        outColor = TextColor{((value >> 24) & 0xFF) / 255.0f, ((value >> 16) & 0xFF) / 255.0f,
                             ((value >> 8) & 0xFF) / 255.0f, (value & 0xFF) / 255.0f};
        return true;
    }
    for (const NamedColor& named : kNamedColors) {
        if (EqualsIgnoringCase(text, named.name)) {
            outColor = TextColor{((named.rgb >> 16) & 0xFF) / 255.0f,
                                 ((named.rgb >> 8) & 0xFF) / 255.0f, (named.rgb & 0xFF) / 255.0f,
                                 1.0f};
            return true;
        }
    }
    return false;
}

// The markup must not view text held in outRuns, since those strings are overwritten while it is
// still being read.
void ParseRichText(std::string_view markup, std::vector<TextRun>& outRuns,
                   const TextStyle& baseStyle) {
    std::vector<Tag> tags;
    CollectTags(markup, tags);
    MatchTags(tags);

    // The bottom entry is baseStyle and is never popped, because each matched closing tag removes
    // exactly what its opening partner pushed.
    std::vector<TextStyle> styles{baseStyle};
    RunWriter writer(outRuns);
    std::size_t at = 0;
    for (const Tag& tag : tags) {
        writer.Append(markup.substr(at, tag.begin - at), styles.back());
        at = tag.end;
        if (!tag.matched) {
            writer.Append(markup.substr(tag.begin, tag.end - tag.begin), styles.back());
            continue;
        }
        if (tag.closing) {
            styles.pop_back();
            continue;
        }
        // Starting from a copy of the enclosing style lets nested tags add up: "<b><size=40>"
        // gives bold text at size 40.
        TextStyle style = styles.back();
        switch (tag.kind) {
            case TagKind::Bold: style.bold = true; break;
            case TagKind::Italic: style.italic = true; break;
            case TagKind::Color: style.color = tag.color; break;
            case TagKind::Size: style.size = tag.size; break;
        }
        styles.push_back(style);
    }
    // Writes the text after the last tag, or the whole markup when there were no tags; Append
    // ignores it if empty.
    writer.Append(markup.substr(at), styles.back());
}

std::vector<TextRun> ParseRichText(std::string_view markup, const TextStyle& baseStyle) {
    std::vector<TextRun> runs;
    ParseRichText(markup, runs, baseStyle);
    return runs;
}

}  // namespace engine
