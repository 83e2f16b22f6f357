/*
 * Builds the regular and bold faces over one shared atlas and can rasterise the game's scripts
 * into it ahead of use.
 */
#include "engine/text/font_family.h"

namespace engine {

// The atlas must be built first, since both fonts keep its address; being on the heap, it stays
// put when the family is moved.
FontFamily::FontFamily(const FontPaths& paths, float pixelSize, int atlasWidth, int atlasHeight)
    : _atlas(std::make_unique<GlyphAtlas>(atlasWidth, atlasHeight)),
      _regular(std::make_unique<Font>(paths.regular, *_atlas, pixelSize)),
      _bold(std::make_unique<Font>(paths.bold, *_atlas, pixelSize)) {}

FontFamily FontFamily::LoadGameFonts(float pixelSize) {
    FontFamily family(LocateGameFonts(), pixelSize);
    family.PrewarmGameScripts();
    return family;
}

void FontFamily::PrewarmGameScripts() {
    _regular->PrewarmGameScripts();
    _bold->PrewarmGameScripts();
}

}  // namespace engine
