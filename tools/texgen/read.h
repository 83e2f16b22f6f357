#pragma once

// Reading the designs: every value checked against its range, a mistake named by its design.

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>

namespace texgen {

inline float Number(const nlohmann::json& d, const std::string& design, const char* key, float low, float high) {
    const auto it = d.find(key);
    if (it == d.end() || !it->is_number()) throw std::runtime_error(design + ": \"" + key + "\" must be a number");
    const double v = it->get<double>();
    if (!(v >= low && v <= high))
        throw std::runtime_error(design + ": \"" + key + "\" must be from " + std::to_string(low) + " to " + std::to_string(high));
    return static_cast<float>(v);
}

}  // namespace texgen
