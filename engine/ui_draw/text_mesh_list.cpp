/*
 * Lays out the active text meshes and turns their glyphs into world-space batches. Build runs Emit
 * until the atlas stops changing, and EmitMesh takes each mesh's quads from CacheFor, which calls
 * Rebuild only when something they depend on differs. The object's pose is read afresh for each
 * batch and is not part of that comparison, so moving or turning a text costs no new layout.
 */
#include "engine/ui_draw/text_mesh_list.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/text/font_family.h"
#include "engine/ui_draw/atlas_passes.h"

#include <algorithm>

namespace engine {

namespace {

// The slot fills the high half and the generation the low half, so slot 1, generation 2 gives
// 4294967298. A new object in a reused slot has another generation and can't pick up the old one's
// entry.
std::uint64_t Key(const Object& o) {
    const ObjectId id = o.id();
    return (static_cast<std::uint64_t>(id.slot) << 32) | id.generation;
}

// Text rasterised below a pixel says nothing; the layout needs a positive size anyway.
float UsableFontSize(const TextMesh& mesh) { return std::max(mesh.fontSize, 1.0f); }

}  // namespace

TextMeshList::TextMeshList(FontFamily& fonts) : _fonts(fonts) {}

void TextMeshList::Build() {
    // Raised once per Build, not per pass, so entries used in any pass carry the number DropUnused
    // looks for.
    ++_build;
    // Emit resets the stats on each pass, so layouts must be replaced by the sum: two passes of 5
    // layouts report 10, not 5.
    _stats.layouts = ui_draw_detail::RunUntilAtlasSettles(_fonts.atlas(), [this] {
        Emit();
        return _stats.layouts;
    });
    ui_draw_detail::DropUnused(_cache, _build);
}

void TextMeshList::Emit() {
    _batches.clear();
    _stats = {};
    const ActiveRegistry<TextMesh>& shown = TextMesh::active();
    for (std::size_t i = 0; i < shown.size(); ++i) EmitMesh(*shown[i]);
}

void TextMeshList::EmitMesh(const TextMesh& mesh) {
    // Returning before CacheFor leaves the entry unmarked, so an emptied mesh loses its cached
    // layout at the end of the build. The negated test also turns away NaN.
    if (mesh.text.empty() || !(mesh.characterSize > 0.0f)) return;
    const Cached& entry = CacheFor(mesh);
    if (entry.vertices.empty()) return;
    const Transform& t = *mesh.transform();
    const Vec3 p = t.position();
    const Quat q = t.rotation();
    const Vec3 s = t.lossyScale();
    TextMeshBatch batch;
    batch.mesh = &mesh;
    // The span points into the cache entry. Adding other entries to an unordered_map doesn't move
    // this one, so earlier batches stay good while later meshes are cached.
    batch.vertices = entry.vertices;
    batch.model = Mat4::Pose(p.x, p.y, p.z, q.x, q.y, q.z, q.w, s.x, s.y, s.z);
    batch.left = entry.left;
    batch.bottom = entry.bottom;
    batch.right = entry.right;
    batch.top = entry.top;
    _batches.push_back(batch);
    ++_stats.meshes;
    _stats.glyphs += static_cast<int>(entry.layout.quads.size());
    _stats.missingGlyphs += entry.layout.missingCount;
}

TextMeshList::Cached& TextMeshList::CacheFor(const TextMesh& mesh) {
    Cached& entry = _cache[Key(mesh)];
    entry.lastBuild = _build;
    // The atlas generation is compared too, because the kept vertices hold texture coordinates
    // that move when the atlas grows.
    const bool fresh = entry.laidOut && entry.layout.atlasGeneration == _fonts.atlas().generation() &&
                       entry.text == mesh.text && entry.characterSize == mesh.characterSize &&
                       entry.fontSize == mesh.fontSize && entry.color == mesh.color &&
                       entry.horizontal == mesh.horizontalAlignment && entry.vertical == mesh.verticalAlignment;
    if (!fresh) {
        Rebuild(mesh, entry);
        ++_stats.layouts;
    }
    return entry;
}

void TextMeshList::Rebuild(const TextMesh& mesh, Cached& entry) {
    entry.laidOut = true;
    entry.text = mesh.text;
    entry.characterSize = mesh.characterSize;
    entry.fontSize = mesh.fontSize;
    entry.color = mesh.color;
    entry.horizontal = mesh.horizontalAlignment;
    entry.vertical = mesh.verticalAlignment;

    TextStyle base;
    base.color = mesh.color;
    // The mesh's colour is only the starting style; the quads below take their colour from each
    // glyph.
    ParseRichText(mesh.text, entry.runs, base);
    LayoutParams params;
    params.fontSize = UsableFontSize(mesh);
    params.horizontal = mesh.horizontalAlignment;
    params.wordWrap = false;
    Layout(entry.runs, params, _fonts, entry.layout);

    // World units per layout pixel: one line of the regular face at the mesh's size is
    // characterSize tall, whatever size the glyphs were rasterised at.
    const Font& face = _fonts.regular();
    // With a line height of 60 at pixel size 50, font size 25 gives 30 layout pixels; a
    // characterSize of 3 then makes unit 0.1.
    const float lineHeight = face.lineHeight() * params.fontSize / face.pixelSize();
    const float unit = lineHeight > 0.0f ? mesh.characterSize / lineHeight : 0.0f;
    const TextLayout& layout = entry.layout;
    // The alignment point of the block, in layout pixels (origin top-left, y down).
    const float ax = mesh.horizontalAlignment == HorizontalAlignment::Left     ? 0.0f
                     : mesh.horizontalAlignment == HorizontalAlignment::Right ? layout.width
                                                                               : layout.width * 0.5f;
    const float ay = mesh.verticalAlignment == VerticalAlignment::Top      ? 0.0f
                     : mesh.verticalAlignment == VerticalAlignment::Bottom ? layout.height
                                                                           : layout.height * 0.5f;
    // Subtracting from ay turns y upwards: a block 40 high, aligned to the middle at unit 0.1,
    // runs from -2 to 2, and aligned to the top from -4 to 0.
    entry.left = -ax * unit;
    entry.right = (layout.width - ax) * unit;
    entry.top = ay * unit;
    entry.bottom = (ay - layout.height) * unit;

    entry.vertices.clear();
    for (const GlyphQuad& g : layout.quads) {
        // x needs the height as well, since a slanted glyph's top and bottom edges are shifted by
        // different amounts.
        const auto x = [&](float bx, float by) { return (g.ShearedX(bx, by) - ax) * unit; };
        const auto y = [&](float by) { return (ay - by) * unit; };
        const Color c{g.color.r, g.color.g, g.color.b, g.color.a};
        // Bottom-left, bottom-right, top-right, top-left; the top edge reads v0.
        entry.vertices.push_back({{x(g.x0, g.y1), y(g.y1), 0.0f}, {g.uv.u0, g.uv.v1}, c});
        entry.vertices.push_back({{x(g.x1, g.y1), y(g.y1), 0.0f}, {g.uv.u1, g.uv.v1}, c});
        entry.vertices.push_back({{x(g.x1, g.y0), y(g.y0), 0.0f}, {g.uv.u1, g.uv.v0}, c});
        entry.vertices.push_back({{x(g.x0, g.y0), y(g.y0), 0.0f}, {g.uv.u0, g.uv.v0}, c});
    }
}

}  // namespace engine
