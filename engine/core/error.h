#pragma once

#include <stdexcept>
#include <string>

namespace engine {

// Raised for broken shipped data and other faults a caller cannot recover from.
class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace engine
