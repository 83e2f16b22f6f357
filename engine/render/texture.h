#pragma once

#include "engine/render/gpu_cache.h"
#include "engine/render/image.h"

#include <filesystem>
#include <memory>
#include <string>

namespace engine {

class Renderer;

// An RGBA image asset with its GPU copy, uploaded the first time a renderer uses it.
class Texture {
public:
    Texture() = default;
    explicit Texture(Image image, std::string name = "Texture");
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    std::string name;

    [[nodiscard]] const Image& image() const { return _image; }
    // Replaces the pixels; the GPU copy follows at the next draw.
    void set_image(Image image);

    // Reads a PNG (or any format stb_image knows); throws engine::Error naming the file.
    [[nodiscard]] static std::shared_ptr<Texture> FromFile(const std::filesystem::path& file);

    // The GPU copy for this renderer, made or refreshed now if needed (none for an empty image).
    [[nodiscard]] TextureHandle Upload(Renderer& renderer);

private:
    void Release();

    Image _image;
    GpuCopy<TextureHandle> _gpu;
};

}  // namespace engine
