#pragma once

#include <charconv>
#include <system_error>

namespace engine {

// std::from_chars and std::to_chars for every number type. Older libc++ (the web build's) has
// them for integers only; there the float forms are ours (float_chars.cpp): the same accepted
// text and results, parsed by the C library's correctly rounded strtof and written shortest
// round-trip.
#if defined(__cpp_lib_to_chars) || !defined(_LIBCPP_VERSION)
inline constexpr bool kStdFloatChars = true;
#else
inline constexpr bool kStdFloatChars = false;
#endif
// Built everywhere, so the tests hold them to the standard library's answers.
std::from_chars_result FloatFromChars(const char* first, const char* last, float& value);
std::from_chars_result FloatFromChars(const char* first, const char* last, double& value);
std::to_chars_result FloatToChars(char* first, char* last, float value);

template <typename T>
std::from_chars_result FromChars(const char* first, const char* last, T& value) {
    if constexpr (std::is_floating_point_v<T> && !kStdFloatChars)
        return FloatFromChars(first, last, value);
    else
        return std::from_chars(first, last, value);
}

template <typename T>
std::from_chars_result FromChars(const char* first, const char* last, T& value, int base) {
    return std::from_chars(first, last, value, base);
}

template <typename T>
std::to_chars_result ToChars(char* first, char* last, T value) {
    if constexpr (std::is_floating_point_v<T> && !kStdFloatChars)
        return FloatToChars(first, last, value);
    else
        return std::to_chars(first, last, value);
}

}  // namespace engine
