#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace engine {

// FNV-1a, 64 bits, over raw bytes: a cheap fingerprint that changes whenever any single byte
// changes (each step is a bijection of the running value). Not a defence against anyone who
// wants to forge a value.
class Fnv1a {
public:
    void Add(const void* data, std::size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) {
            _value ^= p[i];
            _value *= kPrime;
        }
    }
    void Add(std::string_view text) { Add(text.data(), text.size()); }

    [[nodiscard]] std::uint64_t value() const { return _value; }

private:
    static constexpr std::uint64_t kOffset = 14695981039346656037ull;
    static constexpr std::uint64_t kPrime = 1099511628211ull;
    std::uint64_t _value = kOffset;
};

}  // namespace engine
