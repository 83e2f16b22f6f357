/*
 * Opens an SDL window with an OpenGL context and keeps its drawable size at hand. The constructor
 * starts the video subsystem, refuses an unwanted off-screen driver, sets the context attributes,
 * then makes the window and the context, undoing the earlier steps when a later check fails. The
 * cached size comes from RefreshSize, which runs at creation, on resize events, at a full-screen
 * switch and from WatchSize in the frames after one.
 */
#include "engine/render/window.h"
#include <SDL.h>
#include <SDL_syswm.h>

#include "engine/core/error.h"
#include "engine/core/log.h"

#include "engine/render/gl.h"

#include <string>

namespace engine {

Window::Window(const WindowSettings& settings) {
    // The destructor does not run when a constructor throws, so each failure below this point has
    // to release by hand what was made before it.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        throw Error(std::string("no display; use --headless (") + SDL_GetError() + ")");
    }
    // With no display SDL quietly falls back to its off-screen driver: a window nobody can see.
    // That is only wanted when asked for by name (screenshot tests and CI).
    const char* driver = SDL_GetCurrentVideoDriver();
    // The hint also reflects the SDL_VIDEODRIVER environment variable and may list several drivers
    // with commas, hence the search for the name within it.
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (driver != nullptr && (std::string(driver) == "offscreen" || std::string(driver) == "dummy") &&
        (asked == nullptr || std::string(asked).find(driver) == std::string::npos)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw Error("no display; use --headless (or SDL_VIDEODRIVER=offscreen to draw without one)");
    }
#if defined(__EMSCRIPTEN__)
    // WebGL 2 is OpenGL ES 3.0.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
#else
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
#endif
    // SDL applies these attributes to windows and contexts created afterwards, so they must be set
    // before SDL_CreateWindow.
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

    int width = settings.width;
    int height = settings.height;
    SDL_Rect usable{};
    // If the display's bounds cannot be read or are empty, the size from the settings is used,
    // centred.
    const bool fit = settings.fitDisplay && SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0;
    if (fit) {
        width = usable.w;
        height = usable.h;
    }
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= settings.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    if (settings.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (fit) flags |= SDL_WINDOW_MAXIMIZED;
    _window = SDL_CreateWindow(settings.title.c_str(), fit ? usable.x : SDL_WINDOWPOS_CENTERED,
                               fit ? usable.y : SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (_window == nullptr) {
        // Copied before the cleanup, because later SDL calls may overwrite the error text.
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
#if !defined(__EMSCRIPTEN__)
    // epoxy gives ten times the major version plus the minor, so 33 is 3.3 and 21 prints as 2.1.
    // It asks the current context, so the number is taken before that context is deleted.
    if (epoxy_gl_version() < 33) {
        const int version = epoxy_gl_version();
        SDL_GL_DeleteContext(_context);
        SDL_DestroyWindow(_window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw Error("OpenGL " + std::to_string(version / 10) + "." + std::to_string(version % 10) +
                    " found, 3.3 needed; use --headless");
    }
#endif
    // Some drivers refuse vsync (offscreen, some VMs); the frame then simply is not paced.
    _vsync = settings.vsync && SDL_GL_SetSwapInterval(1) == 0;
    if (settings.vsync && !_vsync) Log::Info("vertical sync unavailable: {}", SDL_GetError());
    _fullscreen = settings.fullscreen;
    // Width and height are 0 until this first reading.
    RefreshSize();
    Log::Info("OpenGL {} on {}", reinterpret_cast<const char*>(glGetString(GL_VERSION)),
              reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
}

Window::~Window() {
    // In reverse order of creation: the context belongs to the window, and both need the video
    // subsystem.
    SDL_GL_DeleteContext(_context);
    SDL_DestroyWindow(_window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Window::ToggleFullscreen() {
    const Uint32 mode = _fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP;
    // The flag flips only once SDL accepts the switch; after a failure the old state and size
    // stand.
    if (SDL_SetWindowFullscreen(_window, mode) != 0) {
        Log::Warning("fullscreen switch failed: {}", SDL_GetError());
        return;
    }
    _fullscreen = !_fullscreen;
    // Read at once, then again in the next 120 calls of WatchSize: two seconds at 60 frames a
    // second.
    RefreshSize();
    // A window manager answers a switch some frames later, and may not answer at all.
    _watchFrames = 120;
}

void Window::WindowSize(int& width, int& height) const { SDL_GetWindowSize(_window, &width, &height); }

float Window::refreshRate() const {
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(_window);
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
        return static_cast<float>(mode.refresh_rate);
    return 60;
}

float Window::pixelRatio() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(_window, &w, &h);
    // A drawable 2560 wide in a window of 1280 units gives 2; a window without width gives 1 and
    // avoids dividing by zero.
    return w > 0 ? static_cast<float>(_width) / static_cast<float>(w) : 1.0f;
}

float Window::displayDpi() const {
    float diagonal = 0;
    const int display = SDL_GetWindowDisplayIndex(_window);
    if (display < 0 || SDL_GetDisplayDPI(display, &diagonal, nullptr, nullptr) != 0) return 0;
    return diagonal;
}

bool Window::WatchSize() {
    // Outside the frames after a switch this costs nothing and reports no change.
    if (_watchFrames <= 0) return false;
    --_watchFrames;
    // The old size is kept to compare with, since RefreshSize overwrites both members.
    const int w = _width, h = _height;
    RefreshSize();
    return w != _width || h != _height;
}

void Window::Swap() { SDL_GL_SwapWindow(_window); }

bool Window::HandleWindowEvent(const SDL_Event& event) {
    if (event.type != SDL_WINDOWEVENT || event.window.windowID != SDL_GetWindowID(_window)) {
        return false;
    }
    // SDL sends SIZE_CHANGED for any change of size and RESIZED for one from outside; reading the
    // size twice does no harm.
    if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
        event.window.event == SDL_WINDOWEVENT_RESIZED) {
        RefreshSize();
    }
    // True for each event of this window, whether or not it changed the size.
    return true;
}

void Window::RefreshSize() {
    // This value stands wherever the X11 query below is not built in or does not succeed.
    SDL_GL_GetDrawableSize(_window, &_width, &_height);
#if defined(SDL_VIDEO_DRIVER_X11)
    // SDL records a full-screen switch as done when it sends the request; the X server knows the
    // size the window really has (X has no scaled drawables, so it is the drawable's too).
    SDL_SysWMinfo info;
    // SDL needs the caller's version in the struct before it will fill in the rest.
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(_window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
        XWindowAttributes attributes{};
        // Xlib returns nonzero for success here, the opposite of most SDL calls.
        if (XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes) != 0 &&
            attributes.width > 0 && attributes.height > 0) {
            _width = attributes.width;
            _height = attributes.height;
        }
    }
#endif
}

}  // namespace engine
