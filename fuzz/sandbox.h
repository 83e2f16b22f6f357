#pragma once

#include "fuzz/fuzz_target.h"

#include "engine/core/engine.h"
#include "engine/data/asset.h"
#include "engine/runtime/runtime.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace crosswire_fuzz {

// Where one fuzz input is loaded: a private content root ahead of the real ones, and a fresh
// headless engine when the loader needs one. Everything an input leaves (files, cached assets,
// objects, stored preferences) is put back by Reset, so one input never changes how the next
// one loads and a finding replays alone.
class Sandbox {
public:
    Sandbox();
    ~Sandbox();
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

    // The one sandbox of the process (the loaders keep process-wide caches, so two would share
    // them anyway).
    static Sandbox& Get();

    // A picture kept in the sandbox's materials folder, for materials to name as their texture.
    static constexpr std::string_view kPicture = "picture.png";

    // The private content root; asset loads look here first, then in the real content.
    [[nodiscard]] const std::filesystem::path& root() const { return _root; }
    // A scratch folder outside every content root (preference files).
    [[nodiscard]] const std::filesystem::path& scratch() const { return _scratch; }

    // Writes the input as a file below the private root (removed again by Reset); returns its path.
    std::filesystem::path Write(std::string_view relative, std::span<const uint8_t> bytes);
    std::filesystem::path Write(std::string_view relative, std::string_view text);

    // Writes the input as the asset file at `path` (".json" added) and loads it by that path, as
    // the game does; a file written but then not found is a finding.
    template <class T>
    std::shared_ptr<T> WriteAndLoad(std::string_view path, std::span<const uint8_t> bytes) {
        Write(std::string(path) + ".json", bytes);
        std::shared_ptr<T> asset = engine::Assets::Load<T>(std::string(path));
        if (!asset) throw Finding("the asset '" + std::string(path) + "' written to the sandbox was not found");
        return asset;
    }

    // A headless engine with every runtime module, made on first use and kept (its scene is
    // cleared between inputs).
    engine::Engine& engine();
    [[nodiscard]] const engine::RuntimeModules& modules() const { return _modules; }

    // Fails with a Finding when an object is alive that a failed load must not have left:
    // anything but the prefab templates, which outlive scenes by design.
    void ExpectOnlyTemplatesLeft(std::string_view what) const;

    // Back to the state before the input: the scene is cleared, caches and stored preferences
    // are forgotten, the written files are removed.
    void Reset();

private:
    std::filesystem::path _base;
    std::filesystem::path _root;
    std::filesystem::path _scratch;
    // The private root, then the real content roots.
    std::vector<std::filesystem::path> _roots;
    std::vector<std::filesystem::path> _written;
    std::unique_ptr<engine::Engine> _engine;
    engine::RuntimeModules _modules;
};

}  // namespace crosswire_fuzz
