// Window: the SDL2 window with its OpenGL context (3.3 core, or ES 3.0 on
// request), and the bridge from SDL's events to the game's Input:
//   mouse (left button)   pointer Input::kMousePointer, in window pixels
//   touch fingers         pointers numbered 0, 1, ... in the order they went down
//                         (a lifted finger's number is reused), at the normalised
//                         position times the window size; at most
//                         Input::kMaxFingers at once, a finger beyond them is ignored
//   keys                  arrows, W A S D, Space, Escape and a phone's back key (both
//                         Key::Escape) (Input::SetKey)
//   first game controller left stick (Input::SetGamepadAxis, up is +1, a small
//                         dead zone)
//   size changes          Input::SetScreenSize (window pixels, as pointers use)
//   close                 the current Runtime quits
//   focus lost, minimise, Input::SetFocus(false): every pointer and key let go, the
//   background            current Runtime pauses
//   focus gained, restore, Input::SetFocus(true): the Runtime resumes
//   foreground
//
// One window per process. The window's pixels (Input's units) may differ from the
// drawable's on high-density screens: DrawableSize() is what OpenGL draws into.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include <glm/vec2.hpp>

#include "engine/math/Math.h"
#include "engine/input/Input.h"

struct SDL_Window;
typedef void* SDL_GLContext;
typedef struct _SDL_GameController SDL_GameController;
union SDL_Event;

namespace Engine {

struct WindowSettings {
    std::string Title = "ombrask";
    /// Window size in window pixels; ignored in full screen.
    int Width = 1280;
    int Height = 720;
    /// Full screen at the desktop's resolution.
    bool Fullscreen = false;
    bool Resizable = true;
    /// Opens the window hidden: it draws and swaps but never shows (benchmarks).
    bool Hidden = false;
    /// Waits for the display between frames when the driver allows it.
    bool VSync = true;
    /// Samples per pixel for edge smoothing (0 or 1: none); falls back to none if refused.
    int Multisample = 4;
    /// An OpenGL ES 3.0 context instead of OpenGL 3.3 core (the shaders compile for both).
    bool Gles = false;
};

class Window {
public:
    /// Opens the window and makes its context current; null with `error` set on failure.
    static std::unique_ptr<Window> Create(const WindowSettings& settings, std::string& error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    /// Delivers the pending events (see above). False once the window was asked to close.
    bool PumpEvents();
    /// Shows the frame drawn into the back buffer.
    void SwapBuffers();

    /// The window's size in window pixels (Input's units).
    Vector2 Size() const;
    /// The size of what OpenGL draws into, in pixels.
    glm::ivec2 DrawableSize() const;
    bool IsGles() const { return _gles; }
    /// True when swapping waits for the display (so no frame cap is needed).
    bool HasVSync() const { return _vsync; }
    bool CloseRequested() const { return _closeRequested; }
    /// The driver's OpenGL version and renderer, and the multisampling in effect.
    std::string Description() const;

    /// What `event` says of the focus: false when it went (focus lost, minimised, the
    /// app going to the background), true when it came back (focus gained, restored,
    /// the app in the foreground again), nothing for any other event.
    static std::optional<bool> FocusChange(const SDL_Event& event);
    /// The game's key of a key event (see the table above); false for other keys and events.
    static bool KeyFor(const SDL_Event& event, Key& key);

private:
    Window() = default;
    void Handle(const SDL_Event& event);
    void OpenFirstController();
    void SetFocus(bool focused);
    int FingerNumber(long long fingerId, bool allocate);

    SDL_Window* _window = nullptr;
    SDL_GLContext _context = nullptr;
    SDL_GameController* _controller = nullptr;
    int _controllerId = -1;
    bool _gles = false;
    bool _vsync = false;
    bool _closeRequested = false;
    bool _mouseDown = false;
    long long _fingers[Input::kMaxFingers];
    bool _fingerUsed[Input::kMaxFingers] = {};
};

}  // namespace Engine
