#pragma once

#include <cstdint>
#include <string>

namespace engine {

// Identifies one live object: a slot in the object table plus the slot's generation, so an id
// of a destroyed object never matches the slot's next tenant.
struct ObjectId {
    uint32_t slot = 0;
    uint32_t generation = 0;

    [[nodiscard]] bool valid() const { return slot != 0; }
    friend bool operator==(const ObjectId&, const ObjectId&) = default;
};

// Base of everything a reference can point at (objects and components). Each one owns a slot
// in a process-wide table; killing it bumps the slot's generation, which is what makes every
// reference to it read as absent from then on.
class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    [[nodiscard]] ObjectId id() const { return _id; }
    // False once destroyed (also between destruction and the memory being freed).
    [[nodiscard]] bool alive() const;

    [[nodiscard]] static bool IsAlive(ObjectId id);
    // The live object with this id, or nullptr.
    [[nodiscard]] static Object* Find(ObjectId id);

protected:
    // Marks the object dead: every reference to it is absent from now on.
    void Kill();

private:
    ObjectId _id;
};

}  // namespace engine
