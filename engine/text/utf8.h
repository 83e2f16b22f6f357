#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

// Stands in for every malformed byte sequence, so bad text shows a mark instead of failing.
inline constexpr char32_t kReplacementChar = 0xFFFD;

// Decodes the code point at ioOffset and moves ioOffset past it. Malformed input (stray
// continuation bytes, truncated or overlong sequences, surrogates, values past U+10FFFF) yields
// kReplacementChar once per maximal invalid subpart, so the caller always makes progress.
// Precondition: ioOffset < text.size().
[[nodiscard]] char32_t NextCodepoint(std::string_view text, std::size_t& ioOffset) noexcept;

// Replaces outText's contents with the decoded code points of text (reuses its storage).
void DecodeUtf8(std::string_view text, std::u32string& outText);
[[nodiscard]] std::u32string DecodeUtf8(std::string_view text);

// Appends the UTF-8 form of codepoint; values that are not scalar values become U+FFFD.
void AppendUtf8(char32_t codepoint, std::string& ioText);

}  // namespace engine
