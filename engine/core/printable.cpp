/*
 * Walks the text once, copying printable ASCII and whole valid UTF-8 sequences and writing any
 * other byte as an escape.
 */
#include "engine/core/printable.h"

#include <fmt/format.h>

namespace engine {
namespace {

// The length of the well-formed UTF-8 sequence of a printable character starting at `at`, or 0.
std::size_t PrintableSequence(std::string_view text, std::size_t at) {
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = b(at);
    std::size_t n = 0;
    char32_t c = 0;
    // 0xc0 and 0xc1 could only begin overlong forms, and 0xf5 upwards lies beyond Unicode, so none
    // of them counts as a lead.
    if (lead >= 0xc2 && lead <= 0xdf) n = 2, c = lead & 0x1f;
    else if (lead >= 0xe0 && lead <= 0xef) n = 3, c = lead & 0x0f;
    else if (lead >= 0xf0 && lead <= 0xf4) n = 4, c = lead & 0x07;
    else return 0;
    if (at + n > text.size()) return 0;
    for (std::size_t i = 1; i < n; ++i) {
        if ((b(at + i) & 0xc0) != 0x80) return 0;
        // Each continuation byte adds six bits: e2 82 ac gives 0x2, 0x82, then 0x20ac.
        c = (c << 6) | (b(at + i) & 0x3f);
    }
    // Overlong forms, surrogates, beyond Unicode, and the C1 controls.
    if ((n == 3 && c < 0x800) || (n == 4 && (c < 0x10000 || c > 0x10ffff)) || (c >= 0xd800 && c <= 0xdfff) || c < 0xa0) return 0;
    return n;
}

}  // namespace

std::string Printable(std::string_view text, bool keepNewlines) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        if ((b >= 0x20 && b < 0x7f) || (b == '\n' && keepNewlines)) {
            out += text[i++];
        } else if (const std::size_t n = b >= 0x80 ? PrintableSequence(text, i) : 0; n > 0) {
            out.append(text.substr(i, n));
            i += n;
        } else {
            // Only one byte is consumed, so whatever follows a broken sequence is read afresh: c2
            // 41 becomes \xc2 and then a plain A.
            out += fmt::format("\\x{:02x}", b);
            ++i;
        }
    }
    return out;
}

}  // namespace engine
