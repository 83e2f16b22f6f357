/*
 * Keeps one count of the panels now up, shared by all of them, and on activation clears the way
 * for pointing: covered objects go off, a locked mouse is released and held input is dropped.
 * Deactivation undoes the hiding and gives the panel's count back.
 */
#include "game/Scripts/UI/pointer_panel.h"

#include "game/Scripts/UI/cursor.h"

#include "engine/ui/cursor.h"
#include "engine/ui/event_system.h"

namespace {
int gPanelsUp = 0;
}  // namespace

bool PointerPanel::anyUp() { return gPanelsUp > 0; }

void PointerPanel::OnActivate() {
    // The flag lets a panel add at most one to the count, so OnDeactivate takes away exactly what
    // was added.
    if (!_counted) {
        _counted = true;
        ++gPanelsUp;
    }
    for (const engine::Ref<engine::GameObject>& ref : hides) {
        engine::GameObject* shown = ref.get();
        // Objects already off are not remembered, so closing the panel does not switch on
        // something that was hidden before it opened.
        if (!shown || !shown->activeSelf()) continue;
        shown->SetActive(false);
        _hidden.push_back(ref);
    }
    if (engine::Cursor::locked()) Cursor::Lock(false);
    if (releaseHeld) {
        if (engine::EventSystem* events = engine::EventSystem::Current()) events->ReleaseHeld();
    }
}

void PointerPanel::OnDeactivate() {
    for (const engine::Ref<engine::GameObject>& ref : _hidden)
        if (engine::GameObject* hidden = ref.get()) hidden->SetActive(true);
    _hidden.clear();
    if (!_counted) return;
    _counted = false;
    --gPanelsUp;
}

void PointerPanel::Register(engine::TypeBuilder<PointerPanel>& t) {
    t.Name("PointerPanel").Field("releaseHeld", &PointerPanel::releaseHeld).Field("hides", &PointerPanel::hides);
}

CROSSWIRE_REGISTER(PointerPanel)
