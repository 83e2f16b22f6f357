#include "engine/ui/cursor.h"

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
    g_locked = value;
    Apply();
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
