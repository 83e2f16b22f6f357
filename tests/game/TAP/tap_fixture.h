#pragma once

#include "tests/game/game_fixture.h"

#include "game/TAP/taker.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/math/quat.h"
#include "engine/math/vec3.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/runtime/runtime.h"

#include <memory>
#include <string>

namespace tap_testing {

// The game fixture with the engine's modules in (physics above all), a taker with a hand and
// its two paints, and helpers that build the objects a taker carries.
class TapFixture : public game_testing::GameFixture {
protected:
    TapFixture() {
        modules = engine::Runtime::Install(*engine, {});
        engine::GameObject* body = Make("Player");
        handObject = Make("Hand", body);
        handObject->transform()->set_localPosition({0.4f, 1.2f, 0.6f});
        taker = body->AddComponent<Taker>();
        taker->hand = handObject->transform();
        taker->speed = 10;
        taker->green = green;
        taker->red = red;
    }

    // A visible box of the size at the position, on its own object.
    engine::GameObject* Shown(const std::string& name, engine::Vec3 position, engine::GameObject* parent = nullptr,
                              engine::Vec3 size = engine::Vec3::one()) {
        engine::GameObject* o = Make(name, parent);
        if (parent) o->transform()->set_localPosition(position);
        else o->transform()->set_position(position);
        auto* r = o->AddComponent<engine::MeshRenderer>();
        r->mesh = engine::Mesh::Box(size);
        r->materials = {own};
        return o;
    }
    // A static solid box collider, tagged.
    engine::GameObject* Solid(const std::string& name, engine::Vec3 position, engine::Vec3 size, const std::string& tag = "Untagged") {
        engine::GameObject* o = Make(name);
        o->tag = tag;
        o->transform()->set_position(position);
        o->AddComponent<engine::BoxCollider>()->size = size;
        return o;
    }

    [[nodiscard]] GhostTAP* ghost() const { return taker->ghost.get(); }
    [[nodiscard]] engine::Transform* hand() const { return handObject->transform(); }
    // The carried copy: the hand's only child.
    [[nodiscard]] engine::GameObject* carried() const {
        return hand()->childCount() > 0 ? hand()->GetChild(0)->gameObject() : nullptr;
    }

    std::shared_ptr<engine::Material> own = std::make_shared<engine::Material>(engine::Color{0.5f, 0.5f, 0.5f, 1}, engine::MaterialMode::Lit, "own");
    std::shared_ptr<engine::Material> green = std::make_shared<engine::Material>(engine::Color{0.2f, 0.9f, 0.3f, 0.45f}, engine::MaterialMode::Transparent, "green");
    std::shared_ptr<engine::Material> red = std::make_shared<engine::Material>(engine::Color{0.95f, 0.2f, 0.15f, 0.45f}, engine::MaterialMode::Transparent, "red");

    engine::RuntimeModules modules;
    engine::GameObject* handObject = nullptr;
    Taker* taker = nullptr;
};

}  // namespace tap_testing
