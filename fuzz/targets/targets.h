/*
 * Pairs a function that runs one input through a loader with one that hands named starting inputs
 * to a sink. The first kind returns nothing and reports by exception: LoadScene and LoadPrefab let
 * engine::Error out when the bytes are refused, while LoadPreferences and LoadReplay throw Finding
 * when what they read, wrote and read again differs.
 */
#pragma once

// The loaders under fuzzing, one file each: how an input reaches the loader, and where its
// seeds come from in the content folder.

#include "fuzz/fuzz_target.h"

namespace crosswire_fuzz {

void LoadScene(Sandbox& sandbox, std::span<const uint8_t> bytes);
void SceneSeeds(const std::filesystem::path& content, const SeedSink& sink);

void LoadPrefab(Sandbox& sandbox, std::span<const uint8_t> bytes);
void PrefabSeeds(const std::filesystem::path& content, const SeedSink& sink);

void LoadDataAsset(Sandbox& sandbox, std::span<const uint8_t> bytes);
void DataAssetSeeds(const std::filesystem::path& content, const SeedSink& sink);

void LoadLanguage(Sandbox& sandbox, std::span<const uint8_t> bytes);
void LanguageSeeds(const std::filesystem::path& content, const SeedSink& sink);

void LoadAnimatorController(Sandbox& sandbox, std::span<const uint8_t> bytes);
void AnimatorControllerSeeds(const std::filesystem::path& content, const SeedSink& sink);

void LoadMaterial(Sandbox& sandbox, std::span<const uint8_t> bytes);
void MaterialSeeds(const std::filesystem::path& content, const SeedSink& sink);

void LoadMesh(Sandbox& sandbox, std::span<const uint8_t> bytes);
void MeshSeeds(const std::filesystem::path& content, const SeedSink& sink);

void LoadBuildList(Sandbox& sandbox, std::span<const uint8_t> bytes);
void BuildListSeeds(const std::filesystem::path& content, const SeedSink& sink);

// Builds an engine::Engine of its own, so the world is installed with the settings just read; the
// sandbox only lends its folder.
void LoadPhysicsSettings(Sandbox& sandbox, std::span<const uint8_t> bytes);
void PhysicsSettingsSeeds(const std::filesystem::path& content, const SeedSink& sink);

void LoadPreferences(Sandbox& sandbox, std::span<const uint8_t> bytes);
void PreferenceSeeds(const std::filesystem::path& content, const SeedSink& sink);

void LoadHudLayout(Sandbox& sandbox, std::span<const uint8_t> bytes);
void HudLayoutSeeds(const std::filesystem::path& content, const SeedSink& sink);

void LoadReplay(Sandbox& sandbox, std::span<const uint8_t> bytes);
// Builds its inputs in code and leaves the content folder unused, as PreferenceSeeds does.
void ReplaySeeds(const std::filesystem::path& content, const SeedSink& sink);

}  // namespace crosswire_fuzz
