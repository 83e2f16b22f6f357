/*
 * Keeps the table of loaders and runs one input through one of them. RunInput hands the bytes to
 * the loader together with the process-wide sandbox, turns what happens into Loaded, Refused or a
 * report that ends the process, and resets the sandbox before it returns. Pointers and spans given
 * out refer to the static table, so they stay valid as long as the process runs.
 */
#include "fuzz/fuzz_target.h"

#include "fuzz/sandbox.h"
#include "fuzz/targets/targets.h"

#include "engine/core/error.h"
#include "engine/core/type_info.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <typeinfo>

namespace crosswire_fuzz {
namespace {

// FindTarget compares these names exactly, and the libFuzzer entry aborts on a name that is not
// here, so a renamed target needs its build setting renamed too.
constexpr FuzzTarget kTargets[] = {
    {"scene", LoadScene, SceneSeeds},
    {"prefab", LoadPrefab, PrefabSeeds},
    {"data_asset", LoadDataAsset, DataAssetSeeds},
    {"language", LoadLanguage, LanguageSeeds},
    {"animator", LoadAnimatorController, AnimatorControllerSeeds},
    {"material", LoadMaterial, MaterialSeeds},
    {"mesh", LoadMesh, MeshSeeds},
    {"build_list", LoadBuildList, BuildListSeeds},
    {"physics", LoadPhysicsSettings, PhysicsSettingsSeeds},
    {"prefs", LoadPreferences, PreferenceSeeds},
    {"hud_layout", LoadHudLayout, HudLayoutSeeds},
    {"replay", LoadReplay, ReplaySeeds},
};

[[noreturn]] void Report(const FuzzTarget& target, const std::string& what) {
    // A string_view need not end in a zero byte, so its length is passed as the precision, which
    // printf takes as an int.
    std::fprintf(stderr, "crosswire fuzz target '%.*s': %s\n", static_cast<int>(target.name.size()), target.name.data(),
                 what.c_str());
    std::fflush(stderr);
    std::abort();
}

}  // namespace

std::span<const FuzzTarget> Targets() { return kTargets; }

const FuzzTarget* FindTarget(std::string_view name) {
    for (const FuzzTarget& t : kTargets)
        if (t.name == name) return &t;
    return nullptr;
}

Outcome RunInput(const FuzzTarget& target, std::span<const uint8_t> bytes) {
    // Taken outside the try, so a sandbox that cannot be set up is not mistaken for a loader's
    // refusal.
    Sandbox& sandbox = Sandbox::Get();
    Outcome outcome = Outcome::Loaded;
    try {
        target.load(sandbox, bytes);
    } catch (const engine::Error&) {
        // The loader refused the input and said why: what bad content is meant to get.
        outcome = Outcome::Refused;
    } catch (const Finding& f) {
        // Must be caught ahead of std::exception, a base of Finding: the other way round, a broken
        // promise would be printed as an escaped exception.
        Report(target, f.what());
    } catch (const std::exception& e) {
        Report(target, "an exception that is not engine::Error escaped the loader: " +
                           engine::DemangledName(typeid(e)) + ": " + e.what());
    } catch (...) {
        Report(target, "an exception of an unknown type escaped the loader");
    }
    // Runs after a refusal too, since a loader may have written files or made objects before it
    // threw. A failure here is reported because the next input would start from leftovers.
    try {
        sandbox.Reset();
    } catch (const std::exception& e) {
        Report(target, std::string("putting the sandbox back failed: ") + e.what());
    }
    return outcome;
}

}  // namespace crosswire_fuzz
