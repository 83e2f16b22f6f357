#include "engine/platform/text_format.h"

#include "engine/core/error.h"

#include <fmt/args.h>
#include <fmt/format.h>

namespace engine {

std::string FormatNumbered(std::string_view pattern, std::span<const std::string> args) {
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
