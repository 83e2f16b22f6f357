#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace engine {

// The key of the unordered pair (x, y): the same whichever comes first.
[[nodiscard]] inline uint64_t PairKey(uint32_t x, uint32_t y) {
    if (x > y) std::swap(x, y);
    return (static_cast<uint64_t>(x) << 32) | y;
}

// Items by a 64-bit key: a dense list, walked in full when its owner needs every item, with an
// open-addressed index beside it, so finding an item is a probe or two in one flat array and
// nothing is allocated once the table has grown to the scene. Item needs a `uint64_t key`
// member first, so `Item{key}` makes a blank one.
template <typename Item>
class PairTable {
public:
    explicit PairTable(size_t expected = 1024) {
        _items.reserve(expected);
        Rehash(std::bit_ceil(std::max<size_t>(expected, 4) * 2));
    }

    [[nodiscard]] size_t size() const { return _items.size(); }
    Item& operator[](size_t i) { return _items[i]; }
    const Item& operator[](size_t i) const { return _items[i]; }
    [[nodiscard]] bool contains(uint64_t key) const { return _slots[Probe(key)] != kEmpty; }

    // The item with the key and whether it is new; a new one is blank but for its key. The
    // pointer lasts until the next insertion or removal.
    std::pair<Item*, bool> Insert(uint64_t key) {
        size_t s = Probe(key);
        if (_slots[s] != kEmpty) return {&_items[_slots[s]], false};
        if ((_items.size() + 1) * 2 > _slots.size()) {
            Rehash(_slots.size() * 2);
            s = Probe(key);
        }
        _slots[s] = static_cast<uint32_t>(_items.size());
        _items.push_back(Item{key});
        return {&_items.back(), true};
    }

    // Removes the item at dense index i; the last item moves into its place.
    void EraseAt(size_t i) {
        RemoveSlot(Probe(_items[i].key));
        const size_t last = _items.size() - 1;
        if (i != last) {
            _items[i] = _items[last];
            _slots[Probe(_items[i].key)] = static_cast<uint32_t>(i);
        }
        _items.pop_back();
    }

private:
    static constexpr uint32_t kEmpty = 0xffffffffu;

    [[nodiscard]] size_t Home(uint64_t key) const { return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> _shift); }

    // The slot that holds the key, or the empty slot where it would go.
    [[nodiscard]] size_t Probe(uint64_t key) const {
        size_t s = Home(key);
        while (_slots[s] != kEmpty && _items[_slots[s]].key != key) s = (s + 1) & _mask;
        return s;
    }

    // Shifts later entries of the run back into the hole, so no probe run is ever broken and
    // no tombstones pile up.
    void RemoveSlot(size_t hole) {
        for (size_t s = (hole + 1) & _mask; _slots[s] != kEmpty; s = (s + 1) & _mask) {
            const size_t home = Home(_items[_slots[s]].key);
            const bool reachable = hole <= s ? (hole < home && home <= s) : (hole < home || home <= s);
            if (reachable) continue;
            _slots[hole] = _slots[s];
            hole = s;
        }
        _slots[hole] = kEmpty;
    }

    void Rehash(size_t count) {
        _slots.assign(count, kEmpty);
        _mask = count - 1;
        _shift = 64 - std::countr_zero(count);
        for (size_t i = 0; i < _items.size(); ++i) _slots[Probe(_items[i].key)] = static_cast<uint32_t>(i);
    }

    std::vector<Item> _items;
    std::vector<uint32_t> _slots;
    size_t _mask = 0;
    int _shift = 64;
};

}  // namespace engine
