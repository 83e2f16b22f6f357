#pragma once

#include <bit>
#include <type_traits>

namespace engine {

// std::bit_cast where the standard library has it; the compiler's own builtin (which it is
// made of) where it does not yet.
template <typename To, typename From>
    requires(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<To> && std::is_trivially_copyable_v<From>)
constexpr To BitCast(const From& from) noexcept {
#if defined(__cpp_lib_bit_cast)
    return std::bit_cast<To>(from);
#else
    return __builtin_bit_cast(To, from);
#endif
}

}  // namespace engine
