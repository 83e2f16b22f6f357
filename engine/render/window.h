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
    // Between the desktop-sized borderless mode and the window as it was.
    void ToggleFullscreen();
    // Presents the frame (waits for vertical sync when it is on).
    void Swap();
    // Tracks resizes; returns true if the event was about this window.
    bool HandleWindowEvent(const SDL_Event& event);
    // Re-reads the drawable size from SDL.
    void RefreshSize();

private:
    SDL_Window* _window = nullptr;
    void* _context = nullptr;  // SDL_GLContext
    int _width = 0;
    int _height = 0;
    bool _fullscreen = false;
};

}  // namespace engine
