#pragma once

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/data/registry.h"
#include "engine/ui/pointer_events.h"

#include <memory>

// A short sound on the effect channel when the pointer enters the control.
class SelectButtonSound : public engine::Component, public engine::IPointerEnterHandler {
public:
    void OnPointerEnter(engine::PointerEventData& eventData) override;

    static void Register(engine::TypeBuilder<SelectButtonSound>& t);

private:
    std::shared_ptr<engine::AudioClip> clip;
};
