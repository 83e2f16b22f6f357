// The build list: read by the scene manager, then every scene it names looked up in the content
// folders (where a path that could leave them must be refused).
#include "fuzz/sandbox.h"
#include "fuzz/seed_files.h"
#include "fuzz/targets/targets.h"

#include "engine/data/asset.h"
#include "engine/data/scene_manager.h"

namespace crosswire_fuzz {

void LoadBuildList(Sandbox& sandbox, std::span<const uint8_t> bytes) {
    sandbox.Write("build.json", bytes);
    sandbox.engine();
    static constexpr std::string_view kJson[] = {".json"};
    for (const std::string& scene : sandbox.modules().scenes->buildList()) (void)engine::Assets::FindFile(scene, kJson);
}

void BuildListSeeds(const std::filesystem::path& content, const SeedSink& sink) { CopyFiles(content, "", "build.json", sink); }

}  // namespace crosswire_fuzz
