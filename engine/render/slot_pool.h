#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace engine {

// Values addressed by handles of (index, generation). Removing a value moves its slot's
// generation on, so handles to it stop resolving even after the slot is reused.
// Handle needs `index` and `generation` members; generation 0 is reserved for "none".
template <typename Handle, typename T>
class SlotPool {
public:
    Handle Add(T value) {
        std::uint32_t index;
        if (!_free.empty()) {
            index = _free.back();
            _free.pop_back();
        } else {
            index = static_cast<std::uint32_t>(_slots.size());
            _slots.emplace_back();
        }
        Slot& slot = _slots[index];
        slot.value = std::move(value);
        slot.live = true;
        return {index, slot.generation};
    }

    // Null for a removed value or a default handle.
    [[nodiscard]] T* Get(Handle handle) {
        if (handle.index >= _slots.size()) return nullptr;
        Slot& slot = _slots[handle.index];
        return slot.live && slot.generation == handle.generation ? &slot.value : nullptr;
    }
    [[nodiscard]] const T* Get(Handle handle) const {
        return const_cast<SlotPool*>(this)->Get(handle);
    }

    void Remove(Handle handle) {
        if (Get(handle) == nullptr) return;
        Slot& slot = _slots[handle.index];
        slot.live = false;
        slot.value = {};
        if (++slot.generation == 0) slot.generation = 1;
        _free.push_back(handle.index);
    }

    template <typename F>
    void ForEachLive(F&& visit) {
        for (Slot& slot : _slots) {
            if (slot.live) visit(slot.value);
        }
    }

private:
    struct Slot {
        T value{};
        std::uint32_t generation = 1;
        bool live = false;
    };
    std::vector<Slot> _slots;
    std::vector<std::uint32_t> _free;
};

}  // namespace engine
