#pragma once

#include "engine/core/component.h"
#include "engine/core/engine_module.h"
#include "engine/core/game_object.h"
#include "engine/core/routine.h"

#include <memory>
#include <type_traits>
#include <string>
#include <vector>

namespace engine {

namespace detail {
size_t NextModuleKey();
// A small number per module type, so a look-up is one index.
template <typename T>
size_t ModuleKey() {
    static const size_t key = NextModuleKey();
    return key;
}
}  // namespace detail

// Runs the frame: time, starts, physics steps, input, frame steps, routines, animation, late
// steps, rendering and the end of the frame. Owns every object of the scene. One engine is
// current at a time; the static services (Time, finds, Destroy) act on it.
// Where the frames' time went, in seconds summed over the frames since profiling was switched
// on (benchmarks read it; nothing is measured while it is off).
struct FrameProfile {
    double physics = 0;     // physics steps: the components' hooks and the world
    double frameSteps = 0;  // starts and frame steps
    double routines = 0;
    double lateSteps = 0;   // animation and late steps
    double render = 0;      // visibility, drawing and the listener
    double other = 0;       // input and the end of the frame
    uint64_t frames = 0;
};

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    [[nodiscard]] static Engine& Current();
    [[nodiscard]] static Engine* CurrentOrNull();

    // Runs exactly one frame that lasted realDt seconds.
    void Step(float realDt);

    // Time
    static constexpr float kMaxFrameTime = 1.0f / 3.0f;
    static constexpr int kMaxPhysicsStepsPerFrame = 8;
    [[nodiscard]] float deltaTime() const { return _inPhysics ? _fixedDt : _deltaTime; }
    [[nodiscard]] float unscaledDeltaTime() const { return _unscaledDeltaTime; }
    [[nodiscard]] float fixedDeltaTime() const { return _fixedDt; }
    void set_fixedDeltaTime(float dt) { _fixedDt = dt > 0 ? dt : _fixedDt; }
    [[nodiscard]] double time() const { return _time; }
    [[nodiscard]] double unscaledTime() const { return _unscaledTime; }
    [[nodiscard]] float timeScale() const { return _timeScale; }
    void set_timeScale(float s) { _timeScale = s < 0 ? 0 : s; }
    [[nodiscard]] uint64_t frameCount() const { return _frame; }
    // Starts (with a clean slate) or stops timing the frame's phases.
    void set_profiling(bool on) {
        _profiling = on;
        _profile = {};
    }
    [[nodiscard]] const FrameProfile& profile() const { return _profile; }
    [[nodiscard]] bool inPhysicsStep() const { return _inPhysics; }

    // Objects
    GameObject* CreateObject(std::string name);
    // Every live object in creation order (inactive ones included).
    [[nodiscard]] std::vector<GameObject*> objects() const;
    // Calls f on every live object in creation order without making a list; f returns true to
    // stop early. Objects made during the walk are not visited.
    template <typename F>
    void ForEachObject(F&& f) const {
        const size_t n = _objects.size();
        for (size_t i = 0; i < n; ++i) {
            GameObject* o = _objects[i].get();
            if (o && !IsDead(o) && f(o)) return;
        }
    }
    void Destroy(GameObject* object, float delaySeconds = 0);
    void Destroy(Component* component, float delaySeconds = 0);
    void DestroyImmediate(GameObject* object);
    void DestroyImmediate(Component* component);
    // Destroys every object (deactivation first, then destruction).
    void ClearScene();

    // Building copies and scenes: objects made between Begin and End run no lifecycle until End
    // creates and activates the tree depth-first.
    void BeginConstruction(GameObject* root);
    void EndConstruction(GameObject* root);

    // Routines
    RoutineHandle StartRoutine(Component* owner, Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines(Component* owner);
    [[nodiscard]] size_t routineCount() const;

    // Modules. The engine owns every module from AddModule until RemoveModule or its own end,
    // which comes after the scene is gone (components may still talk to their modules while
    // they are destroyed); the last added goes first. They run in the order they were added.
    template <typename T>
    T* AddModule(std::unique_ptr<T> module) {
        static_assert(std::is_base_of_v<EngineModule, T>, "a module derives from EngineModule");
        T* p = module.get();
        if (p) AddOwnedModule(std::move(module), detail::ModuleKey<T>());
        return p;
    }
    // Destroys the module; inside a module pass, once the pass is over (it runs no more).
    void RemoveModule(EngineModule* module);
    // The one look-up of a module: the most recently added module of exactly type T that is
    // still there, or null. Absence has one meaning everywhere: there is nothing to talk to, so
    // callers do nothing and the static services read their neutral values.
    template <typename T>
    [[nodiscard]] T* FindModule() const {
        const size_t key = detail::ModuleKey<T>();
        return key < _latestModule.size() ? static_cast<T*>(_latestModule[key]) : nullptr;
    }
    // The same on the current engine: null also when no engine is running.
    template <typename T>
    [[nodiscard]] static T* CurrentModule() {
        const Engine* e = CurrentOrNull();
        return e ? e->FindModule<T>() : nullptr;
    }

    // Lifecycle plumbing used by GameObject, Component and Transform.
    void Refresh(Component* c);
    void RefreshTree(GameObject* root);
    void Attached(GameObject* owner, Component* c);

    // The routine state of the routine running right now (for waits).
    RoutineState* runningRoutine() const { return _runningRoutine; }

private:
    bool _profiling = false;
    FrameProfile _profile;

    static bool IsDead(const GameObject* o);
    friend class GameObject;
    friend class Component;
    friend class Transform;
    void CreateComponent(Component* c);
    void ActivateComponent(Component* c);
    void DeactivateComponent(Component* c);
    void RunStarts();
    // One fixed point of every module, in the order they were added; a module that throws is
    // logged and the rest still run.
    template <typename... A>
    void RunModules(const char* what, void (EngineModule::*step)(A...), A... args);
    template <int Hook>
    void RunHook();
    void RunRoutines();
    // The routine's component is gone, or has ended its routines since this one started.
    static bool OwnerLetGo(const RoutineState& r);
    void FinishRoutine(RoutineState& r);
    void EndOfFrame();
    void DestroyNow(Object* target);
    void Unhook(Component* c, int hook);
    void UnhookAll(Component* c);
    void SetActiveInHierarchy(GameObject* root, bool active);
    void SetTreeConstructing(GameObject* root, bool value);
    void Compact();
    void MarkForDestroy(GameObject* root);

    // Time
    double _time = 0;
    double _unscaledTime = 0;
    float _deltaTime = 0;
    float _unscaledDeltaTime = 0;
    float _fixedDt = 0.02f;
    float _timeScale = 1;
    double _accumulator = 0;
    uint64_t _frame = 0;
    bool _inPhysics = false;

    // Objects in creation order; destroyed ones leave a null that the end of the frame removes,
    // so raw pointers taken during a frame stay valid until then.
    std::vector<std::unique_ptr<GameObject>> _objects;
    bool _objectsDirty = false;
    std::vector<std::unique_ptr<GameObject>> _deadObjects;
    std::vector<ObjectId> _componentsToCompact;
    struct DelayedDestroy {
        ObjectId id;
        double due;
    };
    std::vector<ObjectId> _destroyQueue;
    std::vector<ObjectId> _destroyBatch;
    std::vector<DelayedDestroy> _delayed;

    std::vector<Component*> _hooks[3];
    bool _hooksDirty = false;
    std::vector<Ref<Component>> _pendingStarts;
    std::vector<Ref<Component>> _startBatch;

    std::vector<std::unique_ptr<RoutineState>> _routines;
    RoutineState* _runningRoutine = nullptr;
    uint64_t _nextRoutineId = 0;
    bool _routinesDirty = false;
    bool _inRoutinePass = false;

    struct ModuleEntry {
        std::unique_ptr<EngineModule> module;  // null once removed during a pass
        size_t key;
    };
    void AddOwnedModule(std::unique_ptr<EngineModule> module, size_t key);
    void RetireModules();
    std::vector<ModuleEntry> _modules;
    std::vector<EngineModule*> _latestModule;  // by module key
    std::vector<std::unique_ptr<EngineModule>> _retiredModules;
    int _modulePasses = 0;
    Engine* _previous = nullptr;
};

// The object's engine-wide helpers, as game code calls them.
void Destroy(GameObject* object, float delaySeconds = 0);
void Destroy(Component* component, float delaySeconds = 0);
void DestroyImmediate(GameObject* object);
void DestroyImmediate(Component* component);

// The first component of type T on an active object, in creation order.
template <typename T>
T* FindObjectOfType() {
    T* found = nullptr;
    Engine::Current().ForEachObject([&](GameObject* o) {
        if (o->activeInHierarchy()) found = o->GetComponent<T>();
        return found != nullptr;
    });
    return found;
}
template <typename T>
std::vector<T*> FindObjectsOfType() {
    std::vector<T*> out;
    Engine::Current().ForEachObject([&](GameObject* o) {
        if (o->activeInHierarchy())
            for (T* t : o->GetComponents<T>()) out.push_back(t);
        return false;
    });
    return out;
}

}  // namespace engine
