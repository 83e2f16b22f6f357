#include "app/desktop_look.h"

#include "engine/core/game_object.h"
#include "engine/ui/cursor.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "game/Scripts/UI/cursor.h"
#include "game/Scripts/UI/pointer_drag_hook.h"
#include "game/Scripts/UI/pointer_panel.h"

#include <SDL.h>

namespace app {

namespace {

// Through the event system when there is one, so a recording keeps the player's choice and a
// replay makes it again at the same moment.
void Lock(engine::EventSystem* events, bool locked) {
    if (events) events->RequestCursorLock(locked);
    else Cursor::Lock(locked);
}

}  // namespace

void HandleDesktopLook(const SDL_Event& event) {
    engine::EventSystem* events = engine::EventSystem::Current();
    if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE && engine::Cursor::locked()) {
        Lock(events, false);
        return;
    }
    if (event.type != SDL_MOUSEBUTTONDOWN || event.button.button != SDL_BUTTON_LEFT || event.button.which == SDL_TOUCH_MOUSEID)
        return;
    if (engine::Cursor::locked()) return;
    // A panel that wants to be clicked keeps the pointer free while it is up.
    if (!events || PointerPanel::anyUp()) return;
    const engine::Graphic* hit = events->Raycast(events->MousePosition(event.button.windowID, event.button.x, event.button.y));
    const engine::GameObject* object = hit ? hit->gameObject() : nullptr;
    if (object && object->GetComponent<PointerDragHook>()) Lock(events, true);
}

}  // namespace app
