#pragma once

#include "engine/core/component.h"
#include "engine/math/bounds.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/render_registry.h"

#include <memory>
#include <vector>

namespace engine {

// Draws a mesh with its materials at its object's pose. Every material slot draws the whole
// mesh (our meshes have one part), in slot order; slot 0 is the main material.
class MeshRenderer final : public Component {
public:
    MeshRenderer();
    MeshRenderer(const MeshRenderer&) = default;
    ~MeshRenderer() override;

    std::shared_ptr<Mesh> mesh;
    std::vector<std::shared_ptr<Material>> materials;

    // The main material (slot 0), or null.
    [[nodiscard]] std::shared_ptr<Material> material() const;
    // Sets slot 0 (adding it when there is none); shows from this frame's drawing on.
    void set_material(std::shared_ptr<Material> value);

    // The mesh's box around the object's current world pose; a zero box at the object's
    // position without a mesh.
    // The world-space box around the mesh.
    [[nodiscard]] Bounds bounds() const;
    // The object's world pose as a matrix (translation * rotation * scale).
    [[nodiscard]] Mat4 localToWorldMatrix() const;
    // In view of some drawing camera at the last rendered frame.
    [[nodiscard]] bool isVisible() const { return _visible; }

    void OnActivate() override;
    void OnDeactivate() override;

private:
    friend class RenderSystem;
    RegistrySlot _slot;
    bool _visible = false;
};

}  // namespace engine
