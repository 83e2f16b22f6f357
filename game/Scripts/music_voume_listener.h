#pragma once

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/data/registry.h"

// Keeps one audio source at the stored music volume, every frame.
class MusicVoumeListener : public engine::Component {
public:
    engine::Ref<engine::AudioSource> target;

    void OnFrame() override;

    static void Register(engine::TypeBuilder<MusicVoumeListener>& t);
};
