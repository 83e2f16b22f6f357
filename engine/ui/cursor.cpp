#include "engine/ui/cursor.h"

#include "engine/core/log.h"
#include "engine/ui/event_system.h"

#include <SDL.h>

namespace engine {
namespace {

bool g_locked = false;
bool g_visible = true;

bool HaveWindow() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

}  // namespace

bool Cursor::locked() { return g_locked; }
bool Cursor::visible() { return g_visible; }

void Cursor::SetLocked(bool value) {
    const bool changed = value != g_locked;
    g_locked = value;
    Apply();
    // The event system reads locked motion differently; it must see the change in order with
    // the input already queued.
    if (changed)
        if (EventSystem* events = EventSystem::Current()) events->CursorLockChanged();
    // Said in a window's log, where a person (or a test driving the window) can tell a click
    // that went to the look from one that reached a button.
    if (changed && HaveWindow()) Log::Info(value ? "the mouse is captured for looking" : "the mouse is free");
}

void Cursor::set_visible(bool value) {
    g_visible = value;
    Apply();
}

void Cursor::Apply() {
    if (!HaveWindow()) return;
    SDL_SetRelativeMouseMode(g_locked ? SDL_TRUE : SDL_FALSE);
    SDL_ShowCursor(g_visible ? SDL_ENABLE : SDL_DISABLE);
}

}  // namespace engine
