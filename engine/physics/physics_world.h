#pragma once

#include "engine/core/engine_module.h"
#include "engine/math/vec3.h"
#include "engine/physics/physics_types.h"

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class Collider;
class Engine;
class RigidBody;
class WheelCollider;

// The physics of one engine: a Bullet world behind the engine's components. Each fixed step it
// pushes transforms moved by code and queued moves and forces to the bodies, steps the world,
// writes the moving bodies back to their transforms and tells components about contacts and
// triggers. Bullet's right-handed frame is met here only (z is negated at this edge).
class PhysicsWorld final : public EngineModule {
public:
    static constexpr int kLayerCount = 32;
    // More solver passes than this buy no stability and stall every physics step.
    static constexpr int kMaxSolverIterations = 1000;

    struct Settings {
        Vec3 gravity{0, -9.81f, 0};
        int solverIterations = 10;
        std::array<std::string, kLayerCount> layerNames{};
        // Bit b of collisionMasks[a]: layers a and b collide. Kept symmetric.
        std::array<uint32_t, kLayerCount> collisionMasks = AllLayers();

        static std::array<uint32_t, kLayerCount> AllLayers() {
            std::array<uint32_t, kLayerCount> m{};
            m.fill(kAllLayers);
            return m;
        }
    };

    // Makes the world with the settings from content "Physics" (defaults if there is none) and
    // adds it to the engine, which owns it.
    static PhysicsWorld* Install(Engine& engine);
    static PhysicsWorld* Install(Engine& engine, const Settings& settings);
    // Reads a settings file; broken data throws engine::Error naming the file.
    static Settings LoadSettings(const std::filesystem::path& file);
    static Settings ParseSettings(std::string_view json, const std::string& fileName);
    // The world of the current engine, or null.
    [[nodiscard]] static PhysicsWorld* Current();

    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    void OnPhysicsStep(float fixedDt) override;

    [[nodiscard]] Engine& engine() const { return *_engine; }
    [[nodiscard]] Vec3 gravity() const;
    void set_gravity(Vec3 g);
    void set_solverIterations(int n);

    // Layers
    [[nodiscard]] bool LayersCollide(int a, int b) const;
    void SetLayersCollide(int a, int b, bool collide);
    [[nodiscard]] const std::string& LayerName(int layer) const;
    // -1 for a name no layer has.
    [[nodiscard]] int LayerOf(std::string_view name) const;

    // Queries and pairs (Physics forwards here).
    bool Raycast(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask, RaycastHit& hit,
                 QueryTriggerInteraction triggers);
    void IgnoreCollision(Collider* a, Collider* b, bool ignore);
    [[nodiscard]] bool IsIgnored(const Collider* a, const Collider* b) const;

    // Components report their state changes here.
    void AddCollider(Collider* c);
    void RemoveCollider(Collider* c);
    void ColliderDestroyed(Collider* c);
    void AddBody(RigidBody* b);
    void RemoveBody(RigidBody* b);
    void AddWheel(WheelCollider* w);
    void RemoveWheel(WheelCollider* w);
    // Body state read and written by RigidBody between steps.
    void PushVelocity(RigidBody* b);
    [[nodiscard]] Vec3 BodyVelocity(const RigidBody* b, bool angular) const;
    [[nodiscard]] bool BodySleeping(const RigidBody* b) const;
    void WakeBody(RigidBody* b, bool wake);
    [[nodiscard]] Bounds ColliderBounds(const Collider* c) const;

private:
    // Defined in physics_world_impl.h, which only the world's own sources include.
    struct Impl;
    PhysicsWorld(Engine& engine, const Settings& settings);
    Engine* _engine;
    std::unique_ptr<Impl> _impl;
};

}  // namespace engine
