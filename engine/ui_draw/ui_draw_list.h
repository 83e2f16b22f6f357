#pragma once

#include "engine/render/renderer.h"
#include "engine/text/glyph_atlas.h"
#include "engine/text/rich_text.h"
#include "engine/text/text_layout.h"

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class GameObject;

class Canvas;
class FontFamily;
class Graphic;
class Label;
class UIImage;
enum class ImageShape;

// What one build produced, for tests and the debug overlay.
struct UiDrawStats {
    int quads = 0;
    int batches = 0;        // texture runs: one draw call each
    int labels = 0;         // labels drawn
    int layouts = 0;        // labels laid out again this build (text, box or atlas changed)
    int glyphs = 0;         // glyph quads
    int missingGlyphs = 0;  // glyph quads drawn as the "not defined" box: 0 means no tofu
};

// A run of quads that share one texture.
struct UiBatch {
    bool atlas = true;        // the glyph atlas (text and every plain or rounded shape)
    TextureHandle texture;    // when not the atlas: a sprite
    std::uint32_t firstVertex = 0;
    std::uint32_t vertexCount = 0;
};

// Turns the shown user interface into 2D quads in screen pixels (y up), bottom first, without
// touching the GPU. Plain fills, circles and rounded corners sample a disc that lives in the
// glyph atlas beside the letters, so a screen of buttons and their captions is usually one
// texture and one draw call; only sprites break the run.
//
// Label layouts are kept per label and redone only when its runs, its box or the atlas
// generation change. Storage is reused, so a settled screen builds without allocating.
class UiDrawList {
public:
    // fonts must outlive the list. Reserves the shape disc in the fonts' atlas.
    explicit UiDrawList(FontFamily& fonts);

    // Resolves an image's sprite name to a texture; unset, or an invalid handle back, draws
    // the image as its plain shape in its colour. Sprites ignore the shape (no mask without a
    // shader of our own).
    std::function<TextureHandle(const std::string& sprite)> spriteSource;

    // Walks every root canvas (ForEachGraphicInDrawOrder) and fills vertices() and batches().
    void Build();

    // Four corners per quad, in order around it.
    [[nodiscard]] const std::vector<Vertex2D>& vertices() const { return _vertices; }
    [[nodiscard]] const std::vector<UiBatch>& batches() const { return _batches; }
    [[nodiscard]] const UiDrawStats& stats() const { return _stats; }
    [[nodiscard]] FontFamily& fonts() const { return _fonts; }

    // Texels across the shape disc.
    static constexpr int kDiscSize = 128;
    // Sliders without fill or handle parts of their own are drawn with these.
    static constexpr TextColor kSliderFill{0.26f, 0.62f, 1.0f, 1.0f};
    static constexpr TextColor kFocusColour{1.0f, 0.84f, 0.1f, 1.0f};
    static constexpr TextColor kSliderHandle{1.0f, 1.0f, 1.0f, 1.0f};

private:
    struct CachedLayout {
        std::vector<TextRun> runs;
        LayoutParams params;
        TextLayout layout;
        std::uint64_t lastBuild = 0;
        bool laidOut = false;
    };

    void Emit();
    void EmitGraphic(Graphic& g);
    void EmitImage(const UIImage& image);
    // The controller's focus: a bright frame around the focused control.
    void EmitFocus(const GameObject& focus);
    void EmitSliderState(const Graphic& g);
    void EmitLabel(const Label& label);
    // Lays the text out again, smaller, until it fits the label's box or reaches its floor.
    void ShrinkToFit(const Label& label, const std::vector<TextRun>& runs, const LayoutParams& params,
                     TextLayout& layout);
    void EmitShape(float x, float y, float w, float h, ImageShape shape, float radius, const TextColor& c);
    // One quad; corners from the bottom-left going anticlockwise, uvs in the same order.
    void Quad(const Float2 (&corners)[4], const Float2 (&uvs)[4], const TextColor& c, bool atlas,
              TextureHandle texture);
    void AtlasQuad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
                   const TextColor& c);
    const TextLayout& LayoutFor(const Label& label);

    FontFamily& _fonts;
    AtlasRect _disc;
    UvRect _discUv;
    std::vector<Vertex2D> _vertices;
    std::vector<UiBatch> _batches;
    std::vector<Canvas*> _canvasScratch;
    std::unordered_map<std::uint64_t, CachedLayout> _layouts;
    std::uint64_t _build = 0;
    UiDrawStats _stats;
};

}  // namespace engine
