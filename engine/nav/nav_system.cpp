/*
 * Keeps the navigation mesh and Detour's crowd in step with the scene's surfaces and agents. A
 * surface's request only sets a flag; the next mesh() or Update builds, and SetMesh then makes a
 * new crowd and seats the agents in it. Update prepares the agents, steps the crowd and writes the
 * results to their transforms. An agent's _slot is its index in the crowd, -1 while it has none,
 * and _listIndex is its place in _agents. A new crowd makes old slots worthless, so MakeCrowd
 * clears them and its callers seat the agents again.
 */
#include "engine/nav/nav_system.h"

#include "engine/core/engine.h"
#include "engine/core/fnv1a.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_mesh_surface.h"
#include "engine/nav/nav_scene_geometry.h"
#include "engine/physics/rigid_body.h"

#include <recastnavigation/DetourCrowd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>

namespace engine {
namespace {

constexpr int kFirstCapacity = 64;
// Agents as wide as a vehicle still find their neighbours.
constexpr float kMaxAgentRadius = 4.0f;
// At or below this horizontal speed an agent keeps its facing, as the direction of a tiny velocity
// means little.
constexpr float kTurnSpeed = 0.1f;
// Closer than this to its destination an agent has arrived: the crowd lets it come to rest
// there instead of circling the last centimetres.
constexpr float kArrival = 0.1f;

dtCrowdAgentParams ParamsOf(const NavAgent& a, float maxSpeed) {
    dtCrowdAgentParams p{};
    p.radius = std::clamp(a.radius, 0.01f, kMaxAgentRadius);
    p.height = std::max(a.height, 0.01f);
    p.maxAcceleration = std::max(a.acceleration, 0.0f);
    p.maxSpeed = std::max(maxSpeed, 0.0f);
    // The ranges grow with the agent: radius 0.5 looks for neighbours within 6 units and shortens
    // its path within 15.
    p.collisionQueryRange = p.radius * 12.0f;
    p.pathOptimizationRange = p.radius * 30.0f;
    p.separationWeight = 2.0f;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO | DT_CROWD_OBSTACLE_AVOIDANCE |
                    DT_CROWD_SEPARATION;
    p.obstacleAvoidanceType = 0;
    // The index of the filter that MakeCrowd sets up; another one would not have the walk flag set
    // there.
    p.queryFilterType = 0;
    return p;
}

// A stopped agent gets a top speed of 0 but keeps its target in the crowd, so it can go on without
// asking for a path again.
float WantedSpeed(const NavAgent& a) { return a.isStopped() ? 0.0f : a.speed; }

// Hashes the raw bytes in order, so the same triangles gathered in another order give another key
// and are built again. Any setting that changes the mesh must be among the numbers, or a stale
// mesh would be found.
uint64_t KeyOf(const NavGeometry& g, const NavBuildSettings& s) {
    Fnv1a h;
    h.Add(g.vertices.data(), g.vertices.size() * sizeof(float));
    h.Add(g.triangles.data(), g.triangles.size() * sizeof(int));
    h.Add(g.blocking.data(), g.blocking.size());
    const float numbers[] = {s.agentRadius, s.agentHeight, s.agentClimb, s.agentSlope, s.cellSize,
                             static_cast<float>(s.tileSize)};
    h.Add(numbers, sizeof(numbers));
    return h.value();
}

// Meshes built in this run, by what they were built from: loading a scene again (another round
// on the same map) takes a copy instead of building again. The last few are kept.
struct CachedMesh {
    uint64_t key;
    std::unique_ptr<NavMesh> mesh;
};
constexpr size_t kCachedMeshes = 4;

// One cache for the whole process, so it outlives the systems that fill it.
std::vector<CachedMesh>& MeshCache() {
    static std::vector<CachedMesh> cache;
    return cache;
}

}  // namespace

NavSystem* NavSystem::Install(Engine& engine) {
    NavSystem* system = engine.AddModule(std::unique_ptr<NavSystem>(new NavSystem(engine)));
    // Components already active before the system existed could not report to it, so they are
    // picked up here.
    for (GameObject* o : engine.objects()) {
        for (const auto& c : o->components()) {
            if (!c->isActiveAndEnabled()) continue;
            if (auto* s = dynamic_cast<NavMeshSurface*>(c.get())) system->AddSurface(s);
            if (auto* a = dynamic_cast<NavAgent*>(c.get())) system->AddAgent(a);
        }
    }
    return system;
}

NavSystem* NavSystem::Current() { return Engine::CurrentModule<NavSystem>(); }

NavSystem::NavSystem(Engine& engine) : _engine(&engine) {}

NavSystem::~NavSystem() {
    // Agents may outlive the system, so their links back to it are cut. The crowd is freed in the
    // body, before the _mesh member it points into is destroyed.
    for (NavAgent* a : _agents) {
        a->_system = nullptr;
        a->_slot = -1;
        a->_listIndex = -1;
    }
    dtFreeCrowd(_crowd);
}

void NavSystem::MakeCrowd(int capacity) {
    dtFreeCrowd(_crowd);
    _crowd = nullptr;
    _capacity = 0;
    for (NavAgent* a : _agents) a->_slot = -1;
    if (!_mesh) return;
    _crowd = dtAllocCrowd();
    // On failure the crowd stays null and the capacity 0; agents then stay unseated until a later
    // SetMesh succeeds in making one.
    if (!_crowd || !_crowd->init(capacity, kMaxAgentRadius, _mesh->detour())) {
        Log::Error("navigation: Detour could not make a crowd of {} agents", capacity);
        dtFreeCrowd(_crowd);
        _crowd = nullptr;
        return;
    }
    _crowd->getEditableFilter(0)->setIncludeFlags(NavMesh::kWalkFlag);
    _capacity = capacity;
}

void NavSystem::SetMesh(std::unique_ptr<NavMesh> mesh) {
    _mesh = std::move(mesh);
    // Leaves room to double before the crowd must be remade: 10 agents get 64 places, 50 get 100.
    MakeCrowd(std::max(kFirstCapacity, static_cast<int>(_agents.size()) * 2));
    for (NavAgent* a : _agents) {
        // The new crowd knows no targets, so each destination has to be handed over again.
        a->_destinationDirty = a->_hasDestination;
        Seat(*a);
    }
}

void NavSystem::BuildIfAsked() {
    if (!_buildAsked || _building) return;
    // Cleared before the work, so a build that throws is not tried again every frame, and a
    // request made during the build is kept for the next call.
    _buildAsked = false;
    NavMeshSurface* s = _surfaces.empty() ? nullptr : _surfaces.front();
    if (!s) return;
    _building = true;
    // Resets the flag even when the build throws; left set, it would block every later build.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{_building};
    const auto started = std::chrono::steady_clock::now();
    {
        NavGeometry geometry;
        CollectNavGeometry(*_engine, s->sources(), geometry);
        const NavBuildSettings settings = s->buildSettings();
        const uint64_t key = KeyOf(geometry, settings);
        std::vector<CachedMesh>& cache = MeshCache();
        auto hit = std::find_if(cache.begin(), cache.end(), [key](const CachedMesh& c) { return c.key == key; });
        const bool cached = hit != cache.end();
        std::unique_ptr<NavMesh> mesh;
        if (cached) {
            // The system owns and later drops its mesh, so it takes a copy and the cached one
            // stays for the next load.
            mesh = hit->mesh->Clone();
        } else {
            mesh = NavMesh::Build(geometry, settings);
            // The entry added first goes, however recently it was used. This follows Build, so a
            // failed build costs the cache nothing.
            if (cache.size() == kCachedMeshes) cache.erase(cache.begin());
            cache.push_back({key, mesh->Clone()});
        }
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
        Log::Info("navigation mesh of '{}' {} in {:.1f} ms: {} triangles in, {} polygons in {} tiles", s->name(),
                  cached ? "copied from this run's cache" : "built", ms, geometry.triangleCount(), mesh->polygonCount(),
                  mesh->tileCount());
        SetMesh(std::move(mesh));
    }
}

NavMesh* NavSystem::mesh() {
    BuildIfAsked();
    return _mesh.get();
}

void NavSystem::AddSurface(NavMeshSurface* surface) {
    if (std::find(_surfaces.begin(), _surfaces.end(), surface) != _surfaces.end()) return;
    _surfaces.push_back(surface);
    if (_surfaces.size() > 1)
        Log::Warning("navigation: '{}' is a second navigation surface in the scene; '{}' keeps building the mesh",
                     surface->name(), _surfaces.front()->name());
}

void NavSystem::RemoveSurface(NavMeshSurface* surface) {
    const bool wasFirst = !_surfaces.empty() && _surfaces.front() == surface;
    std::erase(_surfaces, surface);
    // Only the front surface owns the mesh. When it leaves, the mesh is dropped and the agents
    // lose their seats; the next surface in the list, if there is one, is then built at the next
    // call.
    if (!wasFirst) return;
    _buildAsked = !_surfaces.empty();
    SetMesh(nullptr);
}

void NavSystem::SurfaceChanged(NavMeshSurface* surface) {
    if (!_surfaces.empty() && _surfaces.front() == surface) _buildAsked = true;
}

void NavSystem::AddAgent(NavAgent* agent) {
    if (agent->_listIndex >= 0) return;
    agent->_system = this;
    // Set before Seat, which turns away agents without a list index.
    agent->_listIndex = static_cast<int>(_agents.size());
    _agents.push_back(agent);
    Seat(*agent);
}

void NavSystem::RemoveAgent(NavAgent* agent) {
    if (agent->_listIndex < 0) return;
    Unseat(*agent);
    const int i = agent->_listIndex;
    // The last agent fills the gap, so nothing else shifts: removing index 1 of five moves index 4
    // there. When the agent is itself the last, this changes nothing, and its index is cleared
    // only afterwards.
    _agents[i] = _agents.back();
    _agents[i]->_listIndex = i;
    _agents.pop_back();
    agent->_listIndex = -1;
    agent->_system = nullptr;
}

void NavSystem::Unseat(NavAgent& agent) {
    if (_crowd && agent._slot >= 0) _crowd->removeAgent(agent._slot);
    agent._slot = -1;
    agent._velocity = Vec3::zero();
}

void NavSystem::Seat(NavAgent& agent) {
    // Gives up the old place first, or an agent seated twice would leave a second one walking in
    // the crowd.
    Unseat(agent);
    if (!_crowd || agent._listIndex < 0) return;
    Vec3 at;
    // Too far from the mesh, the agent stays unseated, and Prepare tries again each frame.
    if (!_mesh->Nearest(agent.transform()->position(), at)) return;
    // Counts all listed agents, seated or not. The 65th in a crowd of 64 makes one of 128, so the
    // nested Seat calls below find room and do not grow it again.
    if (static_cast<int>(_agents.size()) > _capacity) {
        // The crowd is full: a bigger one takes everyone again.
        MakeCrowd(_capacity * 2);
        for (NavAgent* a : _agents)
            if (a != &agent) {
                a->_destinationDirty = a->_hasDestination;
                Seat(*a);
            }
        if (!_crowd) return;
    }
    const float pos[3] = {at.x, at.y, at.z};
    const float wanted = WantedSpeed(agent);
    const dtCrowdAgentParams params = ParamsOf(agent, wanted);
    agent._slot = _crowd->addAgent(pos, &params);
    if (agent._slot < 0) return;
    agent._seatedSpeed = wanted;
    agent._destinationDirty = agent._hasDestination;
    agent.transform()->set_position(at);
    // Read back after the write, so rounding through the parent's transform does not look like a
    // move made by code.
    agent._written = agent.transform()->localPosition();
}

// A rigid body added since the last frame is made kinematic, mesh or not.
void NavSystem::HoldBody(NavAgent& agent) {
    if (agent._body) return;
    if (auto* body = agent.GetComponent<RigidBody>()) {
        agent._body = Ref<RigidBody>(body);
        // Keeps the physics from moving an object whose position the crowd writes.
        body->isKinematic = true;
    }
}

void NavSystem::Prepare(NavAgent& agent) {
    HoldBody(agent);
    // Judged in the parent's frame: a marker carried by a moving vehicle keeps walking its own
    // way, and only a move made by code puts it somewhere else.
    if (agent._slot < 0 || agent.transform()->localPosition() != agent._written) {
        Seat(agent);
        if (agent._slot < 0) return;
    }
    const float wanted = WantedSpeed(agent);
    // Parameters are sent only when the wanted speed changes. A new radius, height or acceleration
    // goes along with that, or with the next seating.
    if (wanted != agent._seatedSpeed) {
        const dtCrowdAgentParams params = ParamsOf(agent, wanted);
        _crowd->updateAgentParameters(agent._slot, &params);
        agent._seatedSpeed = wanted;
    }
    if (agent._destinationDirty) {
        agent._destinationDirty = false;
        Vec3 goal;
        uint32_t polygon = 0;
        if (_mesh->Nearest(agent._destination, goal, polygon)) {
            // The destination becomes the point on the mesh, so arrival is measured to a place the
            // agent can stand on.
            agent._destination = goal;
            agent._arrived = false;
            const float pos[3] = {goal.x, goal.y, goal.z};
            _crowd->requestMoveTarget(agent._slot, polygon, pos);
        }
    }
}

void NavSystem::Update(float dt) {
    BuildIfAsked();
    if (!_crowd) {
        for (NavAgent* a : _agents) HoldBody(*a);
        return;
    }
    // Runs before the time check, so agents are seated and given destinations even while time
    // stands still.
    for (size_t i = 0; i < _agents.size(); ++i) Prepare(*_agents[i]);
    if (dt <= 0) return;
    _crowd->update(dt, nullptr);
    for (NavAgent* a : _agents) {
        if (a->_slot < 0) continue;
        const dtCrowdAgent* ca = _crowd->getAgent(a->_slot);
        Transform* t = a->transform();
        const Vec3 velocity{ca->vel[0], ca->vel[1], ca->vel[2]};
        a->_velocity = velocity;
        t->set_position({ca->npos[0], ca->npos[1], ca->npos[2]});
        // Squares are compared to spare a root: velocity (0.06, 0, 0.06) gives 0.0072, under 0.01,
        // and does not turn the agent.
        if (a->updateRotation && velocity.x * velocity.x + velocity.z * velocity.z > kTurnSpeed * kTurnSpeed)
            t->set_rotation(Quat::LookRotation({velocity.x, 0, velocity.z}));
        a->_written = t->localPosition();
        if (a->_hasDestination && !a->_arrived) {
            const float dx = ca->npos[0] - a->_destination.x, dz = ca->npos[2] - a->_destination.z;
            // Height is left out, so only the distance seen from above decides.
            if (dx * dx + dz * dz < kArrival * kArrival) {
                _crowd->resetMoveTarget(a->_slot);
                dtCrowdAgent* arrived = _crowd->getEditableAgent(a->_slot);
                // Dropping the target alone would leave the agent its speed to coast on, so the
                // current, desired and adjusted velocities are cleared as well.
                for (int k = 0; k < 3; ++k) arrived->vel[k] = arrived->dvel[k] = arrived->nvel[k] = 0;
                a->_velocity = Vec3::zero();
                a->_arrived = true;
            }
        }
    }
}

void NavSystem::OnAnimate(float dt) { Update(dt); }

void NavSystem::OnPhysicsStep(float) {
    for (NavAgent* a : _agents) HoldBody(*a);
}

}  // namespace engine
