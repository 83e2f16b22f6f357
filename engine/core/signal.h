#pragma once

#include "engine/core/object.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

// Describes a listener wired in data (target object, component type, entry point, argument);
// defined by the data layer, opaque here.
struct WiredListener;

// An outward event of a component. Listeners run in list order; a raise works on the list as it
// was when the raise began, and a listener whose target object is gone is skipped. An exception
// from a listener ends the raise and travels to the engine's call boundary.
template <typename... Args>
class Signal {
public:
    using Fn = std::function<void(Args...)>;

    Signal() = default;
    // Copies keep the listeners wired in data (template copies remap them); code listeners
    // belong to the object that added them.
    Signal(const Signal& other) {
        for (const Listener& l : other._listeners)
            if (l.wired && !l.removed) _listeners.push_back(l);
    }
    Signal& operator=(const Signal& other) {
        if (this != &other) {
            _listeners.clear();
            for (const Listener& l : other._listeners)
                if (l.wired && !l.removed) _listeners.push_back(l);
        }
        return *this;
    }

    // Adds a code listener; with a target, the listener is skipped once the target is gone.
    uint64_t AddListener(Fn fn, ObjectId target = {}) { return Push(std::move(fn), target, nullptr); }
    template <typename C>
    uint64_t AddListener(C* object, void (C::*method)(Args...)) {
        return Push([object, method](Args... a) { (object->*method)(std::forward<Args>(a)...); },
                    object->id(), nullptr);
    }
    // Adds a listener described by data.
    uint64_t AddWired(Fn fn, ObjectId target, std::shared_ptr<const WiredListener> wired) {
        return Push(std::move(fn), target, std::move(wired));
    }

    void RemoveListener(uint64_t id) {
        for (Listener& l : _listeners)
            if (l.id == id) l.removed = true;
        for (Listener& l : _pending)
            if (l.id == id) l.removed = true;
        Compact();
    }
    void RemoveAllListeners() {
        for (Listener& l : _listeners) l.removed = true;
        _pending.clear();
        Compact();
    }

    void Invoke(Args... args) {
        ++_raising;
        struct Guard {
            Signal* s;
            ~Guard() {
                if (--s->_raising == 0) s->Settle();
            }
        } guard{this};
        const size_t n = _listeners.size();
        for (size_t i = 0; i < n; ++i) {
            if (_listeners[i].removed) continue;
            if (_listeners[i].target.valid() && !Object::IsAlive(_listeners[i].target)) continue;
            // The list never reallocates during a raise (adds wait in _pending), so calling
            // through the element is safe.
            _listeners[i].fn(args...);
        }
    }
    void operator()(Args... args) { Invoke(std::forward<Args>(args)...); }

    [[nodiscard]] size_t listenerCount() const {
        size_t n = 0;
        for (const Listener& l : _listeners) n += !l.removed;
        for (const Listener& l : _pending) n += !l.removed;
        return n;
    }

    struct Listener {
        uint64_t id = 0;
        Fn fn;
        ObjectId target;
        std::shared_ptr<const WiredListener> wired;
        bool removed = false;
    };
    // The listeners in order (data saving and template copies read the wired ones).
    [[nodiscard]] const std::vector<Listener>& listeners() const { return _listeners; }
    std::vector<Listener>& mutableListeners() { return _listeners; }

private:
    uint64_t Push(Fn fn, ObjectId target, std::shared_ptr<const WiredListener> wired) {
        static uint64_t next = 0;
        Listener l{++next, std::move(fn), target, std::move(wired), false};
        uint64_t id = l.id;
        (_raising ? _pending : _listeners).push_back(std::move(l));
        return id;
    }
    void Compact() {
        if (_raising) return;
        std::erase_if(_listeners, [](const Listener& l) { return l.removed; });
    }
    void Settle() {
        for (Listener& l : _pending)
            if (!l.removed) _listeners.push_back(std::move(l));
        _pending.clear();
        Compact();
    }

    std::vector<Listener> _listeners;
    std::vector<Listener> _pending;
    int _raising = 0;
};

}  // namespace engine
