#pragma once

struct SDL_Window;
union SDL_Event;

#include <string>

namespace engine {

struct WindowSettings {
    std::string title = "Crosswire";
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    // The size is only a wish: the window opens over the display's whole usable area.
    bool fitDisplay = false;
    bool vsync = true;
    // A window that is never shown (screenshot runs under a real display server).
    bool hidden = false;
};

// The game window and its OpenGL 3.3 core context. Events are read by the input layer, which
// passes window events on to HandleWindowEvent().
class Window {
public:
    // Throws engine::Error when there is no display or no usable GL context.
    explicit Window(const WindowSettings& settings = {});
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    [[nodiscard]] SDL_Window* sdl_window() const { return _window; }
    // Drawable size in pixels (differs from the window size on high-density screens).
    [[nodiscard]] int width() const { return _width; }
    [[nodiscard]] int height() const { return _height; }
    [[nodiscard]] bool fullscreen() const { return _fullscreen; }
    // The window's size in the display's own units (what a stored window size means).
    void WindowSize(int& width, int& height) const;
    // Whether vertical sync was asked for and the driver took the request.
    [[nodiscard]] bool vsync() const { return _vsync; }
    // The refresh rate of the display the window is on, 60 where the display does not say.
    [[nodiscard]] float refreshRate() const;
    // Drawable pixels per window unit, and the display's dots per inch (0 where unknown).
    [[nodiscard]] float pixelRatio() const;
    [[nodiscard]] float displayDpi() const;
    // Between the desktop-sized borderless mode and the window as it was.
    void ToggleFullscreen();
    // Presents the frame (waits for vertical sync when it is on).
    void Swap();
    // Tracks resizes; returns true if the event was about this window.
    bool HandleWindowEvent(const SDL_Event& event);
    // Re-reads the drawable size: the size the window really has, which right after a switch to
    // full screen may not yet (or never, without a window manager) be what SDL was asked for.
    void RefreshSize();
    // Once a frame: for a while after a switch, reads the real size again; true when it changed.
    bool WatchSize();

private:
    SDL_Window* _window = nullptr;
    void* _context = nullptr;  // SDL_GLContext
    int _width = 0;
    int _height = 0;
    bool _fullscreen = false;
    bool _vsync = false;
    // Frames left in which WatchSize reads the real size again.
    int _watchFrames = 0;
};

}  // namespace engine
