#include "engine/core/float_chars.h"

#include <fmt/format.h>

#include <cerrno>
#include <cmath>
#include <cstring>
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
    // strtof also says ERANGE for a subnormal result, which from_chars takes; only a value too
    // large for the type, or one too small that became zero, is out of its range.
    if (errno == ERANGE && (std::isinf(v) || v == 0)) return {end, std::errc::result_out_of_range};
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
    // std::to_chars's text: the shortest digits that read back as the same float (fmt's
    // Dragonbox finds them), written fixed or scientific, whichever is shorter (fixed on a tie).
    std::string text = std::signbit(value) ? "-" : "";
    if (std::isnan(value)) {
        text += "nan";
    } else if (std::isinf(value)) {
        text += "inf";
    } else if (value == 0.0f) {
        text += "0";
    } else {
        const auto decimal = fmt::detail::dragonbox::to_decimal(std::fabs(value));
        const std::string digits = std::to_string(decimal.significand);
        const int n = static_cast<int>(digits.size());
        const int exponent = decimal.exponent;  // value = digits * 10^exponent
        std::string fixed;
        if (exponent >= 0) fixed = digits + std::string(static_cast<size_t>(exponent), '0');
        else if (-exponent < n) fixed = digits.substr(0, static_cast<size_t>(n + exponent)) + "." + digits.substr(static_cast<size_t>(n + exponent));
        else fixed = "0." + std::string(static_cast<size_t>(-exponent - n), '0') + digits;
        const int scientificExponent = exponent + n - 1;
        std::string scientific = digits.substr(0, 1);
        // Appended in place: GCC 12 at -O2 takes the temporary of "." + substr for one that may
        // overflow and, with warnings as errors, stops the release build.
        if (n > 1) scientific.append(".").append(digits, 1);
        scientific += fmt::format("e{}{:02}", scientificExponent < 0 ? '-' : '+', std::abs(scientificExponent));
        text += fixed.size() <= scientific.size() ? fixed : scientific;
    }
    if (text.size() > static_cast<size_t>(last - first)) return {last, std::errc::value_too_large};
    std::memcpy(first, text.data(), text.size());
    return {first + text.size(), std::errc()};
}

}  // namespace engine
