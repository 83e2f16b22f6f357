#pragma once

namespace engine {

// Registers AudioSource, AudioListener and the AudioSystem's static controls with the type
// registry, and makes clips loadable by content path (Assets::Load<AudioClip>("Audio/...")).
// Call once before loading data.
void RegisterAudioTypes();

}  // namespace engine
