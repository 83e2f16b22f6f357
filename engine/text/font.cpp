/*
 * Turns code points into glyph bitmaps in a shared atlas, using stb_truetype. The constructor
 * parses the face and fixes one scale from font units to pixels, which every later metric and
 * bitmap uses. GetGlyph is the way in: it looks in the caches, and on a miss has Rasterise measure
 * the glyph, reserve atlas space and write the pixels. The prewarm methods are the same call made
 * early.
 */
#include "engine/text/font.h"

#include "engine/core/error.h"
#include "engine/core/log.h"

#include <stb/stb_truetype.h>

#include <cmath>
#include <fstream>
#include <iterator>

namespace engine {

namespace {

std::vector<std::uint8_t> ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw Error(fmt::format("cannot open font {}; install the Debian package fonts-dejavu-core",
                                path));
    }
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(file),
                                     std::istreambuf_iterator<char>());
}

constexpr std::u32string_view kTurkishLetters = U"ğĞüÜşŞİıöÖçÇ";

}  // namespace

Font::Font(const std::string& path, GlyphAtlas& atlas, float pixelSize)
    : Font(ReadFile(path), path, atlas, pixelSize) {}

// stbtt_fontinfo keeps a pointer into the font data, so _fileBytes must stay unchanged for as long
// as _info is used.
Font::Font(std::vector<std::uint8_t> fileBytes, std::string name, GlyphAtlas& atlas,
           float pixelSize)
    : _name(std::move(name)),
      _fileBytes(std::move(fileBytes)),
      _info(std::make_unique<stbtt_fontinfo>()),
      _atlas(&atlas),
      _pixelSize(pixelSize) {
    // Empty input becomes -1 so that stb never reads from a null pointer; index 0 picks the first
    // face of a collection.
    const int offset = _fileBytes.empty() ? -1 : stbtt_GetFontOffsetForIndex(_fileBytes.data(), 0);
    if (offset < 0 || stbtt_InitFont(_info.get(), _fileBytes.data(), offset) == 0) {
        throw Error(fmt::format("{} is not a TrueType font", _name));
    }
    // Sized by the em square, not by ascent+descent, so pixelSize means what a designer expects.
    _scale = stbtt_ScaleForMappingEmToPixels(_info.get(), _pixelSize);
    int ascent = 0;
    int descent = 0;
    int lineGap = 0;
    stbtt_GetFontVMetrics(_info.get(), &ascent, &descent, &lineGap);
    // With pixelSize 48 and 2048 units to the em, an ascent of 1920 becomes 45 pixels. Descent is
    // negative in the font, so -480 is negated to 11.25.
    _ascent = ascent * _scale;
    _descent = -descent * _scale;
    _lineGap = lineGap * _scale;
}

// Defined here because the header only forward-declares stbtt_fontinfo, and unique_ptr needs the
// full type to delete it.
Font::~Font() = default;

// Tries the direct table first, then the map, and rasterises only when both miss.
const Glyph& Font::GetGlyph(char32_t codepoint) {
    if (codepoint < _common.size() && _common[codepoint] != nullptr) return *_common[codepoint];
    if (const auto found = _glyphs.find(codepoint); found != _glyphs.end()) return found->second;

    const int index = stbtt_FindGlyphIndex(_info.get(), static_cast<int>(codepoint));
    Glyph glyph;
    if (index == 0) {
        // Every unknown code point shares one bitmap of the "not defined" box.
        if (!_hasNotDefined) {
            _notDefined = Rasterise(0, 0);
            _hasNotDefined = true;
        }
        // The copy keeps index 0, so Kerning returns 0 for it; only the code point and the missing
        // flag differ from the shared box.
        glyph = _notDefined;
        glyph.codepoint = codepoint;
        glyph.missing = true;
    } else {
        glyph = Rasterise(codepoint, index);
    }
    const Glyph& stored = _glyphs.emplace(codepoint, glyph).first->second;
    // The pointer must be to the stored map element, not to the local glyph, which dies on return.
    if (codepoint < _common.size()) _common[codepoint] = &stored;
    return stored;
}

bool Font::HasGlyph(char32_t codepoint) const {
    return stbtt_FindGlyphIndex(_info.get(), static_cast<int>(codepoint)) != 0;
}

float Font::Kerning(const Glyph& left, const Glyph& right) const {
    if (left.index == 0 || right.index == 0) return 0.0f;
    return stbtt_GetGlyphKernAdvance(_info.get(), left.index, right.index) * _scale;
}

void Font::Prewarm(std::u32string_view codepoints) {
    for (const char32_t codepoint : codepoints) (void)GetGlyph(codepoint);
}

void Font::PrewarmGameScripts() {
    // The end is exclusive: 0x20 to 0x7E, 95 characters, leaving out the DEL control code.
    for (char32_t c = 0x20; c < 0x7F; ++c) (void)GetGlyph(c);
    // Only what the face draws: the block has historic letters DejaVu leaves out.
    for (char32_t c = 0x400; c < 0x500; ++c) {
        if (HasGlyph(c)) (void)GetGlyph(c);
    }
    Prewarm(kTurkishLetters);
}

Glyph Font::Rasterise(char32_t codepoint, int index) {
    Glyph glyph;
    glyph.codepoint = codepoint;
    glyph.index = index;
    int advance = 0;
    int bearing = 0;
    stbtt_GetGlyphHMetrics(_info.get(), index, &advance, &bearing);
    glyph.advance = advance * _scale;

    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;
    stbtt_GetGlyphBitmapBox(_info.get(), index, _scale, _scale, &x0, &y0, &x1, &y1);
    glyph.left = x0;
    glyph.top = y0;
    // A box from (2, -14) to (12, 0) gives left 2, top -14, width 10 and height 14.
    const int width = x1 - x0;
    const int height = y1 - y0;
    // Blank glyphs leave with an empty rect but with their advance set, so a space still moves the
    // pen.
    if (width <= 0 || height <= 0 || stbtt_IsGlyphEmpty(_info.get(), index)) return glyph;

    glyph.rect = _atlas->Allocate(width, height);
    // With no room given by the atlas the glyph keeps its metrics and an empty rect, and GetGlyph
    // caches it like that.
    if (glyph.rect.width == 0) return glyph;
    // Reuses the buffer's capacity between glyphs. Rows are packed, so width is also the stride
    // below.
    _scratch.assign(static_cast<std::size_t>(width) * height, 0);
    stbtt_MakeGlyphBitmap(_info.get(), _scratch.data(), width, height, width, _scale, _scale,
                          index);
    _atlas->Write(glyph.rect, _scratch.data(), width);
    return glyph;
}

}  // namespace engine
