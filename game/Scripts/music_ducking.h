#pragma once

#include "engine/core/component.h"
#include "engine/data/registry.h"

// Lowers the music while a voice speaks (a call-out is heard over the score) and brings it back
// after. It moves the music group's duck gain, a gain apart from the music volume setting's.
class MusicDucking : public engine::Component {
public:
    // The music's gain under a voice [0, 1].
    float ducked = 0.4f;
    // Seconds to go down and to come back up.
    float attack = 0.08f;
    float release = 0.7f;

    [[nodiscard]] float gain() const { return _gain; }

    void OnFrame() override;
    void OnDeactivate() override;

    static void Register(engine::TypeBuilder<MusicDucking>& t);

private:
    float _gain = 1;
};
