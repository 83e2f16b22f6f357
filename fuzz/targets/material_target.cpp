// Materials, loaded by path; the sandbox keeps a real picture beside them for "texture".
#include "fuzz/sandbox.h"
#include "fuzz/seed_files.h"
#include "fuzz/targets/targets.h"

#include "engine/data/asset.h"
#include "engine/render/material.h"

namespace crosswire_fuzz {

void LoadMaterial(Sandbox& sandbox, std::span<const uint8_t> bytes) {
    sandbox.WriteAndLoad<engine::Material>("materials/Fuzzed", bytes);
}

void MaterialSeeds(const std::filesystem::path& content, const SeedSink& sink) {
    CopyFiles(content, "materials", ".json", sink);
    // No shipped material is textured yet; this one reaches the picture loader.
    sink("textured.json", std::string(R"({"color": "#ffffffff", "mode": "transparent", "texture": ")") +
                              std::string(Sandbox::kPicture) + "\"}");
}

}  // namespace crosswire_fuzz
