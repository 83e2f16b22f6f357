#pragma once

#include <cstddef>
#include <vector>

namespace engine {

// A component's place in a list of active components; copies start outside every list.
struct RegistrySlot {
    int index = -1;
    RegistrySlot() = default;
    RegistrySlot(const RegistrySlot&) {}
    RegistrySlot& operator=(const RegistrySlot&) { return *this; }
};

// The active (enabled, in an active hierarchy) components of one kind. Components join on
// activation and leave on deactivation or destruction; removal swaps the last entry into the
// gap, so both are O(1) and a whole scene leaving costs nothing quadratic.
template <typename T>
class ActiveRegistry {
public:
    void Add(T* item, RegistrySlot& slot) {
        if (slot.index >= 0) return;
        slot.index = static_cast<int>(_items.size());
        _items.push_back({item, &slot});
    }
    void Remove(RegistrySlot& slot) {
        if (slot.index < 0) return;
        const auto i = static_cast<std::size_t>(slot.index);
        _items[i] = _items.back();
        _items[i].slot->index = static_cast<int>(i);
        _items.pop_back();
        slot.index = -1;
    }
    [[nodiscard]] std::size_t size() const { return _items.size(); }
    [[nodiscard]] T* operator[](std::size_t i) const { return _items[i].item; }

private:
    struct Entry {
        T* item;
        RegistrySlot* slot;
    };
    std::vector<Entry> _items;
};

}  // namespace engine
