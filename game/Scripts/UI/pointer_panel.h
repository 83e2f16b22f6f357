#pragma once

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/data/registry.h"

#include <vector>

// Marks a panel or screen that wants to be clicked (the death and win panels, the pause menu,
// the car's phone, an advert). While one is up the mouse points instead of looking: it is let go
// if it was held for looking, and a click does not take it again. When one comes up, whatever
// was held (keys, the stick, fingers) is let go too, so nothing keeps acting beneath it. Once the
// last is gone, a click on the view takes the mouse for looking again.
class PointerPanel : public engine::Component {
public:
    // Let go of held keys and fingers when the panel comes up.
    bool releaseHeld = true;
    // Shown things the panel covers (the tutorial's hint, the pause button): switched off while it
    // is up, and those it switched off back on when it goes, so nothing sits over or shows
    // through it.
    std::vector<engine::Ref<engine::GameObject>> hides;

    // Some panel that wants the pointer is up.
    [[nodiscard]] static bool anyUp();

    static void Register(engine::TypeBuilder<PointerPanel>& t);

protected:
    void OnActivate() override;
    void OnDeactivate() override;

private:
    bool _counted = false;
    std::vector<engine::Ref<engine::GameObject>> _hidden;
};
