#include "app/demo_scene.h"

#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_effect.h"

#include <cmath>
#include <memory>

namespace app {

namespace {

// Circles the camera slowly around the middle of the scene.
class Orbit : public engine::Component {
public:
    void OnFrame() override {
        _angle += engine::Time::deltaTime() * 8.0f;
        const float radians = _angle * engine::Mathf::Deg2Rad;
        transform()->set_position({std::sin(radians) * -14.0f, 4.0f, std::cos(radians) * -14.0f});
        transform()->LookAt(engine::Vec3{0, 1, 0});
    }

private:
    float _angle = 0.0f;
};

engine::MeshRenderer* Place(const char* name, const std::shared_ptr<engine::Mesh>& mesh,
                            const std::shared_ptr<engine::Material>& material, engine::Vec3 position,
                            engine::Vec3 euler = {}) {
    engine::GameObject* o = engine::GameObject::Create(name);
    o->transform()->set_position(position);
    o->transform()->set_eulerAngles(euler);
    auto* r = o->AddComponent<engine::MeshRenderer>();
    r->mesh = mesh;
    r->set_material(material);
    return r;
}

}  // namespace

void BuildDemoScene() {
    using engine::Color;
    using engine::Material;
    auto ground = std::make_shared<Material>(Color{0.42f, 0.47f, 0.36f, 1}, engine::MaterialMode::Lit, "Ground");
    auto crate = std::make_shared<Material>(Color{0.62f, 0.48f, 0.30f, 1}, engine::MaterialMode::Lit, "Crate");
    auto steel = std::make_shared<Material>(Color{0.35f, 0.38f, 0.40f, 1}, engine::MaterialMode::Lit, "Steel");

    Place("Ground", engine::Mesh::Plane(200, 4), ground, {0, 0, 0});
    const auto box = engine::Mesh::Box();
    Place("Crate", box, crate, {-2, 0.5f, 0}, {0, 20, 0});
    Place("Crate", box, crate, {-0.8f, 0.5f, 0.6f}, {0, -10, 0});
    Place("Crate", box, crate, {-1.4f, 1.5f, 0.3f}, {0, 35, 0});
    Place("Drum", engine::Mesh::Cylinder(0.4f, 1.2f), steel, {1.5f, 0.6f, -0.5f});
    Place("Wall", engine::Mesh::Box({6, 2, 0.4f}), steel, {0, 1, 5});

    engine::GameObject* sun = engine::GameObject::Create("Sun");
    sun->transform()->set_eulerAngles({50, -30, 0});
    auto* light = sun->AddComponent<engine::Light>();
    light->fog = engine::FogMode::Linear;
    light->fogStart = 40;
    light->fogEnd = 160;

    engine::GameObject* smoke = engine::GameObject::Create("Smoke");
    smoke->transform()->set_position({1.5f, 1.3f, -0.5f});
    smoke->transform()->set_eulerAngles({-90, 0, 0});
    auto* plume = smoke->AddComponent<engine::ParticleEffect>();
    plume->loop = true;
    plume->duration = 2;
    plume->rateOverTime = 30;
    plume->startSpeed = 1.2f;
    plume->spreadAngle = 15;
    plume->startLifetime = 3;
    plume->startSize = 0.5f;
    plume->sizeOverLifeEnd = 3;
    plume->startColor = {0.55f, 0.55f, 0.55f, 0.6f};
    plume->endColor = {0.7f, 0.7f, 0.7f, 0};
    plume->material = std::make_shared<Material>(Color{1, 1, 1, 1}, engine::MaterialMode::Transparent, "Smoke");

    engine::GameObject* view = engine::GameObject::Create("Main Camera");
    view->AddComponent<engine::Camera>();
    view->AddComponent<Orbit>()->OnFrame();  // posed before the first frame is drawn
}

}  // namespace app
