/*
 * Builds a playable scene around one player and gives tests finger-level controls over it. The
 * constructor installs the runtime, fixes the screen at 1920 x 1080, lays out the HUD and then
 * assembles the player, so a derived test starts with a live body and input. Input helpers send
 * pointer events to the simulated screen. Button helpers step a frame themselves, while the stick
 * helpers leave stepping to the caller. Buttons use pointer 7 and the stick pointer 3, so both can
 * be held at once.
 */
#pragma once

#include "tests/game/game_fixture.h"

#include "game/Scripts/Player/camera_controller.h"
#include "game/Scripts/Player/i_useable.h"
#include "game/Scripts/Player/player.h"
#include "game/Scripts/UI/eyes_axis.h"
#include "game/Scripts/UI/joy_axis.h"
#include "game/Scripts/UI/pointer_drag_hook.h"
#include "game/TAP/taker.h"
#include "game/UIInputSystem/u_axis.h"
#include "game/UIInputSystem/u_button.h"
#include "game/UIInputSystem/u_input.h"

#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/data/asset.h"
#include "engine/math/quat.h"
#include "engine/math/vec2.h"
#include "engine/math/vec3.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/platform/content_path.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/runtime/runtime.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/input_simulator.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/screen.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/virtual_joystick.h"

#include <memory>
#include <string>
#include <vector>

namespace player_testing {

// Stands in for the launcher and the car: counts who asked to use it.
class UseProbe : public engine::Component, public IUseable {
public:
    // One entry per call, repeats included, so the size is the number of uses and each element
    // tells which player asked.
    std::vector<Player*> users;
    void OnUse(Player* player) override { users.push_back(player); }
};

// The player as the battlefield scene builds it, with the touch HUD it reads through the input
// registry: a look area, the stick, "Use", "Take" and the eyes. Screen pixels are canvas units.
// The player stands at the origin facing +z, its view 1.65 up; the body is on layer 2, which
// its targeting ray does not see.
class PlayerFixture : public game_testing::GameFixture {
protected:
    // Body and camera object are put on this layer, and the player's raycast mask is every bit
    // except bit 2. The eye at 1.65 lies inside the 1.8 high capsule, so a ray that saw this layer
    // could meet the player's own collider.
    static constexpr int kPlayerLayer = 2;
    // Tests place targets at this height so that a level view looks straight at them.
    static constexpr float kEyeHeight = 1.65f;

    PlayerFixture() {
        std::vector<std::filesystem::path> roots{game_testing::FixtureRoot()};
        for (const auto& root : engine::ContentPath::DefaultRoots()) roots.push_back(root);
        engine::Assets::SetRoots(std::move(roots));
        // Kept in a member so that the modules live as long as the fixture instead of ending with
        // the constructor.
        modules = engine::Runtime::Install(*engine, {});
        engine::Screen::SetSize(1920, 1080);
        BuildHud();
        BuildPlayer();
    }

    void BuildHud() {
        canvasObject = Make("Canvas");
        canvasObject->AddComponent<engine::Canvas>();
        canvasObject->AddComponent<engine::RectTransform>();
        Make("Input")->AddComponent<Varnelo::UIInputSystem::UInput>();

        // Spans x from 800 to 1920 over the full height, which leaves the stick on the left
        // outside it. A drag meant for looking has to start in this range.
        engine::RectTransform* look = Rect("DragArea", {800, 0}, {1120, 1080});
        look->gameObject()->AddComponent<engine::UIImage>();
        look->gameObject()->AddComponent<PointerDragHook>();

        engine::RectTransform* stick = Rect("Move", {100, 100}, {200, 200});
        engine::GameObject* s = stick->gameObject();
        // Inactive while it is put together, so the object goes live with its components and its
        // id already in place. The eyes and the buttons are built the same way.
        s->SetActive(false);
        s->AddComponent<engine::UIImage>()->shape = engine::ImageShape::Circle;
        s->AddComponent<engine::VirtualJoystick>();
        s->AddComponent<JoyAxis>();
        s->AddComponent<Varnelo::UIInputSystem::UAxis>()->id = "Move";
        s->SetActive(true);

        use = MakeButton("Use", {1600, 100});
        take = MakeButton("Take", {1600, 400});

        engine::GameObject* e = Rect("Eyes", {0, 0}, {10, 10})->gameObject();
        e->SetActive(false);
        e->AddComponent<EyesAxis>();
        e->AddComponent<Varnelo::UIInputSystem::UAxis>()->id = "Eyes";
        eyes = e->AddComponent<engine::Animator>();
        // The clips move nothing, having no tracks; tests just ask which state the animator is in.
        eyes->controller = engine::AnimatorController::Parse(R"({"default": "Open", "states": [
            {"name": "Open", "clip": "open"}, {"name": "Close", "clip": "close"}],
            "clips": {"open": {"length": 0.1, "tracks": []}, "close": {"length": 0.4, "tracks": []}}})",
                                                             "eyes.json");
        e->SetActive(true);
    }

    void BuildPlayer() {
        // Built inactive so that the references, mask and speeds set below are in place before the
        // player first becomes active.
        body = MakeInactive("Player");
        body->tag = "Player";
        body->set_layer(kPlayerLayer);
        auto* rb = body->AddComponent<engine::RigidBody>();
        // Kinematic and without gravity, the body stays where a test puts it. The death tests
        // expect a blast to clear this flag and the rotation freeze, and the mass of 1 makes a
        // force equal in number to the acceleration it causes.
        rb->isKinematic = true;
        rb->useGravity = false;
        rb->freezeRotation = true;
        rb->mass = 1;
        auto* capsule = body->AddComponent<engine::CapsuleCollider>();
        capsule->height = 1.8f;
        capsule->radius = 0.35f;
        // Half the height, so the capsule runs from y = 0 to 1.8 and the body's position is at its
        // feet.
        capsule->center = {0, 0.9f, 0};

        engine::GameObject* eye = Make("Camera", body);
        eye->set_layer(kPlayerLayer);
        eye->transform()->set_localPosition({0, kEyeHeight, 0});
        eye->AddComponent<engine::Camera>();
        view = eye->AddComponent<CameraController>();
        // Multiplies the pitch on top of the player's own factor of 3; the expected angles of the
        // look tests depend on it.
        view->set_sensitive(3);
        hand = Make("Hand", eye);
        // The sway test expects exactly this value as the hand's rest position, so the two change
        // together.
        hand->transform()->set_localPosition({0.3f, -0.3f, 0.5f});

        taker = body->AddComponent<Taker>();
        taker->hand = hand->transform();
        taker->speed = 10;
        taker->green = std::make_shared<engine::Material>(engine::Color{0, 1, 0, 0.5f}, engine::MaterialMode::Lit, "green");
        taker->red = std::make_shared<engine::Material>(engine::Color{1, 0, 0, 0.5f}, engine::MaterialMode::Lit, "red");

        player = body->AddComponent<Player>();
        player->set_cameraController(view);
        player->raycastMask = engine::LayerMask(~(1u << kPlayerLayer));
        player->speed = 5;
        body->SetActive(true);
    }

    // Anchors and pivot sit in the canvas's zero corner, so pos is the rectangle's own corner. A
    // button at (1600, 100) of size 150 covers 1600 to 1750 by 100 to 250, with its centre at
    // (1675, 175).
    engine::RectTransform* Rect(const std::string& name, engine::Vec2 pos, engine::Vec2 size) {
        engine::GameObject* o = Make(name, canvasObject);
        auto* r = o->AddComponent<engine::RectTransform>();
        r->SetAnchors({0, 0}, {0, 0});
        r->set_pivot({0, 0});
        r->set_anchoredPosition(pos);
        r->set_sizeDelta(size);
        return r;
    }
    // Returns the image because its enabled flag is what tests read as shown or hidden. The id
    // serves both as object name and as input id.
    engine::UIImage* MakeButton(const std::string& id, engine::Vec2 pos) {
        engine::GameObject* o = Rect(id, pos, {150, 150})->gameObject();
        o->SetActive(false);
        auto* image = o->AddComponent<engine::UIImage>();
        o->AddComponent<engine::Button>();
        o->AddComponent<Varnelo::UIInputSystem::UButton>()->id = id;
        o->SetActive(true);
        return image;
    }

    // A visible solid box, tagged.
    engine::GameObject* Box(const std::string& name, engine::Vec3 position, engine::Vec3 size = engine::Vec3::one(),
                            const std::string& tag = "Untagged") {
        engine::GameObject* o = Make(name);
        o->tag = tag;
        o->transform()->set_position(position);
        // Collider and mesh get the same size and the transform keeps its scale, so the position
        // is the centre of both. Ground is 1 high and centred at -0.5, which puts its top at y =
        // 0.
        o->AddComponent<engine::BoxCollider>()->size = size;
        auto* r = o->AddComponent<engine::MeshRenderer>();
        r->mesh = engine::Mesh::Box(size);
        return o;
    }
    // Flat ground under the player where things may be put.
    engine::GameObject* Ground() { return Box("Ground", {0, -0.5f, 0}, {100, 1, 100}, "PutArea"); }

    // Presses and releases through the screen, as a finger does; each takes one frame.
    void Press(const engine::UIImage* button) {
        engine::InputSimulator::PointerDown(7, Centre(button));
        Step();
    }
    // Lifts the finger that Press put down, at the same spot, so the pair is a click without
    // movement.
    void Release(const engine::UIImage* button) {
        engine::InputSimulator::PointerUp(7, Centre(button));
        Step();
    }
    // Takes two frames, so the press has been handled before the release arrives.
    void Tap(const engine::UIImage* button) {
        Press(button);
        Release(button);
    }
    // The component's object must have a RectTransform, since the result of the lookup is
    // dereferenced unchecked.
    static engine::Vec2 Centre(const engine::Component* c) {
        return engine::InputSimulator::CenterOf(*c->gameObject()->GetComponent<engine::RectTransform>());
    }
    // Puts the stick at a deflection (x, y in [-1, 1]) and holds it there.
    void Stick(engine::Vec2 deflection) {
        const engine::Vec2 centre{200, 200};
        // The finger goes down once; further calls while it is held just move it, so the
        // deflection can change without letting go.
        if (!_stickHeld) engine::InputSimulator::PointerDown(3, centre);
        _stickHeld = true;
        // 100 is half the stick's width of 200: a deflection of (0, 0.5) puts the finger at (200,
        // 250). The player sees it after the caller's next step.
        engine::InputSimulator::PointerMove(3, centre + deflection * 100.0f);
    }
    void StickReleased() {
        // Sent even if no finger is down, so a test may call it without having used the stick.
        engine::InputSimulator::PointerUp(3, {200, 200});
        _stickHeld = false;
    }

    // Null while nothing is carried. The preview goes away when the object is put down, so fetch
    // it again after stepping instead of keeping the pointer.
    [[nodiscard]] GhostTAP* ghost() const { return taker->ghost.get(); }

    engine::RuntimeModules modules;
    engine::GameObject* canvasObject = nullptr;
    engine::UIImage* use = nullptr;
    engine::UIImage* take = nullptr;
    engine::Animator* eyes = nullptr;
    engine::GameObject* body = nullptr;
    engine::GameObject* hand = nullptr;
    CameraController* view = nullptr;
    Taker* taker = nullptr;
    Player* player = nullptr;

private:
    // True while pointer 3 is down.
    bool _stickHeld = false;
};

}  // namespace player_testing
