#include "engine/platform/text_format.h"

#include "engine/core/error.h"

#include <fmt/args.h>
#include <fmt/format.h>

namespace engine {

namespace {

// Widths and precisions in a placeholder's format are bounded: a translation asking for a width of
// a billion characters would otherwise take gigabytes and seconds for one text.
constexpr unsigned kMaxWidth = 1000;

// Whether a placeholder's format holds a number (width, precision) beyond kMaxWidth.
bool HasHugeWidth(std::string_view pattern) {
    bool inFormat = false;
    unsigned run = 0;
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char ch = pattern[i];
        if (!inFormat) {
            if (ch == '{' && i + 1 < pattern.size() && pattern[i + 1] == '{') ++i;
            else if (ch == '{') inFormat = true;
            continue;
        }
        if (ch >= '0' && ch <= '9') {
            run = run * 10 + static_cast<unsigned>(ch - '0');
            if (run > kMaxWidth) return true;
            continue;
        }
        run = 0;
        if (ch == '}') inFormat = false;
    }
    return false;
}

}  // namespace

std::string FormatNumbered(std::string_view pattern, std::span<const std::string> args) {
    if (HasHugeWidth(pattern))
        throw Error(fmt::format("text form \"{}\" asks for a width or precision above {}", pattern, kMaxWidth));
    fmt::dynamic_format_arg_store<fmt::format_context> store;
    store.reserve(args.size(), 0);
    // Views, not copies: the arguments outlive the call.
    for (const std::string& arg : args) store.push_back(fmt::string_view(arg));
    try {
        return fmt::vformat(fmt::string_view(pattern.data(), pattern.size()), store);
    } catch (const fmt::format_error& e) {
        throw Error(fmt::format("text form \"{}\" with {} argument(s) cannot be filled: {}", pattern,
                                args.size(), e.what()));
    }
}

std::string FloatToString(float value) { return fmt::format("{}", value); }

}  // namespace engine
