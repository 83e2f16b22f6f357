#pragma once

#include "engine/render/image.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

// A picture for the user interface, read from content/sprites/<name>.png. It holds the pixels
// only: whoever draws it makes and owns the GPU copy (the interface keeps one per sprite).
class Sprite {
public:
    Sprite();
    explicit Sprite(Image image, std::string name = {});
    ~Sprite();
    Sprite(const Sprite&) = delete;
    Sprite& operator=(const Sprite&) = delete;

    // The name it is drawn by (the file's stem for a loaded one).
    std::string name;

    [[nodiscard]] const Image& image() const { return _image; }
    [[nodiscard]] int width() const { return _image.width; }
    [[nodiscard]] int height() const { return _image.height; }

    // Reads a PNG as RGBA; throws engine::Error naming the file when it cannot.
    [[nodiscard]] static std::shared_ptr<Sprite> FromFile(const std::filesystem::path& file);
    // The logical content path of a sprite name: "sprites/<name>".
    [[nodiscard]] static std::string PathOf(std::string_view name);
    // The sprite of that name through Assets (cached; null when there is no file). Throws
    // engine::Error for a name that could leave the content roots or a file that cannot be read.
    [[nodiscard]] static std::shared_ptr<Sprite> Load(std::string_view name);

    // Moves whenever a sprite is made or destroyed: a drawer keeping GPU copies looks its
    // names up again when it has moved, so reloads and releases are noticed without a
    // per-frame look-up.
    [[nodiscard]] static std::uint64_t changes();

private:
    Image _image;
};

// Makes sprites loadable by content path (PNG files). Safe to call more than once.
void RegisterSpriteAsset();

}  // namespace engine
