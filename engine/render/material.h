#pragma once

#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "engine/render/types.h"

#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace engine {

// How a surface looks: a colour, an optional texture it tints, and how it is lit and blended.
// Renderers hold materials by shared pointer, so changing a material's colour changes every
// renderer that uses it, and giving a renderer another material takes effect that frame.
class Material {
public:
    Material() = default;
    explicit Material(Color color, MaterialMode mode = MaterialMode::Lit, std::string name = "Material")
        : name(std::move(name)), color(color), mode(mode) {}

    std::string name = "Material";
    Color color;
    std::shared_ptr<Texture> texture;  // none: plain colour
    MaterialMode mode = MaterialMode::Lit;
    // Metres one repeat of the texture covers when laid over the ground from above; 0 follows
    // the mesh's own texture coordinates.
    float tile = 0;
    // The ground's second cover and where it and the other layers lie: on a tiled texture, a
    // `cover` picture (dry grass, `coverTile` metres a repeat) and a `mask` picture laid over the
    // square of `maskArea` (x, z of its corner and its side, metres) whose red is bare dirt, green
    // wheel tracks and blue the cover, blended with the cover the rising ground and the earth
    // its steep faces show.
    std::shared_ptr<Texture> cover;
    std::shared_ptr<Texture> mask;
    float coverTile = 5;
    Float3 maskArea{0, 0, 1};

    // Reads a material file's text:
    //   {"color": [r, g, b, a] (0..1, a optional) or "#rrggbb[aa]",
    //    "mode": "lit" | "unlit" | "transparent" | "additive",
    //    "texture": "file.png" (relative to textureDir),
    //    "tile": metres (> 0: the texture laid over the ground, see `tile`),
    //    "cover": "file.png", "coverTile": metres, "mask": "file.png", "maskArea": [x, z, size]
    //    (the ground's layers, see `cover`; a cover and a mask come together, on a tiled texture)}
    // Every key is optional. Throws engine::Error naming `source` and the bad key.
    [[nodiscard]] static std::shared_ptr<Material> FromJson(std::string_view text, const std::string& source,
                                                            const std::filesystem::path& textureDir = {});
    // The same, with the texture looked for in each folder in turn: the first that holds it
    // gives it (a missing one is reported for the first folder).
    [[nodiscard]] static std::shared_ptr<Material> FromJson(std::string_view text, const std::string& source,
                                                            std::span<const std::filesystem::path> textureDirs);
    // Reads a material file; textures are looked up next to it, then in the folders of the
    // same name under the other content roots (the build draws some pictures into its own).
    [[nodiscard]] static std::shared_ptr<Material> FromFile(const std::filesystem::path& file);

    // What the renderer draws with (uploads the texture on first use).
    [[nodiscard]] DrawMaterial Resolve(Renderer& renderer) const;
};

// "lit", "unlit", "transparent", "additive"; false for anything else.
bool ParseMaterialMode(std::string_view text, MaterialMode& out);

}  // namespace engine
