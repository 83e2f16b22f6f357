/*
 * Converts between UTF-8 bytes and code points. Decoding goes through NextCodepoint, which
 * consumes at least one byte per call, so the loop in DecodeUtf8 ends on malformed input too.
 * Errors are reported in the result as kReplacementChar, in both directions.
 */
#include "engine/text/utf8.h"

namespace engine {

namespace {

// Continuation bytes have the bit form 10xxxxxx.
bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

char32_t NextCodepoint(std::string_view text, std::size_t& ioOffset) noexcept {
    const auto lead = static_cast<unsigned char>(text[ioOffset]);
    ++ioOffset;
    if (lead < 0x80) return lead;

    // The allowed range of the second byte rules out overlong forms, surrogates and values past
    // U+10FFFF before any bits are assembled; later bytes only need to be continuations.
    int extra = 0;
    unsigned char secondLow = 0x80;
    unsigned char secondHigh = 0xBF;
    char32_t value = 0;
    // 0xC0 and 0xC1 are left out because they could only begin overlong forms of ASCII.
    if (lead >= 0xC2 && lead <= 0xDF) {
        extra = 1;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2;
        value = lead & 0x0F;
        // A lower second byte would encode a value below 0x800, which fits in two bytes.
        if (lead == 0xE0) secondLow = 0xA0;
        // A higher one would reach the surrogates, 0xD800 to 0xDFFF.
        if (lead == 0xED) secondHigh = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        extra = 3;
        value = lead & 0x07;
        // Lower would be a value below 0x10000, which fits in three bytes.
        if (lead == 0xF0) secondLow = 0x90;
        // Higher would pass U+10FFFF.
        if (lead == 0xF4) secondHigh = 0x8F;
    } else {
        return kReplacementChar;
    }

    for (int i = 0; i < extra; ++i) {
        // The text ends inside a sequence: the bytes read so far yield one mark.
        if (ioOffset >= text.size()) return kReplacementChar;
        const auto byte = static_cast<unsigned char>(text[ioOffset]);
        const bool ok = i == 0 ? (byte >= secondLow && byte <= secondHigh) : IsContinuation(byte);
        // The offending byte is left for the next call: it may start a valid sequence.
        if (!ok) return kReplacementChar;
        // Each continuation adds six bits. E2 82 AC goes 0x2, 0x82, 0x20AC.
        value = (value << 6) | (byte & 0x3F);
        ++ioOffset;
    }
    return value;
}

void DecodeUtf8(std::string_view text, std::u32string& outText) {
    outText.clear();
    std::size_t offset = 0;
    while (offset < text.size()) outText.push_back(NextCodepoint(text, offset));
}

std::u32string DecodeUtf8(std::string_view text) {
    std::u32string result;
    DecodeUtf8(text, result);
    return result;
}

// Picks the shortest form by range, the only one NextCodepoint accepts back: U+20AC is below
// 0x10000 and becomes E2 82 AC.
void AppendUtf8(char32_t codepoint, std::string& ioText) {
    if (codepoint > 0x10FFFF || (codepoint >= 0xD800 && codepoint <= 0xDFFF)) {
        codepoint = kReplacementChar;
    }
    if (codepoint < 0x80) {
        ioText.push_back(static_cast<char>(codepoint));
    } else if (codepoint < 0x800) {
        ioText.push_back(static_cast<char>(0xC0 | (codepoint >> 6)));
        ioText.push_back(static_cast<char>(0x80 | (codepoint & 0x3F)));
    } else if (codepoint < 0x10000) {
        ioText.push_back(static_cast<char>(0xE0 | (codepoint >> 12)));
        ioText.push_back(static_cast<char>(0x80 | ((codepoint >> 6) & 0x3F)));
        ioText.push_back(static_cast<char>(0x80 | (codepoint & 0x3F)));
    } else {
        ioText.push_back(static_cast<char>(0xF0 | (codepoint >> 18)));
        ioText.push_back(static_cast<char>(0x80 | ((codepoint >> 12) & 0x3F)));
        ioText.push_back(static_cast<char>(0x80 | ((codepoint >> 6) & 0x3F)));
        ioText.push_back(static_cast<char>(0x80 | (codepoint & 0x3F)));
    }
}

}  // namespace engine
