#pragma once

#include "engine/render/renderer.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

namespace engine {

class Sprite;

// The interface's sprites on one renderer: a name resolves to its Sprite asset (loaded through
// Assets the first time it is drawn) and that asset's texture, uploaded then. The GPU copies are
// keyed by the asset, so a copy never outlives what it was made from: once the asset has been
// destroyed (the cache let go of it and nobody holds it) or the name loads as a new asset, the
// copy is freed at the next Refresh. A name with no file, or one that cannot be read, is
// reported once and resolves to no texture for the life of this cache.
class SpriteTextures {
public:
    // The renderer must outlive it.
    explicit SpriteTextures(Renderer& renderer);
    ~SpriteTextures();
    SpriteTextures(const SpriteTextures&) = delete;
    SpriteTextures& operator=(const SpriteTextures&) = delete;

    // Once a frame, before any Resolve: when sprites were made or destroyed since the last
    // call, looks every known name up again and frees the copies no name uses any more.
    void Refresh();
    // The texture to draw the sprite with; invalid when it is missing (draw the plain shape).
    [[nodiscard]] TextureHandle Resolve(const std::string& name);

    // GPU copies held now.
    [[nodiscard]] std::size_t textureCount() const { return _copies.size(); }

private:
    struct Name {
        std::weak_ptr<const Sprite> sprite;
        const Sprite* key = nullptr;
        bool failed = false;  // missing or unreadable, already reported
    };
    struct Copy {
        std::weak_ptr<const Sprite> sprite;
        TextureHandle texture;
    };

    void LookUp(const std::string& name, Name& entry);
    TextureHandle TextureOf(const Name& entry);

    Renderer& _renderer;
    std::unordered_map<std::string, Name> _names;
    std::unordered_map<const Sprite*, Copy> _copies;
    std::uint64_t _seenChanges = 0;
};

}  // namespace engine
