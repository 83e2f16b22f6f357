#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/data/registry.h"
#include "engine/math/quat.h"
#include "engine/math/vec3.h"
#include "engine/physics/collider.h"
#include "engine/render/mesh_renderer.h"

#include <memory>
#include <vector>

namespace engine {
class Material;
}

class Taker;

// The placement preview: a stripped copy of the carried object inside a trigger box the size of
// its visible parts. It counts the solid colliders other than "PutArea" surfaces inside the box
// and paints itself with the taker's paint for "may put" or "blocked" by that count (green and
// red, or blue and striped orange with the colour-safe setting).
class GhostTAP : public engine::Component {
public:
    // Whose green and red paint the preview; set by the taker right after creating it.
    engine::Ref<Taker> taker;
    // May be put here now (what the taker's Put obeys).
    bool canBePut = false;
    // Every renderer on the preview and its active objects below, captured at creation.
    std::vector<engine::Ref<engine::MeshRenderer>> renderers;
    // The trigger box added at creation.
    engine::Ref<engine::BoxCollider> trigger;

    void MovePosition(engine::Vec3 position);
    void MoveRotation(engine::Quat rotation);
    // Paints again with the taker's current pair, the verdict unchanged.
    void Repaint();

    void OnCreate() override;
    void OnDeactivate() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

    static void Register(engine::TypeBuilder<GhostTAP>& t);

private:
    [[nodiscard]] int count() const { return _count; }
    void set_count(int value);
    void Red();
    void Green();
    void SetMaterial(const std::shared_ptr<engine::Material>& material);
    void InitTrigger();

    int _count = 0;
};
