#pragma once

#include "engine/core/engine_module.h"
#include "engine/math/vec3.h"
#include "engine/nav/nav_mesh.h"

#include <memory>
#include <vector>

class dtCrowd;

namespace engine {

class Engine;
class NavAgent;
class NavMeshSurface;

// The navigation of one engine: the scene's mesh, built from its surface component, and the
// crowd of agents walking on it. Each frame, after the frame steps, it seats new agents, follows
// moves made by code, hands out destinations and speeds, steps the crowd in scaled time and
// writes the agents' positions back.
class NavSystem final : public EngineModule {
public:
    // Adds the system to the engine, which owns it.
    static NavSystem* Install(Engine& engine);
    // The system of the current engine, or null.
    [[nodiscard]] static NavSystem* Current();

    ~NavSystem() override;
    NavSystem(const NavSystem&) = delete;
    NavSystem& operator=(const NavSystem&) = delete;

    void OnAnimate(float dt) override;
    // Before the world steps (the system is installed ahead of the physics), so a body added to
    // an agent's object never falls for a step.
    void OnPhysicsStep(float fixedDt) override;

    // The scene's mesh, built first if its surface asked for one; null without a surface.
    [[nodiscard]] NavMesh* mesh();
    // Replaces the mesh (null drops it); every agent is seated again on the new one.
    void SetMesh(std::unique_ptr<NavMesh> mesh);
    // One frame of agent work with the given time; OnAnimate calls it with the frame time.
    void Update(float dt);

    // Detour's crowd, for measuring it alone; null before the first mesh.
    [[nodiscard]] dtCrowd* crowd() const { return _crowd; }
    [[nodiscard]] int agentCount() const { return static_cast<int>(_agents.size()); }

    // Components report here.
    void AddSurface(NavMeshSurface* surface);
    void RemoveSurface(NavMeshSurface* surface);
    void SurfaceChanged(NavMeshSurface* surface);
    void AddAgent(NavAgent* agent);
    void RemoveAgent(NavAgent* agent);
    void Seat(NavAgent& agent);

private:
    explicit NavSystem(Engine& engine);
    void MakeCrowd(int capacity);
    void Unseat(NavAgent& agent);
    void Prepare(NavAgent& agent);
    static void HoldBody(NavAgent& agent);
    void BuildIfAsked();

    Engine* _engine;
    std::unique_ptr<NavMesh> _mesh;
    dtCrowd* _crowd = nullptr;
    int _capacity = 0;
    std::vector<NavAgent*> _agents;
    std::vector<NavMeshSurface*> _surfaces;
    bool _buildAsked = false;
    bool _building = false;
};

}  // namespace engine
