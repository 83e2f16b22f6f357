#pragma once

#include "engine/text/glyph_atlas.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct stbtt_fontinfo;

namespace engine {

// One rasterised glyph at its font's pixel size. Offsets are in pixels from the pen position
// on the baseline, y downwards (so `top` is negative for a glyph rising above the baseline).
struct Glyph {
    char32_t codepoint = 0;
    int index = 0;         // glyph index in the font file
    bool missing = false;  // the font lacks codepoint; the bitmap is its "not defined" box
    float advance = 0.0f;  // pen movement to the next glyph, before kerning
    int left = 0;          // bitmap's left edge from the pen
    int top = 0;           // bitmap's top edge from the baseline, y down
    AtlasRect rect;        // bitmap in the atlas; empty for blank glyphs such as the space
};

// A TrueType face rasterised at one pixel size into a shared atlas, glyph by glyph on first use.
// Text drawn at other sizes scales these bitmaps. Not copyable: glyph references stay valid for
// the font's lifetime.
class Font {
public:
    // Reads the file; throws engine::Error when it is missing or not a TrueType font.
    Font(const std::string& path, GlyphAtlas& atlas, float pixelSize = 48.0f);
    // Takes the bytes of a font file; name is used in messages only.
    Font(std::vector<std::uint8_t> fileBytes, std::string name, GlyphAtlas& atlas,
         float pixelSize = 48.0f);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // The glyph for codepoint, rasterised into the atlas the first time it is asked for.
    const Glyph& GetGlyph(char32_t codepoint);
    // Whether the font file has a glyph for codepoint (rasterises nothing).
    [[nodiscard]] bool HasGlyph(char32_t codepoint) const;
    // Extra pen movement between two glyphs of this font, in pixels at pixelSize().
    [[nodiscard]] float Kerning(const Glyph& left, const Glyph& right) const;

    // Rasterises every code point of text now, so the first frame showing it does no work.
    void Prewarm(std::u32string_view codepoints);
    // Printable ASCII, Cyrillic (U+0400-U+04FF) and the Turkish letters.
    void PrewarmGameScripts();

    [[nodiscard]] const std::string& name() const { return _name; }
    [[nodiscard]] float pixelSize() const { return _pixelSize; }
    // Distance from the baseline up to the top of the tallest glyphs, in pixels.
    [[nodiscard]] float ascent() const { return _ascent; }
    // Distance from the baseline down to the lowest descenders, in pixels (positive).
    [[nodiscard]] float descent() const { return _descent; }
    // Baseline-to-baseline distance the font designer intends, in pixels.
    [[nodiscard]] float lineHeight() const { return _ascent + _descent + _lineGap; }
    [[nodiscard]] GlyphAtlas& atlas() const { return *_atlas; }
    [[nodiscard]] std::size_t glyphCount() const { return _glyphs.size(); }

private:
    Glyph Rasterise(char32_t codepoint, int index);

    std::string _name;
    std::vector<std::uint8_t> _fileBytes;
    std::unique_ptr<stbtt_fontinfo> _info;
    GlyphAtlas* _atlas;
    float _pixelSize;
    float _scale = 0.0f;
    float _ascent = 0.0f;
    float _descent = 0.0f;
    float _lineGap = 0.0f;
    std::unordered_map<char32_t, Glyph> _glyphs;
    // Direct look-up for the scripts the game writes in; map nodes never move, so this is safe.
    std::array<const Glyph*, 0x500> _common{};
    std::vector<std::uint8_t> _scratch;
    bool _hasNotDefined = false;
    Glyph _notDefined;
};

}  // namespace engine
