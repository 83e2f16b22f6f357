/*
 * Pairs pixels in memory with a GPU copy that Upload makes on demand and Release gives back. The
 * copy is tied to the serial of the renderer that made it, so asking with another renderer
 * replaces it.
 */
#include "engine/render/texture.h"

#include "engine/core/error.h"
#include "engine/render/renderer.h"

#include <utility>

namespace engine {

Texture::Texture(Image image, std::string name) : name(std::move(name)), _image(std::move(image)) {}

Texture::~Texture() { Release(); }

void Texture::set_image(Image image) {
    _image = std::move(image);
    // Only a flag is set because no renderer is at hand here; the next Upload does the work.
    _gpu.stale = true;
}

std::shared_ptr<Texture> Texture::FromFile(const std::filesystem::path& file) {
    Image image = ReadImageFile(file.string(), "texture");
    return std::make_shared<Texture>(std::move(image), file.stem().string());
}

void Texture::Release() {
    if (Renderer* r = _gpu.owner()) r->DestroyTexture(_gpu.handle);
    _gpu = {};
}

// A refresh yields a new handle, so callers should use the returned one and not keep an earlier
// one.
TextureHandle Texture::Upload(Renderer& renderer) {
    if (_image.empty()) return {};
    if (_gpu.rendererSerial != renderer.serial() || !_gpu.handle.valid()) {
        Release();
        _gpu.handle = renderer.CreateTexture(_image.width, _image.height, 4, _image.rgba.data());
        _gpu.rendererSerial = renderer.serial();
        _gpu.stale = false;
    } else if (_gpu.stale) {
        // A new size needs new storage; the same size is updated in place.
        Release();
        // Release has reset the handle to generation 0, so this second call takes the creating
        // branch and recursion stops there.
        return Upload(renderer);
    }
    return _gpu.handle;
}

}  // namespace engine
