#pragma once

#include "engine/core/object.h"

#include <type_traits>

namespace engine {

namespace detail {
template <typename T>
const Object* AsObject(const T* p) {
    if constexpr (std::is_base_of_v<Object, T>) {
        return p;
    } else {
        return dynamic_cast<const Object*>(p);
    }
}
}  // namespace detail

// A weak handle to an object, a component or an interface a component implements. It reads as
// absent (false, get() == nullptr) once its target has been destroyed.
template <typename T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : _ptr(target) {
        if (const Object* o = target ? detail::AsObject(target) : nullptr) _id = o->id();
        else _ptr = nullptr;
    }
    template <typename U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& other) : _id(other.id()), _ptr(other.raw()) {}

    [[nodiscard]] T* get() const { return (_ptr && Object::IsAlive(_id)) ? _ptr : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }

    void reset() { *this = Ref(); }
    [[nodiscard]] ObjectId id() const { return _id; }
    // The stored pointer without the liveness check: only for identity and conversions.
    [[nodiscard]] T* raw() const { return _ptr; }

    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

private:
    ObjectId _id;
    T* _ptr = nullptr;
};

}  // namespace engine
