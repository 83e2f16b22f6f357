#include "engine/render/window.h"
#include <SDL.h>

#include "engine/core/error.h"
#include "engine/core/log.h"

#include "engine/render/gl.h"

#include <string>

namespace engine {

Window::Window(const WindowSettings& settings) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        throw Error(std::string("no display; use --headless (") + SDL_GetError() + ")");
    }
    // With no display SDL quietly falls back to its off-screen driver: a window nobody can see.
    // That is only wanted when asked for by name (screenshot tests and CI).
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (driver != nullptr && (std::string(driver) == "offscreen" || std::string(driver) == "dummy") &&
        (asked == nullptr || std::string(asked).find(driver) == std::string::npos)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw Error("no display; use --headless (or SDL_VIDEODRIVER=offscreen to draw without one)");
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= settings.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    if (settings.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    _window = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED,
                               SDL_WINDOWPOS_CENTERED, settings.width, settings.height, flags);
    if (_window == nullptr) {
        const std::string reason = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw Error("no display; use --headless (" + reason + ")");
    }
    _context = SDL_GL_CreateContext(_window);
    if (_context == nullptr) {
        const std::string reason = SDL_GetError();
        SDL_DestroyWindow(_window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw Error("cannot create an OpenGL 3.3 core context; use --headless (" + reason + ")");
    }
    if (epoxy_gl_version() < 33) {
        const int version = epoxy_gl_version();
        SDL_GL_DeleteContext(_context);
        SDL_DestroyWindow(_window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw Error("OpenGL " + std::to_string(version / 10) + "." + std::to_string(version % 10) +
                    " found, 3.3 needed; use --headless");
    }
    // Some drivers refuse vsync (offscreen, some VMs); the frame then simply is not paced.
    if (settings.vsync && SDL_GL_SetSwapInterval(1) != 0) {
        Log::Info("vertical sync unavailable: {}", SDL_GetError());
    }
    _fullscreen = settings.fullscreen;
    RefreshSize();
    Log::Info("OpenGL {} on {}", reinterpret_cast<const char*>(glGetString(GL_VERSION)),
              reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
}

Window::~Window() {
    SDL_GL_DeleteContext(_context);
    SDL_DestroyWindow(_window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Window::ToggleFullscreen() {
    const Uint32 mode = _fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (SDL_SetWindowFullscreen(_window, mode) != 0) {
        Log::Warning("fullscreen switch failed: {}", SDL_GetError());
        return;
    }
    _fullscreen = !_fullscreen;
    RefreshSize();
}

void Window::Swap() { SDL_GL_SwapWindow(_window); }

bool Window::HandleWindowEvent(const SDL_Event& event) {
    if (event.type != SDL_WINDOWEVENT || event.window.windowID != SDL_GetWindowID(_window)) {
        return false;
    }
    if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
        event.window.event == SDL_WINDOWEVENT_RESIZED) {
        RefreshSize();
    }
    return true;
}

void Window::RefreshSize() {
    SDL_GL_GetDrawableSize(_window, &_width, &_height);
}

}  // namespace engine
