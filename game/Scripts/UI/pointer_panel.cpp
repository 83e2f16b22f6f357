#include "game/Scripts/UI/pointer_panel.h"

#include "game/Scripts/UI/cursor.h"

#include "engine/ui/cursor.h"
#include "engine/ui/event_system.h"

namespace {
int gPanelsUp = 0;
}  // namespace

bool PointerPanel::anyUp() { return gPanelsUp > 0; }

void PointerPanel::OnActivate() {
    if (!_counted) {
        _counted = true;
        ++gPanelsUp;
    }
    if (engine::Cursor::locked()) Cursor::Lock(false);
    if (releaseHeld) {
        if (engine::EventSystem* events = engine::EventSystem::Current()) events->ReleaseHeld();
    }
}

void PointerPanel::OnDeactivate() {
    if (!_counted) return;
    _counted = false;
    --gPanelsUp;
}

void PointerPanel::Register(engine::TypeBuilder<PointerPanel>& t) {
    t.Name("PointerPanel").GameLogic().Field("releaseHeld", &PointerPanel::releaseHeld);
}

CROSSWIRE_REGISTER(PointerPanel)
