/*
 * Relays the keyboard's shared pause signal to the component's own one, subscribed only from
 * activation to deactivation, so Add and Remove must stay paired.
 */
#include "game/Scripts/pause_key.h"

#include "engine/ui/keyboard_controls.h"

void PauseKey::OnActivate() { engine::KeyboardControls::onPause.Add(this, &PauseKey::Pressed); }

void PauseKey::OnDeactivate() { engine::KeyboardControls::onPause.Remove(this, &PauseKey::Pressed); }

void PauseKey::Register(engine::TypeBuilder<PauseKey>& t) {
    t.Name("PauseKey").Field("onPause", &PauseKey::onPause);
}

CROSSWIRE_REGISTER(PauseKey)
