#pragma once

#include <cstdint>

// The largest content file of each kind a loader reads, checked before reading
// (engine/platform/whole_file.h): far beyond what the game ships (its largest scene is a few
// hundred KiB), well below what would take the machine's memory. A larger file is refused with
// an error naming it.
namespace engine::content_limits {

inline constexpr std::uintmax_t kMiB = std::uintmax_t{1} << 20;
// Scenes and prefabs.
inline constexpr std::uintmax_t kSceneBytes = 64 * kMiB;
// Data assets, texts (the language documents among them), materials, meshes, animator
// controllers, physics settings.
inline constexpr std::uintmax_t kAssetBytes = 16 * kMiB;
inline constexpr std::uintmax_t kBuildListBytes = 1 * kMiB;
inline constexpr std::uintmax_t kPictureBytes = 64 * kMiB;
// A picture's side once decoded, in pixels (the largest texture a GPU takes).
inline constexpr int kPictureSide = 16384;
inline constexpr std::uintmax_t kSoundBytes = 256 * kMiB;
// Samples of a decoded sound, all channels together: over ten minutes of stereo at 48 kHz.
inline constexpr std::uintmax_t kSoundSamples = std::uintmax_t{1} << 26;

}  // namespace engine::content_limits
