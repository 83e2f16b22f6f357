#include "engine/core/float_chars.h"

#if !(defined(__cpp_lib_to_chars) || !defined(_LIBCPP_VERSION))

#include <fmt/format.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace engine {

namespace {

bool Digit(char c) { return c >= '0' && c <= '9'; }

bool NoCaseAt(const char* p, const char* last, const char* word) {
    for (; *word; ++p, ++word) {
        if (p == last || (*p | 0x20) != *word) return false;
    }
    return true;
}

// The end of the longest prefix std::from_chars (general format) takes as a number, or first
// when there is none: an optional minus, then infinity, NaN or a decimal with an optional
// exponent. No leading space, no plus, no hexadecimal, unlike strtod.
const char* NumberEnd(const char* first, const char* last) {
    const char* p = first;
    if (p != last && *p == '-') ++p;
    if (NoCaseAt(p, last, "infinity")) return p + 8;
    if (NoCaseAt(p, last, "inf")) return p + 3;
    if (NoCaseAt(p, last, "nan")) {
        const char* q = p + 3;
        if (q != last && *q == '(') {
            const char* r = q + 1;
            while (r != last && (Digit(*r) || ((*r | 0x20) >= 'a' && (*r | 0x20) <= 'z') || *r == '_')) ++r;
            if (r != last && *r == ')') return r + 1;
        }
        return q;
    }
    bool digits = false;
    while (p != last && Digit(*p)) ++p, digits = true;
    if (p != last && *p == '.') {
        ++p;
        while (p != last && Digit(*p)) ++p, digits = true;
    }
    if (!digits) return first;
    if (p != last && (*p | 0x20) == 'e') {
        const char* q = p + 1;
        if (q != last && (*q == '+' || *q == '-')) ++q;
        if (q != last && Digit(*q)) {
            while (q != last && Digit(*q)) ++q;
            p = q;
        }
    }
    return p;
}

template <typename T, typename Parse>
std::from_chars_result Parse_(const char* first, const char* last, T& value, Parse parse) {
    const char* end = NumberEnd(first, last);
    if (end == first) return {first, std::errc::invalid_argument};
    const std::string text(first, end);
    errno = 0;
    char* stop = nullptr;
    const T v = parse(text.c_str(), &stop);
    if (errno == ERANGE) return {end, std::errc::result_out_of_range};
    value = v;
    return {end, std::errc()};
}

}  // namespace

std::from_chars_result FloatFromChars(const char* first, const char* last, float& value) {
    return Parse_(first, last, value, [](const char* s, char** e) { return std::strtof(s, e); });
}

std::from_chars_result FloatFromChars(const char* first, const char* last, double& value) {
    return Parse_(first, last, value, [](const char* s, char** e) { return std::strtod(s, e); });
}

std::to_chars_result FloatToChars(char* first, char* last, float value) {
    // fmt writes the shortest text that reads back as the same float, as std::to_chars does.
    const auto r = fmt::format_to_n(first, static_cast<size_t>(last - first), "{}", value);
    if (r.size > static_cast<size_t>(last - first)) return {last, std::errc::value_too_large};
    return {r.out, std::errc()};
}

}  // namespace engine

#endif
