/*
 * Builds a small ready-made scene and an on-screen control layer entirely in code. Short helpers
 * create the objects or attach components to them, and most return the new component so the caller
 * can adjust it further. The scene builder lays out props, light, smoke and an orbiting camera,
 * then calls the HUD builder, which needs nothing from the scene and can be called alone. Object
 * names matter here: Autopilot searches under "HUD" first and finds its controls as "Move", "Use"
 * and "Fire".
 */
#include "app/demo_scene.h"

#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_effect.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/input_control.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/virtual_joystick.h"

#include <cmath>
#include <memory>

namespace app {

namespace {

// Circles the camera slowly around the middle of the scene.
class Orbit : public engine::Component {
public:
    // Eight degrees a second gives a full circle in 45 seconds, whatever the frame rate. At angle
    // 0 the camera is at (0, 4, -14); at 90 degrees it is at (-14, 4, 0).
    void OnFrame() override {
        _angle += engine::Time::deltaTime() * 8.0f;
        const float radians = _angle * engine::Mathf::Deg2Rad;
        transform()->set_position({std::sin(radians) * -14.0f, 4.0f, std::cos(radians) * -14.0f});
        // Must follow the move, since the direction to the target depends on the new position.
        transform()->LookAt(engine::Vec3{0, 1, 0});
    }

private:
    // In degrees; it keeps growing and is not wrapped at 360, which sine and cosine accept.
    float _angle = 0.0f;
};

// Takes mesh and material as shared pointers, so several objects can use one pair, as the three
// crates do.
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

// A rectangle under parent whose pivot sits at the anchor point plus position (canvas units).
engine::RectTransform* Rect(const char* name, engine::GameObject* parent, engine::Vec2 anchor, engine::Vec2 pivot,
                            engine::Vec2 position, engine::Vec2 size) {
    engine::GameObject* o = engine::GameObject::Create(name);
    o->transform()->SetParent(parent->transform(), false);
    auto* r = o->AddComponent<engine::RectTransform>();
    // Both anchors are the same point, so the rectangle keeps its own size instead of stretching
    // with the parent.
    r->SetAnchors(anchor, anchor);
    r->set_pivot(pivot);
    r->set_anchoredPosition(position);
    r->set_sizeDelta(size);
    return r;
}

engine::UIImage* Picture(engine::RectTransform* r, engine::UIColor color, const char* sprite = "") {
    auto* image = r->gameObject()->AddComponent<engine::UIImage>();
    image->color = color;
    image->sprite = sprite;
    return image;
}

engine::Label* Caption(engine::RectTransform* r, const char* text, float fontSize) {
    auto* label = r->gameObject()->AddComponent<engine::Label>();
    label->set_text(text);
    label->fontSize = fontSize;
    label->horizontalAlignment = engine::HorizontalAlignment::Center;
    label->verticalAlignment = engine::VerticalAlignment::Middle;
    return label;
}

// A round button with its caption, centred on a point measured from the bottom-right corner.
void RoundButton(engine::GameObject* canvas, const char* id, engine::Vec2 centreFromCorner, float diameter,
                 engine::UIColor color, float fontSize) {
    // The x offset is negative because the anchor is the right edge: "Use" gets 1490 - 1920 =
    // -430, so its centre lies 430 units in from the right and 190 up.
    engine::RectTransform* r = Rect(id, canvas, {1, 0}, {0.5f, 0.5f}, centreFromCorner, {diameter, diameter});
    Picture(r, color)->shape = engine::ImageShape::Circle;
    r->gameObject()->AddComponent<engine::Button>();
    // The one id serves as object name, input id and visible caption, so changing it also changes
    // what Autopilot must look up.
    r->gameObject()->AddComponent<engine::InputControl>()->id = id;
    Caption(Rect("Caption", r->gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {diameter, diameter}), id, fontSize);
}

}  // namespace

void BuildDemoHud() {
    using engine::UIColor;
    engine::GameObject* canvas = engine::GameObject::Create("HUD");
    canvas->AddComponent<engine::Canvas>();
    canvas->AddComponent<engine::RectTransform>();

    // Places from the 1920 x 1080 layout, each measured from the corner it is anchored to.
    engine::RectTransform* stick = Rect("Move", canvas, {0, 0}, {0.5f, 0.5f}, {230, 230}, {300, 300});
    // The image belongs on the named object itself: Autopilot counts a control as shown only if
    // that object has an enabled image.
    Picture(stick, UIColor{1, 1, 1, 0.8f}, "stick_ring");
    stick->gameObject()->AddComponent<engine::InputControl>()->id = "Move";
    engine::RectTransform* knob = Rect("Handle", stick->gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {130, 130});
    Picture(knob, UIColor{1, 1, 1, 0.65f})->shape = engine::ImageShape::Circle;
    // The knob covers the middle of the ring, so it must not catch touches meant for the stick
    // behind it.
    knob->gameObject()->GetComponent<engine::UIImage>()->raycastTarget = false;
    stick->gameObject()->AddComponent<engine::VirtualJoystick>()->handle = knob;

    RoundButton(canvas, "Use", {1490 - 1920, 190}, 150, UIColor{0.20f, 0.55f, 0.90f, 0.85f}, 44);
    RoundButton(canvas, "Fire", {1720 - 1920, 250}, 190, UIColor{0.88f, 0.22f, 0.16f, 0.85f}, 52);

    // Sits mid-screen without taking touches, so it does not block a finger there.
    engine::RectTransform* sight = Rect("Crosshair", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {128, 128});
    Picture(sight, UIColor{1, 1, 1, 0.9f}, "crosshair")->raycastTarget = false;

    // The pivot is the top edge, so -24 leaves a 24-unit gap above the title.
    engine::RectTransform* title = Rect("Title", canvas, {0.5f, 1}, {0.5f, 1}, {0, -24}, {900, 120});
    Caption(title, "<b>Crosswire</b>", 80);
}

// Creates new objects on each call without looking for earlier ones, so a second call would
// duplicate the scene.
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
    // Half of the 1.2 height puts the drum's base on the ground.
    Place("Drum", engine::Mesh::Cylinder(0.4f, 1.2f), steel, {1.5f, 0.6f, -0.5f});
    Place("Wall", engine::Mesh::Box({6, 2, 0.4f}), steel, {0, 1, 5});

    engine::GameObject* sun = engine::GameObject::Create("Sun");
    sun->transform()->set_eulerAngles({50, -30, 0});
    auto* light = sun->AddComponent<engine::Light>();
    light->fog = engine::FogMode::Linear;
    // The orbit keeps the camera about 14 units from the middle, so the props stay nearer than 40
    // and clear of the fog.
    light->fogStart = 40;
    light->fogEnd = 160;

    engine::GameObject* smoke = engine::GameObject::Create("Smoke");
    // Directly over the drum, 0.1 above its top at 1.2.
    smoke->transform()->set_position({1.5f, 1.3f, -0.5f});
    smoke->transform()->set_eulerAngles({-90, 0, 0});
    auto* plume = smoke->AddComponent<engine::ParticleEffect>();
    plume->loop = true;
    plume->duration = 2;
    // With a lifetime of 3 seconds, about 90 particles are alive once the plume settles.
    plume->rateOverTime = 30;
    plume->startSpeed = 1.2f;
    plume->spreadAngle = 15;
    plume->startLifetime = 3;
    plume->startSize = 0.5f;
    plume->sizeOverLifeEnd = 3;
    plume->startColor = {0.55f, 0.55f, 0.55f, 0.6f};
    // Alpha falls from 0.6 to 0, so particles fade out rather than vanish abruptly.
    plume->endColor = {0.7f, 0.7f, 0.7f, 0};
    plume->material = std::make_shared<Material>(Color{1, 1, 1, 1}, engine::MaterialMode::Transparent, "Smoke");

    engine::GameObject* view = engine::GameObject::Create("Main Camera");
    view->AddComponent<engine::Camera>();
    view->AddComponent<Orbit>()->OnFrame();  // posed before the first frame is drawn

    BuildDemoHud();
}

}  // namespace app
