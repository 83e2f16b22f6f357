#include "engine/render/sprite.h"

#include "engine/core/error.h"
#include "engine/data/asset.h"

#include <stb/stb_image.h>

#include <atomic>
#include <cstring>
#include <utility>

namespace engine {
namespace {

std::atomic<std::uint64_t>& Changes() {
    static std::atomic<std::uint64_t> changes{0};
    return changes;
}

}  // namespace

Sprite::Sprite() { ++Changes(); }

Sprite::Sprite(Image image, std::string name) : name(std::move(name)), _image(std::move(image)) { ++Changes(); }

Sprite::~Sprite() { ++Changes(); }

std::uint64_t Sprite::changes() { return Changes().load(); }

std::shared_ptr<Sprite> Sprite::FromFile(const std::filesystem::path& file) {
    int width = 0, height = 0, channels = 0;
    stbi_uc* pixels = stbi_load(file.c_str(), &width, &height, &channels, 4);
    if (pixels == nullptr) {
        throw Error("sprite '" + file.string() + "' cannot be read: " + stbi_failure_reason());
    }
    Image image;
    image.width = width;
    image.height = height;
    image.rgba.resize(static_cast<std::size_t>(width) * height * 4);
    std::memcpy(image.rgba.data(), pixels, image.rgba.size());
    stbi_image_free(pixels);
    return std::make_shared<Sprite>(std::move(image), file.stem().string());
}

std::string Sprite::PathOf(std::string_view name) {
    std::string path = "sprites/";
    path += name;
    return path;
}

std::shared_ptr<Sprite> Sprite::Load(std::string_view name) { return Assets::Load<Sprite>(PathOf(name)); }

void RegisterSpriteAsset() {
    Assets::RegisterLoader<Sprite>({".png"}, [](const std::filesystem::path& file) { return Sprite::FromFile(file); });
}

}  // namespace engine
