/*
 * Builds sprites from image files and counts each construction and destruction in one process-wide
 * counter, which drawers compare with their last reading. Load turns a name into a content path
 * and asks Assets, which reaches FromFile through the loader that RegisterSpriteAsset installs.
 */
#include "engine/render/sprite.h"

#include "engine/core/error.h"
#include "engine/data/asset.h"

#include <atomic>
#include <utility>

namespace engine {
namespace {

// Being a function-local static, the counter is initialised on first use, so even a sprite built
// during static initialisation finds it ready.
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
    Image image = ReadImageFile(file.string(), "sprite");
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
