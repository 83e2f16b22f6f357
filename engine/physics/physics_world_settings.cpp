// The settings file: gravity, solver iterations, layer names and the collision matrix.

#include "engine/core/checked_number.h"
#include "engine/core/error.h"
#include "engine/data/content_limits.h"
#include "engine/physics/physics_world.h"
#include "engine/platform/whole_file.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <fstream>
#include <sstream>

namespace engine {

namespace {

// Turns JSON text into a PhysicsWorld::Settings, starting from the defaults and overwriting the
// keys that are present. LoadSettings reads the file and hands its text to ParseSettings, which
// checks each value before storing it and throws an Error naming the file at the first bad one.
// Layer names are stored before the collision matrix is read, because the matrix refers to layers
// by name. The result is returned only at the end, so a failed parse never yields half-filled
// settings.
Vec3 ReadVec3(const nlohmann::json& j, const std::string& file, const char* what) {
    if (!j.is_array() || j.size() != 3 || !j[0].is_number() || !j[1].is_number() || !j[2].is_number())
        throw Error(file + ": '" + what + "' must be an array of three numbers");
    // The numbers are read as double first, so a value such as 1e300 arrives intact and
    // CheckedFloat can refuse it.
    const std::optional<float> x = CheckedFloat(j[0].get<double>()), y = CheckedFloat(j[1].get<double>()),
                               z = CheckedFloat(j[2].get<double>());
    if (!x || !y || !z) throw Error(file + ": '" + what + "' is beyond float range");
    return {*x, *y, *z};
}

}  // namespace

PhysicsWorld::Settings PhysicsWorld::ParseSettings(std::string_view text, const std::string& file) {
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        throw Error(file + ": " + e.what());
    }
    if (!j.is_object()) throw Error(file + ": the settings must be an object");
    Settings s;
    if (j.contains("gravity")) s.gravity = ReadVec3(j["gravity"], file, "gravity");
    if (j.contains("solverIterations")) {
        const nlohmann::json& n = j["solverIterations"];
        // Read wide: a narrowing read of a huge count would wrap into range.
        bool fits = false;
        // The parser stores non-negative integers as unsigned and negative ones as signed, so each
        // is compared in its own type. A value written as 8.0 is a float to the parser, matches
        // neither branch and is refused.
        if (n.is_number_unsigned()) fits = n.get<uint64_t>() >= 1 && n.get<uint64_t>() <= uint64_t{kMaxSolverIterations};
        else if (n.is_number_integer()) fits = n.get<int64_t>() >= 1 && n.get<int64_t>() <= kMaxSolverIterations;
        if (!fits)
            throw Error(file + ": 'solverIterations' must be a whole number from 1 to " +
                        std::to_string(kMaxSolverIterations));
        s.solverIterations = n.get<int>();
    }
    if (j.contains("layers")) {
        const auto& layers = j["layers"];
        // Names go by position: entry i names layer i, and a shorter array leaves the later names
        // as they were. The size is tested before the loop because i indexes layerNames directly.
        if (!layers.is_array() || layers.size() > kLayerCount) throw Error(file + ": 'layers' must be an array of at most 32 names");
        for (size_t i = 0; i < layers.size(); ++i) {
            if (!layers[i].is_string()) throw Error(file + ": layer " + std::to_string(i) + " must be a name");
            s.layerNames[i] = layers[i].get<std::string>();
        }
    }
    // Searches from layer 0 upwards, so if two layers share a name the lower index wins. Unnamed
    // layers are skipped and can't be referred to.
    auto layerOf = [&](const nlohmann::json& name) -> int {
        if (!name.is_string()) throw Error(file + ": 'collisionMatrix' names layers by their names");
        for (int i = 0; i < kLayerCount; ++i)
            if (!s.layerNames[static_cast<size_t>(i)].empty() && s.layerNames[static_cast<size_t>(i)] == name.get<std::string>()) return i;
        throw Error(file + ": 'collisionMatrix' names an unknown layer '" + name.get<std::string>() + "'");
    };
    if (j.contains("collisionMatrix")) {
        const auto& m = j["collisionMatrix"];
        if (!m.is_object()) throw Error(file + ": 'collisionMatrix' must map layer names to the layers they collide with");
        // Each listed layer collides only with what it lists; a pair collides when neither side
        // leaves the other out.
        std::array<uint32_t, kLayerCount> rows = Settings::AllLayers();
        for (auto it = m.begin(); it != m.end(); ++it) {
            const int a = layerOf(nlohmann::json(it.key()));
            if (!it.value().is_array()) throw Error(file + ": 'collisionMatrix." + it.key() + "' must be an array of layer names");
            uint32_t row = 0;
            // The unsigned 1u keeps the shift valid for bit 31. An empty array leaves the row at
            // 0, so that layer collides with nothing, not even itself.
            for (const auto& name : it.value()) row |= 1u << layerOf(name);
            rows[static_cast<size_t>(a)] = row;
        }
        for (int a = 0; a < kLayerCount; ++a)
            for (int b = 0; b < kLayerCount; ++b) {
                // If layer 0 lists layer 1 but layer 1 lists only itself, row 1 lacks bit 0. The
                // test then fails for (0, 1) and for (1, 0), and the bit is cleared in both masks.
                const bool both = ((rows[static_cast<size_t>(a)] >> b) & 1u) && ((rows[static_cast<size_t>(b)] >> a) & 1u);
                if (!both) s.collisionMasks[static_cast<size_t>(a)] &= ~(1u << b);
            }
    }
    return s;
}

PhysicsWorld::Settings PhysicsWorld::LoadSettings(const std::filesystem::path& file) {
    return ParseSettings(ReadFileWhole(file, content_limits::kAssetBytes, "a physics settings file"), file.string());
}

}  // namespace engine
