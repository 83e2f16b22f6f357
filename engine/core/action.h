/*
 * Calls the stored handlers in the order they were added and lets them add or remove handlers
 * while they run. During an Invoke, _raising is above zero: new handlers wait in _pending and
 * removed ones are only flagged. When the outermost Invoke ends, Settle moves the waiting handlers
 * into _entries and erases the flagged ones.
 */
#pragma once

#include "engine/core/object.h"

#include <array>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

namespace engine {

// A static event that outlives scenes. Handlers are added and removed by identity (owner +
// member function), so a removal takes exactly what the matching add put in, also from inside a
// running handler. A handler whose owner has been destroyed is skipped and dropped.
template <typename... Args>
class Action {
public:
    template <typename C>
    void Add(C* owner, void (C::*method)(Args...)) {
        // The lambda keeps a raw owner pointer; Invoke checks the owner's id before each call, so
        // the pointer is not followed once the owner is dead.
        Push(owner->id(), KeyOf(owner, method), [owner, method](Args... a) { (owner->*method)(a...); });
    }
    template <typename C>
    void Remove(C* owner, void (C::*method)(Args...)) {
        Drop(KeyOf(owner, method));
    }
    void Add(void (*fn)(Args...)) { Push({}, KeyOf(static_cast<const void*>(nullptr), fn), fn); }
    void Remove(void (*fn)(Args...)) { Drop(KeyOf(static_cast<const void*>(nullptr), fn)); }

    void Invoke(Args... args) {
        // A count, not a flag, because a handler may raise the same action again; only the
        // outermost call may settle the lists.
        ++_raising;
        struct Guard {
            Action* a;
            // Done in a destructor so the count also drops when a handler throws.
            ~Guard() {
                if (--a->_raising == 0) a->Settle();
            }
        } guard{this};
        // Handlers added from here on sit in _pending, so they are first called by an Invoke that
        // starts after the lists settle.
        const size_t n = _entries.size();
        for (size_t i = 0; i < n; ++i) {
            Entry& e = _entries[i];
            if (e.removed) continue;
            if (e.owner.valid() && !Object::IsAlive(e.owner)) {
                e.removed = true;
                continue;
            }
            e.fn(args...);
        }
    }

    [[nodiscard]] size_t count() const {
        size_t n = 0;
        for (const Entry& e : _entries) n += !e.removed && (!e.owner.valid() || Object::IsAlive(e.owner));
        for (const Entry& e : _pending) n += !e.removed;
        return n;
    }
    void Clear() {
        for (Entry& e : _entries) e.removed = true;
        _pending.clear();
        Settle();
    }

private:
    using Key = std::array<unsigned char, sizeof(void*) + 2 * sizeof(void*)>;
    struct Entry {
        ObjectId owner;
        Key key;
        std::function<void(Args...)> fn;
        bool removed = false;
    };

    template <typename P, typename M>
    static Key KeyOf(P* owner, M method) {
        static_assert(sizeof(M) <= 2 * sizeof(void*));
        // Zero-filled so that unused bytes compare equal. With 8-byte pointers the key has 24
        // bytes: 8 for the owner and 16 for the method, of which a plain function pointer fills 8.
        Key k{};
        const void* o = static_cast<const void*>(owner);
        std::memcpy(k.data(), &o, sizeof(void*));
        std::memcpy(k.data() + sizeof(void*), &method, sizeof(M));
        return k;
    }
    void Push(ObjectId owner, const Key& key, std::function<void(Args...)> fn) {
        (_raising ? _pending : _entries).push_back(Entry{owner, key, std::move(fn), false});
    }
    void Drop(const Key& key) {
        // Take the latest match, as a stack of subscriptions would.
        for (auto* list : {&_pending, &_entries})
            for (auto it = list->rbegin(); it != list->rend(); ++it)
                if (!it->removed && it->key == key) {
                    // Only flagged here, since erasing during an Invoke would shift entries under
                    // its loop and could destroy the function that is running.
                    it->removed = true;
                    if (!_raising) Settle();
                    return;
                }
    }
    void Settle() {
        // Waiting handlers go behind the existing ones, which keeps the order of adding. One added
        // and removed within the same Invoke is never moved over.
        for (Entry& e : _pending)
            if (!e.removed) _entries.push_back(std::move(e));
        _pending.clear();
        std::erase_if(_entries, [](const Entry& e) { return e.removed; });
    }

    std::vector<Entry> _entries;
    std::vector<Entry> _pending;
    int _raising = 0;
};

}  // namespace engine
