/*
 * Runs the world of game objects: creates and destroys them, calls component hooks and modules in
 * a fixed order, and resumes coroutines. Step drives a frame: pending starts, physics steps,
 * input, frame hooks, routines, animation, late hooks, render, then the end of the frame. Refresh
 * decides from the flags of a component and its object whether it must be created, activated or
 * deactivated. Hooks may change the world while lists are being walked, so removal leaves null
 * entries or flags, and Compact clears them out later. Destroyed objects keep their memory until
 * then.
 */
#include "engine/core/engine.h"

#include "engine/core/guard.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>

namespace engine {
namespace {

Engine* g_current = nullptr;

const char* const kHookNames[3] = {"OnFrame", "OnLateFrame", "OnPhysicsStep"};

// Pre-order list of the subtree (parents before children).
void CollectTree(GameObject* root, std::vector<GameObject*>& out) {
    out.push_back(root);
    for (Transform* child : root->transform()->children()) CollectTree(child->gameObject(), out);
}

}  // namespace

Engine::Engine() {
    _previous = g_current;
    g_current = this;
    // Transforms never take part in the per-frame hooks.
    TypeOf<Transform>().missingHooks = kHookFrame | kHookLateFrame | kHookPhysicsStep;
    // A new world's failures are new, even where an earlier one failed the same way.
    ForgetReportedThrows();
}

// The scene goes first, so its last hooks can still use the modules. Coroutine frames not yet
// finished are destroyed next; finished routines have an empty root.
Engine::~Engine() {
    ClearScene();
    for (auto& r : _routines)
        if (r->root) r->root.destroy();
    _routines.clear();
    // The last added goes first; a module may still find the ones added before it.
    while (!_modules.empty()) {
        if (EngineModule* m = _modules.back().module.get()) RemoveModule(m);
        else _modules.pop_back();
    }
    _retiredModules.clear();
    if (g_current == this) g_current = _previous;
}

Engine& Engine::Current() {
    if (!g_current) throw Error("no engine is running");
    return *g_current;
}

Engine* Engine::CurrentOrNull() { return g_current; }

// ---------------------------------------------------------------------------------------------
// The frame

namespace {
// Adds the time since the last mark to a phase's sum, when profiling.
class PhaseClock {
public:
    explicit PhaseClock(bool on) : _on(on) {
        if (_on) _last = std::chrono::steady_clock::now();
    }
    void Mark(double& phase) {
        if (!_on) return;
        const auto now = std::chrono::steady_clock::now();
        phase += std::chrono::duration<double>(now - _last).count();
        _last = now;
    }

private:
    bool _on;
    std::chrono::steady_clock::time_point _last{};
};
}  // namespace

void Engine::Step(float realDt) {
    PhaseClock clock(_profiling);
    if (_profiling) ++_profile.frames;
    // Written as a negation so that NaN, which fails the comparison, also becomes 0.
    if (!(realDt >= 0)) realDt = 0;
    ++_frame;
    _unscaledDeltaTime = realDt;
    _unscaledTime += realDt;
    // Only scaled time is capped, so after a long stall the game moves on by at most kMaxFrameTime
    // times the scale, while unscaled time follows the real clock.
    _deltaTime = std::min(realDt, kMaxFrameTime) * _timeScale;
    _time += _deltaTime;

    RunStarts();
    clock.Mark(_profile.frameSteps);

    if (_deltaTime > 0) {
        _accumulator += _deltaTime;
        // With a fixed step of 0.02 and 0.05 in the accumulator, two steps run if the cap allows
        // them, and 0.01 stays for the next frame. The cap keeps a slow frame from causing ever
        // more physics work.
        int steps = 0;
        // A hair of tolerance so a frame of exactly one fixed step is not lost to rounding.
        while (_accumulator + 1e-7 >= _fixedDt && steps < kMaxPhysicsStepsPerFrame) {
            _accumulator -= _fixedDt;
            ++steps;
            // A component created in the previous step must be started before RunHook will call
            // it.
            RunStarts();
            _inPhysics = true;
            RunHook<2>();
            RunModules("physics", &EngineModule::OnPhysicsStep, _fixedDt);
            _inPhysics = false;
        }
        // A whole step is left here only when the cap stopped the loop; whole steps are then
        // dropped and the fraction kept, so 0.07 with a step of 0.02 leaves about 0.01.
        if (_accumulator >= _fixedDt) _accumulator = std::fmod(_accumulator, static_cast<double>(_fixedDt));
        if (_accumulator < 0) _accumulator = 0;
    }
    clock.Mark(_profile.physics);

    RunModules("input", &EngineModule::OnInput);
    clock.Mark(_profile.other);

    RunStarts();
    RunHook<0>();
    clock.Mark(_profile.frameSteps);
    RunRoutines();
    clock.Mark(_profile.routines);
    RunModules("animation", &EngineModule::OnAnimate, _deltaTime);
    RunHook<1>();
    clock.Mark(_profile.lateSteps);
    RunModules("render", &EngineModule::OnRender);
    clock.Mark(_profile.render);
    EndOfFrame();
    RunModules("end-of-frame", &EngineModule::OnEndFrame);
    clock.Mark(_profile.other);
}

template <typename... A>
void Engine::RunModules(const char* what, void (EngineModule::*step)(A...), A... args) {
    // By index: a module may add another while it runs, or remove one (it is kept until the
    // pass is over).
    ++_modulePasses;
    // A removed module leaves a null entry, so the indexes stay valid until the outermost pass
    // ends and RetireModules closes the gaps. The size is read again on every turn, so a module
    // added during the pass also runs in it.
    for (size_t i = 0; i < _modules.size(); ++i) {
        EngineModule* m = _modules[i].module.get();
        if (!m) continue;
        try {
            (m->*step)(args...);
        } catch (const std::exception& e) {
            Log::Error("{} module threw: {}", what, e.what());
        }
    }
    if (--_modulePasses == 0) RetireModules();
}

void Engine::RunStarts() {
    // Starts may create components that must start too, before the same frame step.
    for (int round = 0; round < 64 && !_pendingStarts.empty(); ++round) {
        // The batch is swapped out so that OnStart can queue more while this one is walked; the
        // next round takes those. After 64 rounds the rest stay queued for the next call, which
        // stops an endless chain of starts from hanging the frame.
        _startBatch.swap(_pendingStarts);
        for (Ref<Component>& ref : _startBatch) {
            Component* c = ref.get();
            if (!c) continue;
            c->_startQueued = false;
            // An inactive component waits for its next activation to queue its start again.
            if (!c->_active || c->_started || c->_destroyed) continue;
            c->_started = true;
            CallGuarded(c, "OnStart", [c] { c->OnStart(); });
        }
        _startBatch.clear();
    }
}

template <int Hook>
void Engine::RunHook() {
    std::vector<Component*>& list = _hooks[Hook];
    // The count is fixed at the start: a component hooked during the pass lands behind it and
    // first runs in the next pass. Unhooked ones turn null in place, so no index shifts.
    const size_t n = list.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = list[i];
        if (!c || !c->_active || !c->_started) continue;
        if constexpr (Hook == 2) {
            // An object marked for destruction gets no further physics callbacks.
            if (c->_owner->_destroyPending || c->_removalPending) continue;
        }
        CallGuarded(c, kHookNames[Hook], [c] {
            if constexpr (Hook == 0) c->OnFrame();
            else if constexpr (Hook == 1) c->OnLateFrame();
            else c->OnPhysicsStep();
        });
    }
}

template void Engine::RunHook<0>();
template void Engine::RunHook<1>();
template void Engine::RunHook<2>();

// ---------------------------------------------------------------------------------------------
// Lifecycle

void Engine::Attached(GameObject* owner, Component* c) {
    c->_owner = owner;
    if (!owner->_constructing) Refresh(c);
}

// Compares the state the component should have with _active and calls a hook only on a difference,
// so calling it again without a change does nothing. OnCreate may destroy or disable the component
// or deactivate its object, so the flags are read again after it; the copy in inHierarchy may be
// out of date by then.
void Engine::Refresh(Component* c) {
    if (c->_destroyed) return;
    GameObject* o = c->_owner;
    if (!o || o->_constructing || o->_dead) return;
    const bool inHierarchy = o->_activeInHierarchy;
    if (inHierarchy && !c->_created) CreateComponent(c);
    if (c->_destroyed) return;
    const bool want = inHierarchy && c->_enabled && c->_created && o->_activeInHierarchy;
    if (want && !c->_active) ActivateComponent(c);
    else if (!want && c->_active) DeactivateComponent(c);
}

void Engine::RefreshTree(GameObject* root) {
    std::vector<GameObject*> tree;
    CollectTree(root, tree);
    for (GameObject* o : tree) {
        if (o->_dead) continue;
        // Walked by index because a hook may add a component, which can move the vector's storage.
        for (size_t i = 0; i < o->_components.size(); ++i) Refresh(o->_components[i].get());
    }
}

void Engine::CreateComponent(Component* c) {
    c->_created = true;
    const uint32_t missing = c->_type->missingHooks;
    for (int k = 0; k < 3; ++k) {
        // A set bit k keeps the type out of hook list k, so RunHook spends no time on it;
        // Transform has all three bits set.
        if (missing & (1u << k)) continue;
        c->_hookIndex[k] = static_cast<int32_t>(_hooks[k].size());
        _hooks[k].push_back(c);
    }
    CallGuarded(c, "OnCreate", [c] { c->OnCreate(); });
}

void Engine::ActivateComponent(Component* c) {
    c->_active = true;
    // The start waits in a queue rather than running here, and the flag keeps a component that is
    // switched off and on before RunStarts from being queued twice.
    if (!c->_started && !c->_startQueued) {
        c->_startQueued = true;
        _pendingStarts.emplace_back(c);
    }
    CallGuarded(c, "OnActivate", [c] { c->OnActivate(); });
}

void Engine::DeactivateComponent(Component* c) {
    c->_active = false;
    CallGuarded(c, "OnDeactivate", [c] { c->OnDeactivate(); });
}

void Engine::Unhook(Component* c, int hook) {
    int32_t& index = c->_hookIndex[hook];
    if (index < 0) return;
    // Nulled, not erased, because RunHook may be walking this list and other components store
    // their positions in it; Compact closes the gap.
    _hooks[hook][static_cast<size_t>(index)] = nullptr;
    index = -1;
    _hooksDirty = true;
}

void Engine::UnhookAll(Component* c) {
    for (int k = 0; k < 3; ++k) Unhook(c, k);
}

void Engine::SetActiveInHierarchy(GameObject* root, bool active) {
    // Flags first, for the whole subtree, so every hook sees the final state; then the hooks,
    // parents first on activation and children first on deactivation.
    std::vector<GameObject*> changed;
    auto walk = [&](auto& self, GameObject* o, bool parentActive) -> void {
        const bool now = parentActive && o->_activeSelf;
        if (now != o->_activeInHierarchy) {
            o->_activeInHierarchy = now;
            changed.push_back(o);
        }
        for (Transform* child : o->_transform->children()) self(self, child->gameObject(), now);
    };
    const Transform* parent = root->_transform->parent();
    walk(walk, root, parent ? parent->gameObject()->_activeInHierarchy : true);
    if (changed.empty() || root->_constructing) return;
    if (active) {
        for (GameObject* o : changed) {
            if (o->_dead || o->_constructing) continue;
            for (size_t i = 0; i < o->_components.size(); ++i) Refresh(o->_components[i].get());
        }
    } else {
        // Going backwards through a parents-first list gives children first: root, child,
        // grandchild is visited as grandchild, child, root.
        for (auto it = changed.rbegin(); it != changed.rend(); ++it) {
            GameObject* o = *it;
            if (o->_dead) continue;
            for (size_t i = 0; i < o->_components.size(); ++i) {
                Component* c = o->_components[i].get();
                // Leaving the hierarchy ends routines; disabling a component alone does not.
                ++c->_routineEpoch;
                _routinesDirty = true;
                Refresh(c);
            }
        }
    }
}

void Engine::SetTreeConstructing(GameObject* root, bool value) {
    root->_constructing = value;
    for (Transform* child : root->_transform->children()) SetTreeConstructing(child->gameObject(), value);
}

void Engine::BeginConstruction(GameObject* root) { SetTreeConstructing(root, true); }

void Engine::EndConstruction(GameObject* root) {
    // The construction marks must be cleared first, since Refresh ignores objects that still carry
    // them. The active flags are then set for the whole tree before any hook runs.
    SetTreeConstructing(root, false);
    const Transform* parent = root->_transform->parent();
    const bool parentActive = parent ? parent->gameObject()->_activeInHierarchy : true;
    auto flags = [&](auto& self, GameObject* o, bool up) -> void {
        o->_activeInHierarchy = up && o->_activeSelf;
        for (Transform* child : o->_transform->children()) self(self, child->gameObject(), o->_activeInHierarchy);
    };
    flags(flags, root, parentActive);
    // Depth-first in child order, each object's components in order, each created and then
    // activated at once.
    RefreshTree(root);
}

// ---------------------------------------------------------------------------------------------
// Objects

GameObject* Engine::CreateObject(std::string name) {
    auto owned = std::unique_ptr<GameObject>(new GameObject(std::move(name)));
    GameObject* o = owned.get();
    o->_engine = this;
    _objects.push_back(std::move(owned));
    auto t = std::make_unique<Transform>();
    o->_transform = t.get();
    o->Attach(std::move(t), TypeOf<Transform>());
    return o;
}

bool Engine::IsDead(const GameObject* o) { return o->_dead; }

std::vector<GameObject*> Engine::objects() const {
    std::vector<GameObject*> out;
    out.reserve(_objects.size());
    for (const auto& o : _objects)
        if (o && !o->_dead) out.push_back(o.get());
    return out;
}

void Engine::MarkForDestroy(GameObject* root) {
    std::vector<GameObject*> tree;
    CollectTree(root, tree);
    for (GameObject* o : tree) {
        // A part of the tree that was marked earlier has been told already; without this test its
        // components would get OnMarkedForDestroy twice.
        if (o->_destroyPending) continue;
        o->_destroyPending = true;
        for (size_t i = 0; i < o->_components.size(); ++i) {
            Component* c = o->_components[i].get();
            if (c->_destroyed) continue;
            CallGuarded(c, "OnMarkedForDestroy", [c] { c->OnMarkedForDestroy(); });
        }
    }
}

void Engine::Destroy(GameObject* object, float delaySeconds) {
    if (!object || object->_dead) return;
    if (delaySeconds > 0) {
        // Stored by id, since the target may be gone when the time comes. The due time is in
        // scaled time: at _time 12 a delay of 3 is due at 15, and a time scale of 0 holds it back.
        _delayed.push_back({object->id(), _time + delaySeconds});
        return;
    }
    if (object->_destroyPending) return;
    MarkForDestroy(object);
    _destroyQueue.push_back(object->id());
}

void Engine::Destroy(Component* component, float delaySeconds) {
    if (!component || component->_destroyed) return;
    if (dynamic_cast<Transform*>(component)) {
        Log::Error("a Transform cannot be removed from '{}'; destroy the object instead", component->name());
        return;
    }
    if (delaySeconds > 0) {
        _delayed.push_back({component->id(), _time + delaySeconds});
        return;
    }
    if (component->_removalPending) return;
    component->_removalPending = true;
    CallGuarded(component, "OnMarkedForDestroy", [component] { component->OnMarkedForDestroy(); });
    _destroyQueue.push_back(component->id());
}

void Engine::DestroyImmediate(GameObject* object) {
    if (!object || object->_dead) return;
    // Deactivation first, children before parents.
    if (object->_activeInHierarchy && !object->_constructing) {
        // Switched off for the walk only, so the subtree counts as inactive and gets its
        // OnDeactivate hooks; the object's own setting is put back afterwards.
        const bool self = object->_activeSelf;
        object->_activeSelf = false;
        SetActiveInHierarchy(object, false);
        object->_activeSelf = self;
    }
    std::vector<GameObject*> tree;
    CollectTree(object, tree);
    // The whole tree is marked dead before the first OnDestroy, so a hook that tries to destroy
    // another object of this tree returns at once, and Refresh no longer touches any of them.
    for (GameObject* o : tree) o->_dead = true;
    // Then destruction, children before parents.
    for (auto it = tree.rbegin(); it != tree.rend(); ++it) {
        GameObject* o = *it;
        for (size_t i = 0; i < o->_components.size(); ++i) {
            Component* c = o->_components[i].get();
            if (c->_destroyed) continue;
            ++c->_routineEpoch;
            UnhookAll(c);
            c->_destroyed = true;
            if (c->_created) CallGuarded(c, "OnDestroy", [c] { c->OnDestroy(); });
        }
    }
    if (Transform* parent = object->_transform->parent()) {
        auto& siblings = parent->_children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), object->_transform), siblings.end());
        object->_transform->_parent = nullptr;
    }
    // Refs turn absent last; the memory stays until the end of the frame so pointers held
    // during the frame never dangle.
    for (GameObject* o : tree) {
        for (auto& c : o->_components) c->Kill();
        o->Kill();
    }
    _objectsDirty = true;
    _routinesDirty = true;
}

void Engine::DestroyImmediate(Component* component) {
    if (!component || component->_destroyed) return;
    if (dynamic_cast<Transform*>(component)) {
        Log::Error("a Transform cannot be removed from '{}'; destroy the object instead", component->name());
        return;
    }
    GameObject* o = component->_owner;
    ++component->_routineEpoch;
    _routinesDirty = true;
    if (component->_active) DeactivateComponent(component);
    UnhookAll(component);
    component->_destroyed = true;
    if (component->_created) CallGuarded(component, "OnDestroy", [component] { component->OnDestroy(); });
    component->Kill();
    // The component's memory is kept until Compact, so one of its own hooks can destroy it and
    // still return into live memory. The owner is noted by id because it may be gone by then.
    if (o) _componentsToCompact.push_back(o->id());
}

void Engine::DestroyNow(Object* target) {
    if (auto* o = dynamic_cast<GameObject*>(target)) DestroyImmediate(o);
    else if (auto* c = dynamic_cast<Component*>(target)) DestroyImmediate(c);
}

void Engine::ClearScene() {
    // Every object is deactivated before any is destroyed.
    std::vector<GameObject*> roots;
    for (const auto& o : _objects)
        if (o && !o->_dead && !o->_transform->parent()) roots.push_back(o.get());
    for (GameObject* r : roots)
        if (!r->_dead && r->_activeInHierarchy) {
            const bool self = r->_activeSelf;
            r->_activeSelf = false;
            SetActiveInHierarchy(r, false);
            r->_activeSelf = self;
        }
    for (GameObject* r : roots) DestroyImmediate(r);
    _destroyQueue.clear();
    _delayed.clear();
    Compact();
}

void Engine::EndOfFrame() {
    // Delayed destroys that are due join this frame's queue.
    if (!_delayed.empty()) {
        for (size_t i = 0; i < _delayed.size();) {
            if (_delayed[i].due <= _time + 1e-9) {
                // The id is copied and the entry erased before OnMarkedForDestroy runs, because
                // that hook may add delayed destroys and move the vector. The index stays put, as
                // the next entry has slid into this place.
                const ObjectId id = _delayed[i].id;
                _delayed.erase(_delayed.begin() + static_cast<std::ptrdiff_t>(i));
                if (Object* target = Object::Find(id)) {
                    if (auto* o = dynamic_cast<GameObject*>(target)) {
                        if (!o->_destroyPending) MarkForDestroy(o);
                    } else if (auto* c = dynamic_cast<Component*>(target)) {
                        c->_removalPending = true;
                    }
                    // The same target may already be in the queue; the second entry does nothing,
                    // as a destroyed object is not destroyed again.
                    _destroyQueue.push_back(id);
                }
            } else {
                ++i;
            }
        }
    }
    // OnDestroy may destroy more; keep going until the queue is empty.
    for (int round = 0; round < 64 && !_destroyQueue.empty(); ++round) {
        _destroyBatch.swap(_destroyQueue);
        for (ObjectId id : _destroyBatch)
            if (Object* target = Object::Find(id)) DestroyNow(target);
        _destroyBatch.clear();
    }
    Compact();
}

void Engine::Compact() {
    if (_hooksDirty) {
        for (int k = 0; k < 3; ++k) {
            auto& list = _hooks[k];
            // w is where the next live entry goes: A, null, B becomes A, B, and B's stored index
            // changes from 2 to 1. Order is kept, so hooks go on running in the order the
            // components were created.
            size_t w = 0;
            for (size_t r = 0; r < list.size(); ++r) {
                if (!list[r]) continue;
                list[r]->_hookIndex[k] = static_cast<int32_t>(w);
                list[w++] = list[r];
            }
            list.resize(w);
        }
        _hooksDirty = false;
    }
    // Held back during RunRoutines, which walks the list by index; the dirty flag stays set, so a
    // later call does the work.
    if (_routinesDirty && !_inRoutinePass) {
        for (auto& r : _routines) {
            if (r->done || r->running) continue;
            if (OwnerLetGo(*r)) FinishRoutine(*r);
        }
        std::erase_if(_routines, [](const std::unique_ptr<RoutineState>& r) { return r->done && !r->running; });
        _routinesDirty = false;
    }
    for (ObjectId id : _componentsToCompact)
        if (auto* o = static_cast<GameObject*>(Object::Find(id)))
            std::erase_if(o->_components, [](const std::unique_ptr<Component>& c) { return c->_destroyed; });
    _componentsToCompact.clear();
    if (_objectsDirty) {
        // Dead objects leave the list here, the one place no caller holds pointers into it.
        for (auto& o : _objects)
            if (o && o->_dead) _deadObjects.push_back(std::move(o));
        // The dead are out of the list before _deadObjects.clear() runs their destructors, so code
        // called from a destructor meets a list that is already in order.
        std::erase_if(_objects, [](const std::unique_ptr<GameObject>& o) { return !o; });
        _deadObjects.clear();
        _objectsDirty = false;
    }
}

// ---------------------------------------------------------------------------------------------
// Routines

bool Engine::OwnerLetGo(const RoutineState& r) {
    // The alive test must come first, as ownerPtr may point to freed memory once the owner is
    // gone.
    return !Object::IsAlive(r.owner) || r.ownerPtr->_routineEpoch != r.epoch;
}

RoutineHandle Engine::StartRoutine(Component* owner, Routine routine) {
    if (!owner || owner->_destroyed || !owner->alive()) {
        Log::Error("StartRoutine on a destroyed component");
        return {};
    }
    Routine::Handle h = routine.release();
    if (!h) return {};
    auto state = std::make_unique<RoutineState>();
    state->id = ++_nextRoutineId;
    state->owner = owner->id();
    state->ownerPtr = owner;
    state->epoch = owner->_routineEpoch;
    state->root = h;
    state->current = h;
    // A wait finds the routine's state through the promise, so this must be set before the first
    // resume. The state lives on the heap, so r stays valid when _routines grows.
    h.promise().state = state.get();
    RoutineState* r = state.get();
    _routines.push_back(std::move(state));
    // The body runs at once, up to its first wait.
    RoutineState* outer = _runningRoutine;
    _runningRoutine = r;
    r->running = true;
    r->current.resume();
    r->running = false;
    _runningRoutine = outer;
    const uint64_t id = r->id;
    if (h.done() || r->stopRequested || OwnerLetGo(*r))
        FinishRoutine(*r);
    return {id};
}

void Engine::FinishRoutine(RoutineState& r) {
    if (r.done) return;
    // Set before the frame is destroyed, so a destructor of one of the coroutine's locals that
    // stops this routine again finds it done.
    r.done = true;
    _routinesDirty = true;
    if (!r.root) return;
    auto root = Routine::Handle::from_address(r.root.address());
    if (root.done() && root.promise().exception) {
        try {
            std::rethrow_exception(root.promise().exception);
        } catch (const std::exception& e) {
            const Component* c = Object::IsAlive(r.owner) ? r.ownerPtr : nullptr;
            Log::Error("routine of {} on '{}' threw: {}", c ? c->type().name : "?", c ? c->name() : "?", e.what());
        } catch (...) {
            Log::Error("routine threw a non-standard exception");
        }
    }
    // Destroying the outermost frame also destroys the routines it awaits.
    r.root.destroy();
    r.root = {};
    r.current = {};
}

void Engine::StopRoutine(RoutineHandle handle) {
    if (!handle.valid()) return;
    for (auto& r : _routines) {
        if (r->id != handle.id || r->done) continue;
        // A running coroutine must not have its frame destroyed under it, so it is only flagged;
        // the code that resumed it finishes it when control comes back.
        if (r->running) r->stopRequested = true;
        else FinishRoutine(*r);
        return;
    }
}

void Engine::StopAllRoutines(Component* owner) {
    if (!owner) return;
    // Lazily: each routine of an older epoch is dropped the next time the engine looks at it
    // (a routine stopping its own component ends as soon as it suspends).
    ++owner->_routineEpoch;
    _routinesDirty = true;
}

size_t Engine::routineCount() const {
    size_t n = 0;
    for (const auto& r : _routines)
        if (!r->done && !OwnerLetGo(*r)) ++n;
    return n;
}

void Engine::RunRoutines() {
    _inRoutinePass = true;
    // Routines started during the pass have already run up to their first wait, so they are left
    // for the next frame.
    const size_t n = _routines.size();
    for (size_t i = 0; i < n; ++i) {
        RoutineState* r = _routines[i].get();
        if (r->done || r->running) continue;
        if (OwnerLetGo(*r)) {
            FinishRoutine(*r);
            continue;
        }
        // Routines on inactive objects (a copy not yet activated) wait for activation.
        if (!r->ownerPtr->_owner->_activeInHierarchy) continue;
        // Each wait lasts until at least the next frame: one begun in frame 10 is skipped in 10
        // and may go on in 11, even with 0 seconds.
        if (r->waitFrame >= _frame) continue;
        if (r->wait == WaitKind::ScaledSeconds && _time + 1e-9 < r->until) continue;
        if (r->wait == WaitKind::RealSeconds && _unscaledTime + 1e-9 < r->until) continue;
        RoutineState* outer = _runningRoutine;
        _runningRoutine = r;
        r->running = true;
        r->wait = WaitKind::None;
        r->current.resume();
        r->running = false;
        _runningRoutine = outer;
        // Tests the root, not current, since an awaited child may finish while the outer routine
        // goes on.
        if (r->stopRequested || Routine::Handle::from_address(r->root.address()).done() ||
            OwnerLetGo(*r))
            FinishRoutine(*r);
    }
    // Finished routines leave the list at the end of the frame, with any stopped meanwhile.
    _inRoutinePass = false;
}

namespace detail {
void BeginWait(Routine::Handle h, WaitKind kind, double seconds) {
    RoutineState* r = h.promise().state;
    Engine& e = Engine::Current();
    // h is the innermost coroutine, the one to resume; resuming an outer one would run it while it
    // still awaits its child.
    r->current = h;
    r->wait = kind;
    r->waitFrame = e.frameCount();
    if (kind == WaitKind::ScaledSeconds) r->until = e.time() + seconds;
    else if (kind == WaitKind::RealSeconds) r->until = e.unscaledTime() + seconds;
    else r->until = 0;
}
}  // namespace detail

// Hands control straight to the routine that awaited this one and makes it current. The outermost
// has no continuation, so the no-op handle returns control to whoever called resume, and its frame
// is kept until FinishRoutine destroys it.
std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
    promise_type& p = h.promise();
    if (p.continuation) {
        if (p.state) p.state->current = p.continuation;
        return p.continuation;
    }
    return std::noop_coroutine();
}

// Starts the child at once on the parent's state, so both count as one routine with one id, and a
// wait inside the child holds up the whole chain.
std::coroutine_handle<> Routine::await_suspend(Handle parent) noexcept {
    promise_type& child = _handle.promise();
    child.state = parent.promise().state;
    child.continuation = parent;
    if (child.state) child.state->current = _handle;
    return _handle;
}

// ---------------------------------------------------------------------------------------------
// Modules and free helpers

size_t detail::NextModuleKey() {
    static size_t next = 0;
    return next++;
}

void Engine::AddOwnedModule(std::unique_ptr<EngineModule> module, size_t key) {
    // Keys index this table directly: a first module with key 3 makes it 4 long, with null for the
    // others. A later module with the same key takes over the look-up.
    if (_latestModule.size() <= key) _latestModule.resize(key + 1, nullptr);
    _latestModule[key] = module.get();
    _modules.push_back({std::move(module), key});
}

void Engine::RemoveModule(EngineModule* module) {
    if (!module) return;
    auto it = std::find_if(_modules.begin(), _modules.end(), [&](const ModuleEntry& e) { return e.module.get() == module; });
    if (it == _modules.end()) return;
    const size_t key = it->key;
    // Moving the pointer out leaves a null entry, which the search below and RunModules skip. The
    // newest remaining module with the same key becomes the one found again.
    std::unique_ptr<EngineModule> owned = std::move(it->module);
    // Out of the look-up first, so nothing finds it while it goes.
    if (_latestModule[key] == module) {
        _latestModule[key] = nullptr;
        for (auto e = _modules.rbegin(); e != _modules.rend(); ++e)
            if (e->key == key && e->module) {
                _latestModule[key] = e->module.get();
                break;
            }
    }
    if (_modulePasses > 0) {
        // The module may be the one now running, so it is kept alive until the outermost pass
        // ends.
        _retiredModules.push_back(std::move(owned));
        return;
    }
    _modules.erase(it);
    owned.reset();
}

void Engine::RetireModules() {
    std::erase_if(_modules, [](const ModuleEntry& e) { return !e.module; });
    _retiredModules.clear();
}

// These act on the current engine and throw when there is none.
void Destroy(GameObject* object, float delaySeconds) { Engine::Current().Destroy(object, delaySeconds); }
void Destroy(Component* component, float delaySeconds) { Engine::Current().Destroy(component, delaySeconds); }
void DestroyImmediate(GameObject* object) { Engine::Current().DestroyImmediate(object); }
void DestroyImmediate(Component* component) { Engine::Current().DestroyImmediate(component); }

}  // namespace engine
