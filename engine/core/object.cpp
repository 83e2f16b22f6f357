/*
 * Keeps the table that resolves an ObjectId to its live object. The constructor reuses a freed
 * slot or appends one, Kill empties it, and lookups compare generations. The table has no lock, so
 * objects must not be made or destroyed on several threads at once.
 */
#include "engine/core/object.h"

#include <vector>

namespace engine {
namespace {

struct Slot {
    Object* object = nullptr;
    uint32_t generation = 1;
};

// Slot 0 is never handed out, so a default ObjectId is never alive.
struct ObjectTable {
    std::vector<Slot> slots{Slot{}};
    std::vector<uint32_t> free;
};

ObjectTable& Table() {
    static ObjectTable table;
    return table;
}

}  // namespace

Object::Object() {
    ObjectTable& t = Table();
    uint32_t slot;
    if (!t.free.empty()) {
        slot = t.free.back();
        t.free.pop_back();
    } else {
        slot = static_cast<uint32_t>(t.slots.size());
        t.slots.push_back(Slot{});
    }
    t.slots[slot].object = this;
    _id = ObjectId{slot, t.slots[slot].generation};
}

Object::~Object() { Kill(); }

void Object::Kill() {
    ObjectTable& t = Table();
    if (!_id.valid()) return;
    Slot& s = t.slots[_id.slot];
    // _id survives Kill, so the destructor's later call finds a newer generation and does not free
    // the slot twice.
    if (s.generation == _id.generation) {
        s.object = nullptr;
        // Killing {5, 1} moves slot 5 to generation 2; its next tenant is {5, 2}.
        ++s.generation;
        t.free.push_back(_id.slot);
    }
}

bool Object::alive() const { return IsAlive(_id); }

bool Object::IsAlive(ObjectId id) {
    const ObjectTable& t = Table();
    return id.slot != 0 && id.slot < t.slots.size() && t.slots[id.slot].generation == id.generation;
}

Object* Object::Find(ObjectId id) { return IsAlive(id) ? Table().slots[id.slot].object : nullptr; }

}  // namespace engine
