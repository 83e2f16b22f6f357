#pragma once

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/type_info.h"

#include <string>

namespace engine {

class GameObject;
class Transform;
class Collider;
class Engine;
struct Collision;
class Routine;

// Identifies a running routine for StopRoutine.
struct RoutineHandle {
    uint64_t id = 0;
    [[nodiscard]] bool valid() const { return id != 0; }
};

// A behaviour on a game object. The engine calls the hooks at the moments the lifecycle names;
// overriding a hook is all a type needs to take part in it.
class Component : public Object {
public:
    Component() = default;
    // A copy takes the serialised state of its source but none of its lifecycle state.
    Component(const Component& other) : Object(), _enabled(other._enabled) {}
    Component& operator=(const Component&) = delete;
    ~Component() override;

    [[nodiscard]] GameObject* gameObject() const { return _owner; }
    [[nodiscard]] Transform* transform() const;
    [[nodiscard]] const std::string& name() const;
    [[nodiscard]] const std::string& tag() const;
    [[nodiscard]] bool CompareTag(const std::string& tag) const;

    [[nodiscard]] bool enabled() const { return _enabled; }
    void set_enabled(bool value);
    // The object is active in the hierarchy and the component is enabled.
    [[nodiscard]] bool isActiveAndEnabled() const { return _active; }

    [[nodiscard]] const TypeInfo& type() const { return *_type; }

    template <typename T>
    T* GetComponent() const;

    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

    // Lifecycle hooks.
    virtual void OnCreate() {}
    virtual void OnActivate() {}
    virtual void OnDeactivate() {}
    virtual void OnStart() {}
    virtual void OnFrame();
    virtual void OnLateFrame();
    virtual void OnPhysicsStep();
    virtual void OnContactEnter(const Collision&) {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}
    virtual void OnBecameVisible() {}
    virtual void OnDestroy() {}
    // Told at once when Destroy marks the object (before the end of the frame), so engine
    // components can leave the physics world immediately.
    virtual void OnMarkedForDestroy() {}

    [[nodiscard]] bool created() const { return _created; }
    [[nodiscard]] bool started() const { return _started; }
    [[nodiscard]] bool destroyed() const { return _destroyed; }

private:
    friend class Engine;
    friend class GameObject;

    GameObject* _owner = nullptr;
    const TypeInfo* _type = nullptr;
    bool _enabled = true;
    bool _created = false;
    bool _active = false;
    bool _started = false;
    bool _startQueued = false;
    bool _destroyed = false;
    bool _removalPending = false;
    // Bumped whenever the component's routines must end; a routine started under an older epoch
    // is dropped instead of resumed.
    uint32_t _routineEpoch = 0;
    int32_t _hookIndex[3] = {-1, -1, -1};
};

}  // namespace engine
