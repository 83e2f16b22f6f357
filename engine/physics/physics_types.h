#pragma once

#include "engine/math/bounds.h"
#include "engine/math/vec3.h"

#include <cstdint>
#include <vector>

namespace engine {

class Collider;
class GameObject;
class RigidBody;
class Transform;

// How AddForce and AddTorque read their argument.
enum class ForceMode {
    Force,           // newtons, spread over the next physics step
    Acceleration,    // metres per second squared, over the next step, whatever the mass
    Impulse,         // newton-seconds, at once
    VelocityChange,  // metres per second, at once, whatever the mass
};

// Whether a query sees trigger colliders.
enum class QueryTriggerInteraction { Ignore, Collide };

// Axes a body may not move or turn about (bit flags, combinable).
enum RigidbodyConstraints : uint32_t {
    kConstraintsNone = 0,
    kFreezePositionX = 1u << 1,
    kFreezePositionY = 1u << 2,
    kFreezePositionZ = 1u << 3,
    kFreezeRotationX = 1u << 4,
    kFreezeRotationY = 1u << 5,
    kFreezeRotationZ = 1u << 6,
    kFreezePosition = kFreezePositionX | kFreezePositionY | kFreezePositionZ,
    kFreezeRotation = kFreezeRotationX | kFreezeRotationY | kFreezeRotationZ,
    kFreezeAll = kFreezePosition | kFreezeRotation,
};

// An axis-aligned box in world space.

// Every layer at once, for queries.
inline constexpr uint32_t kAllLayers = 0xffffffffu;

// One point where two colliders touch. The normal points away from the other collider, towards
// the collider being told (for a box resting on the ground: up).
struct ContactPoint {
    Vec3 point;
    Vec3 normal;
    // Negative while the shapes overlap.
    float separation = 0;
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

// What a component hears when its object starts touching another. Pointers are valid for the
// duration of the call only.
struct Collision {
    Collider* collider = nullptr;     // the other collider
    RigidBody* rigidbody = nullptr;   // the other collider's body, or null for a static one
    GameObject* gameObject = nullptr; // the other body's object, else the other collider's
    Transform* transform = nullptr;
    // Velocity of the other side relative to this one, at the moment of contact.
    Vec3 relativeVelocity;
    std::vector<ContactPoint> contacts;

    [[nodiscard]] int contactCount() const { return static_cast<int>(contacts.size()); }
    [[nodiscard]] const ContactPoint& GetContact(int i) const { return contacts[static_cast<size_t>(i)]; }
};

// What a ray cast found. Pointers are valid until the end of the frame at most.
struct RaycastHit {
    Vec3 point;
    Vec3 normal;
    float distance = 0;
    Collider* collider = nullptr;
    RigidBody* rigidbody = nullptr;
    // The body's object when the collider belongs to a body, else the collider's own object.
    Transform* transform = nullptr;
};

}  // namespace engine
