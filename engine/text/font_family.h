#pragma once

#include "engine/text/font.h"
#include "engine/text/font_locator.h"
#include "engine/text/glyph_atlas.h"

#include <memory>

namespace engine {

// The regular and bold faces the game writes with, packed into one atlas so a label of mixed
// styles is one texture. Italic has no face of its own: layout shears the regular or bold
// glyphs instead.
class FontFamily {
public:
    // Loads both files; throws engine::Error when one is missing or broken.
    // [Limit: pixelSize > 0] size glyphs are rasterised at; text at other sizes scales them.
    explicit FontFamily(const FontPaths& paths, float pixelSize = 48.0f, int atlasWidth = 1024,
                        int atlasHeight = 1024);

    // The game's faces from this machine, with ASCII, Cyrillic and Turkish rasterised up front.
    [[nodiscard]] static FontFamily LoadGameFonts(float pixelSize = 48.0f);

    [[nodiscard]] Font& regular() { return *_regular; }
    [[nodiscard]] Font& bold() { return *_bold; }
    [[nodiscard]] Font& Face(bool bold) { return bold ? *_bold : *_regular; }
    [[nodiscard]] GlyphAtlas& atlas() { return *_atlas; }
    [[nodiscard]] const GlyphAtlas& atlas() const { return *_atlas; }

    void PrewarmGameScripts();

private:
    std::unique_ptr<GlyphAtlas> _atlas;
    std::unique_ptr<Font> _regular;
    std::unique_ptr<Font> _bold;
};

}  // namespace engine
