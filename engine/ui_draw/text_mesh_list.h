#pragma once

#include "engine/render/renderer.h"
#include "engine/text/rich_text.h"
#include "engine/text/text_layout.h"
#include "engine/ui/text_mesh.h"

#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class FontFamily;

// What one build produced, for tests and the debug overlay.
struct TextMeshStats {
    int meshes = 0;         // text meshes with something to draw
    int layouts = 0;        // laid out again this build (text, size, colour, alignment or atlas changed)
    int glyphs = 0;         // glyph quads
    int missingGlyphs = 0;  // glyph quads drawn as the "not defined" box: 0 means no tofu
};

// One text mesh's glyph quads, ready for Renderer::SubmitWorldQuads.
struct TextMeshBatch {
    const TextMesh* mesh = nullptr;
    // Four corners per glyph, in the object's space before its scale: x right, y up, z = 0,
    // the alignment point at the origin. Valid until the next Build.
    std::span<const WorldVertex> vertices;
    // The object's position, rotation and scale.
    Mat4 model;
    // The text block in that same space (left, bottom, right, top).
    float left = 0, bottom = 0, right = 0, top = 0;
};

// Turns every active, enabled TextMesh into quads in its object's space, without touching the
// GPU. One line of text at the mesh's fontSize is characterSize units tall. Each mesh's layout
// and quads are kept and redone only when its text, sizes, colour, alignment or the atlas
// generation change; a settled scene builds without allocating.
class TextMeshList {
public:
    // fonts must outlive the list.
    explicit TextMeshList(FontFamily& fonts);

    // Walks the current engine's objects (none: an empty list) and fills batches().
    void Build();

    [[nodiscard]] const std::vector<TextMeshBatch>& batches() const { return _batches; }
    [[nodiscard]] const TextMeshStats& stats() const { return _stats; }
    [[nodiscard]] FontFamily& fonts() const { return _fonts; }

private:
    struct Cached {
        std::string text;
        float characterSize = 0;
        float fontSize = 0;
        UIColor color;
        HorizontalAlignment horizontal = HorizontalAlignment::Center;
        VerticalAlignment vertical = VerticalAlignment::Middle;
        std::vector<TextRun> runs;
        TextLayout layout;
        std::vector<WorldVertex> vertices;
        float left = 0, bottom = 0, right = 0, top = 0;
        std::uint64_t lastBuild = 0;
        bool laidOut = false;
    };

    void Emit();
    void EmitMesh(const TextMesh& mesh);
    Cached& CacheFor(const TextMesh& mesh);
    void Rebuild(const TextMesh& mesh, Cached& entry);

    FontFamily& _fonts;
    std::vector<TextMeshBatch> _batches;
    std::unordered_map<std::uint64_t, Cached> _cache;
    std::uint64_t _build = 0;
    TextMeshStats _stats;
};

}  // namespace engine
