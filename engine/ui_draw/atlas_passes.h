#pragma once

#include "engine/text/glyph_atlas.h"

#include <cstdint>
#include <iterator>

namespace engine::ui_draw_detail {

// Laying text out may rasterise glyphs and grow the atlas, which moves every texture coordinate
// taken before it in the same pass; then the pass runs again (the glyphs are in by then, so the
// second one settles). `pass` builds everything and returns how many layouts it made; the sum
// over the passes is returned.
template <typename Pass>
int RunUntilAtlasSettles(GlyphAtlas& atlas, Pass&& pass) {
    int layouts = 0;
    for (int attempt = 0; attempt < 3; ++attempt) {
        const std::uint32_t generation = atlas.generation();
        layouts += pass();
        if (atlas.generation() == generation) break;
    }
    return layouts;
}

// Drops the cached layouts of everything that was not drawn in this build (gone, hidden,
// emptied), so the cache never outgrows what is on screen.
template <typename Map>
void DropUnused(Map& cache, std::uint64_t build) {
    for (auto it = cache.begin(); it != cache.end();) it = it->second.lastBuild == build ? std::next(it) : cache.erase(it);
}

}  // namespace engine::ui_draw_detail
