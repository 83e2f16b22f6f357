#include "engine/ui_draw/sprite_textures.h"

#include "engine/core/error.h"
#include "engine/core/log.h"
#include "engine/render/sprite.h"

#include <unordered_set>

namespace engine {

SpriteTextures::SpriteTextures(Renderer& renderer) : _renderer(renderer), _seenChanges(Sprite::changes()) {}

SpriteTextures::~SpriteTextures() {
    for (auto& [key, copy] : _copies) _renderer.DestroyTexture(copy.texture);
}

void SpriteTextures::Refresh() {
    const std::uint64_t changes = Sprite::changes();
    if (changes == _seenChanges) return;
    std::unordered_set<const Sprite*> used;
    for (auto& [name, entry] : _names) {
        if (entry.failed) continue;
        LookUp(name, entry);
        if (!entry.failed) used.insert(entry.key);
    }
    for (auto it = _copies.begin(); it != _copies.end();) {
        if (it->second.sprite.expired() || !used.contains(it->first)) {
            _renderer.DestroyTexture(it->second.texture);
            it = _copies.erase(it);
        } else {
            ++it;
        }
    }
    // Looking up may itself have loaded sprites; those are accounted for already.
    _seenChanges = Sprite::changes();
}

TextureHandle SpriteTextures::Resolve(const std::string& name) {
    auto it = _names.find(name);
    if (it == _names.end()) {
        it = _names.emplace(name, Name{}).first;
        LookUp(name, it->second);
    } else if (!it->second.failed && it->second.sprite.expired()) {
        // Let go of since this frame's Refresh: read it again now rather than draw it plain.
        LookUp(name, it->second);
    }
    return it->second.failed ? TextureHandle{} : TextureOf(it->second);
}

void SpriteTextures::LookUp(const std::string& name, Name& entry) {
    std::shared_ptr<Sprite> sprite;
    try {
        sprite = Sprite::Load(name);
    } catch (const Error& e) {
        // One bad picture must not stop the frame: the image keeps its plain shape.
        Log::Error("sprite '{}' cannot be drawn: {}", name, e.what());
        entry = Name{{}, nullptr, true};
        return;
    }
    if (!sprite) {
        Log::Warning("sprite '{}' not found ({}.png under the content folders); drawing its plain shape", name,
                     Sprite::PathOf(name));
        entry = Name{{}, nullptr, true};
        return;
    }
    entry = Name{sprite, sprite.get(), false};
}

TextureHandle SpriteTextures::TextureOf(const Name& entry) {
    auto it = _copies.find(entry.key);
    if (it != _copies.end()) {
        if (!it->second.sprite.expired()) return it->second.texture;
        // A new sprite at a dead one's address: the old copy is not its picture.
        _renderer.DestroyTexture(it->second.texture);
        _copies.erase(it);
    }
    const std::shared_ptr<const Sprite> sprite = entry.sprite.lock();
    if (!sprite || sprite->image().empty()) return {};
    const Image& image = sprite->image();
    const TextureHandle texture = _renderer.CreateTexture(image.width, image.height, 4, image.rgba.data());
    _copies.emplace(entry.key, Copy{sprite, texture});
    return texture;
}

}  // namespace engine
