// Mesh description files, loaded by path and built.
#include "fuzz/sandbox.h"
#include "fuzz/seed_files.h"
#include "fuzz/targets/targets.h"

#include "engine/data/asset.h"
#include "engine/render/mesh.h"

#include <nlohmann/json.hpp>

#include <set>

namespace crosswire_fuzz {
namespace {

// Searches the tree depth first. An object under "mesh" is taken whole and not searched for
// further ones inside it, while a "mesh" that holds, say, a string falls to the recursion and ends
// there. The set drops repeated shapes, and dump writes keys in sorted order, so two that differ
// only in key order count as one.
void CollectMeshes(const nlohmann::json& j, std::set<std::string>& out) {
    if (j.is_object()) {
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (it.key() == "mesh" && it.value().is_object()) out.insert(it.value().dump(1));
            else CollectMeshes(it.value(), out);
        }
    } else if (j.is_array()) {
        for (const auto& e : j) CollectMeshes(e, out);
    }
}

}  // namespace

void LoadMesh(Sandbox& sandbox, std::span<const uint8_t> bytes) {
    sandbox.WriteAndLoad<engine::Mesh>("meshes/Fuzzed", bytes);
}

void MeshSeeds(const std::filesystem::path& content, const SeedSink& sink) {
    // The shapes the content describes inline, each as a file of its own.
    std::set<std::string> meshes;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(content)) {
        if (entry.is_regular_file() && entry.path().extension() == ".json") CollectMeshes(ReadJson(entry.path()), meshes);
    }
    // The set runs in text order, so a new shape can shift the numbers of those after it.
    int n = 0;
    for (const std::string& text : meshes) sink("mesh-" + std::to_string(n++) + ".json", text);
}

}  // namespace crosswire_fuzz
