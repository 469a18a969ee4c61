// The SDL2 window, its OpenGL context, and the translation of SDL events to Input.
#include "engine/render/Window.h"

#include <GL/glew.h>
#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"

namespace Engine {
namespace {

// Opens SDL, a window and an OpenGL context in the order they depend on one another, then turns
// SDL's event queue into calls on Input and the current Runtime. PumpEvents passes each event to
// Handle, which settles focus changes first and sorts the rest by type. The mouse flag, the finger
// table and the open controller's id are the state between events: they decide whether a later
// move, release or axis event still belongs to something Input was told about. Losing focus clears
// the mouse and finger state.
constexpr float kStickDeadZone = 0.12f;

// Maps a raw axis value to [-1, 1]. For example 18350 is 0.56 of full tilt, which becomes (0.56 -
// 0.12) / 0.88 = 0.5.
float StickValue(Sint16 raw) {
    // The raw range is lopsided: -32768 / 32767 lies just below -1, hence the clamp.
    const float value = std::clamp(static_cast<float>(raw) / 32767.0f, -1.0f, 1.0f);
    if (std::abs(value) < kStickDeadZone) return 0.0f;
    // Rescaled so that the edge of the dead zone is 0 and full tilt still 1.
    return std::copysign((std::abs(value) - kStickDeadZone) / (1.0f - kStickDeadZone), value);
}

// Writes `key` only when it returns true; callers must not read it otherwise.
bool KeyOf(SDL_Scancode code, Key& key) {
    switch (code) {
        case SDL_SCANCODE_LEFT: key = Key::Left; return true;
        case SDL_SCANCODE_RIGHT: key = Key::Right; return true;
        case SDL_SCANCODE_UP: key = Key::Up; return true;
        case SDL_SCANCODE_DOWN: key = Key::Down; return true;
        case SDL_SCANCODE_A: key = Key::A; return true;
        case SDL_SCANCODE_D: key = Key::D; return true;
        case SDL_SCANCODE_W: key = Key::W; return true;
        case SDL_SCANCODE_S: key = Key::S; return true;
        case SDL_SCANCODE_SPACE: key = Key::Space; return true;
        case SDL_SCANCODE_ESCAPE: key = Key::Escape; return true;
        case SDL_SCANCODE_AC_BACK: key = Key::Escape; return true;  // a phone's back key
        default: return false;
    }
}

// SDL reads these attributes when a window and its context are created, so they must be set before
// both. The reset clears what an earlier try left behind.
void SetContextAttributes(bool gles, int samples) {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gles ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 1 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples > 1 ? samples : 0);
}

}  // namespace

std::unique_ptr<Window> Window::Create(const WindowSettings& settings, std::string& error) {
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");  // a mouse is not a finger
    // Where the controller subsystem won't start, the second call tries again with video alone, so
    // the game still runs without a gamepad.
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0 && SDL_Init(SDL_INIT_VIDEO) != 0) {
        error = std::string("cannot start SDL video: ") + SDL_GetError();
        return nullptr;
    }
    // From here on an early return destroys this object, and its destructor releases whatever had
    // been created so far and shuts SDL down.
    std::unique_ptr<Window> window(new Window());
    window->_gles = settings.Gles;
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (settings.Resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (settings.Fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (settings.Hidden) flags |= SDL_WINDOW_HIDDEN;
    const int width = std::max(settings.Width, 64), height = std::max(settings.Height, 64);
    // Multisampling is a wish: some drivers (and virtual displays) refuse it.
    for (int samples : {settings.Multisample, 0}) {
        // Set anew for each try, because the sample count has to be known before the window
        // exists.
        SetContextAttributes(settings.Gles, samples);
        window->_window = SDL_CreateWindow(settings.Title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                           height, flags);
        if (window->_window) window->_context = SDL_GL_CreateContext(window->_window);
        if (window->_context) break;
        error = SDL_GetError();
        // The window goes as well as the context, since its pixel format was chosen with the
        // refused sample count. The pointer is cleared so that the destructor can't destroy it
        // twice.
        if (window->_window) SDL_DestroyWindow(window->_window);
        window->_window = nullptr;
        // A first try with 0 or 1 samples already asked for no multisampling; the second would
        // only repeat it.
        if (samples <= 1) break;
    }
    if (!window->_context) {
        // The right side is built before the assignment, so SDL's own message, stored in `error`
        // by the loop, ends up at the end of the text.
        error = std::string("cannot open a window with an OpenGL ") + (settings.Gles ? "ES 3.0" : "3.3 core") +
                " context: " + error;
        return nullptr;
    }
    // glewInit looks up the entry points through the current context, so this has to come first.
    SDL_GL_MakeCurrent(window->_window, window->_context);
    glewExperimental = GL_TRUE;
    const GLenum glew = glewInit();
    // GLEW built for GLX reports "no GLX display" under EGL though the entry points load.
    if (glew != GLEW_OK && glew != 4 /* GLEW_ERROR_NO_GLX_DISPLAY */) {
        error = std::string("cannot load OpenGL: ") + reinterpret_cast<const char*>(glewGetErrorString(glew));
        return nullptr;
    }
    while (glGetError() != GL_NO_ERROR) {
    }  // glewInit leaves an error behind on core contexts
    // True only when waiting was asked for and the driver accepted it; a refusal leaves it false,
    // and HasVSync then tells the caller to pace frames itself.
    window->_vsync = settings.VSync && SDL_GL_SetSwapInterval(1) == 0;
    if (!settings.VSync) SDL_GL_SetSwapInterval(0);
    Input::SetScreenSize(window->Size());
    window->OpenFirstController();
    return window;
}

// The context goes before the window it was made for, and SDL_Quit comes last because it shuts
// down every SDL subsystem, which is also why a second window can't live beside this one.
Window::~Window() {
    if (_controller) SDL_GameControllerClose(_controller);
    if (_context) SDL_GL_DeleteContext(_context);
    if (_window) SDL_DestroyWindow(_window);
    SDL_Quit();
}

Vector2 Window::Size() const {
    int width = 0, height = 0;
    SDL_GetWindowSize(_window, &width, &height);
    return {static_cast<float>(width), static_cast<float>(height)};
}

glm::ivec2 Window::DrawableSize() const {
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(_window, &width, &height);
    return {width, height};
}

std::string Window::Description() const {
    auto text = [](GLenum name) {
        // glGetString gives null on an error, which can't be made into a std::string.
        const GLubyte* value = glGetString(name);
        return value ? std::string(reinterpret_cast<const char*>(value)) : std::string("?");
    };
    // Asked of OpenGL rather than taken from the settings, so a fallback to no multisampling
    // shows.
    GLint samples = 0;
    glGetIntegerv(GL_SAMPLES, &samples);
    return "OpenGL " + text(GL_VERSION) + " on " + text(GL_RENDERER) +
           (samples > 1 ? ", " + std::to_string(samples) + "x multisampling" : ", no multisampling");
}

// Forgetting the mouse press and the fingers makes Handle drop their later moves and releases. A
// finger still on the glass when focus returns does nothing until it is lifted and put down again.
void Window::SetFocus(bool focused) {
    if (!focused) {
        _mouseDown = false;
        std::fill(std::begin(_fingerUsed), std::end(_fingerUsed), false);
    }
    // Through Input, so that a recording holds the loss and a replay pauses the same.
    if (Runtime::CurrentOrNull()) Input::SetFocus(focused);
}

void Window::SwapBuffers() { SDL_GL_SwapWindow(_window); }

// Empties the whole queue even after a close was asked for. Nothing clears _closeRequested, so
// once false the result stays false.
bool Window::PumpEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) Handle(event);
    return !_closeRequested;
}

void Window::OpenFirstController() {
    // Keeps the controller in use: a second one plugged in meanwhile doesn't take over.
    if (_controller) return;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (!SDL_IsGameController(i)) continue;
        _controller = SDL_GameControllerOpen(i);
        if (_controller) {
            // SDL's axis and removal events name a controller by its instance id, not by the index
            // used to open it.
            _controllerId = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(_controller));
            return;
        }
    }
}

// Looks for a number the finger already holds before giving out the lowest free one. With fingers
// 0 and 1 down, lifting 0 makes the next finger 0 while the other stays 1. An entry of _fingers
// means something only while its _fingerUsed flag is set.
int Window::FingerNumber(long long fingerId, bool allocate) {
    for (int i = 0; i < Input::kMaxFingers; ++i)
        if (_fingerUsed[i] && _fingers[i] == fingerId) return i;
    if (!allocate) return -1;
    for (int i = 0; i < Input::kMaxFingers; ++i) {
        if (_fingerUsed[i]) continue;
        _fingerUsed[i] = true;
        _fingers[i] = fingerId;
        return i;
    }
    return -1;
}

std::optional<bool> Window::FocusChange(const SDL_Event& event) {
    switch (event.type) {
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_FOCUS_LOST:
                case SDL_WINDOWEVENT_MINIMIZED: return false;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                case SDL_WINDOWEVENT_RESTORED: return true;
                default: return std::nullopt;
            }
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_DIDENTERBACKGROUND: return false;
        case SDL_APP_DIDENTERFOREGROUND: return true;
        default: return std::nullopt;
    }
}

bool Window::KeyFor(const SDL_Event& event, Key& key) {
    return (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) && KeyOf(event.key.keysym.scancode, key);
}

void Window::Handle(const SDL_Event& event) {
    // Handled first and returned from, so the window event case below sees only the other window
    // events.
    if (const std::optional<bool> focused = FocusChange(event)) {
        SetFocus(*focused);
        return;
    }
    const Vector2 size = Size();
    switch (event.type) {
        case SDL_QUIT:
            _closeRequested = true;
            // The check keeps a repeated close from quitting the same Runtime twice; without a
            // Runtime the flag alone records the request.
            if (Runtime* runtime = Runtime::CurrentOrNull(); runtime && !runtime->HasQuit()) runtime->Quit();
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) Input::SetScreenSize(size);
            break;
        case SDL_MOUSEBUTTONDOWN:
            // SDL can also report a touch as a mouse press. The finger events deliver that touch
            // already, so it would count twice.
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) break;
            _mouseDown = true;
            Input::PointerDown(Input::kMousePointer, {static_cast<float>(event.button.x), static_cast<float>(event.button.y)});
            break;
        case SDL_MOUSEMOTION:
            // Moves count only during a press; Input gets no hovering.
            if (event.motion.which == SDL_TOUCH_MOUSEID || !_mouseDown) break;
            Input::PointerMove(Input::kMousePointer, {static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)});
            break;
        case SDL_MOUSEBUTTONUP:
            // A release whose press was forgotten, as after a loss of focus, is dropped.
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT || !_mouseDown) break;
            _mouseDown = false;
            Input::PointerUp(Input::kMousePointer, {static_cast<float>(event.button.x), static_cast<float>(event.button.y)});
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            if (event.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
            // Finger positions come as fractions of the window: x = 0.5 in a window 1280 wide
            // gives 640.
            const Vector2 at{event.tfinger.x * size.x, event.tfinger.y * size.y};
            // Only a finger going down may take a number; a move or release of an unknown finger
            // gets -1 and is ignored.
            const int number = FingerNumber(static_cast<long long>(event.tfinger.fingerId), event.type == SDL_FINGERDOWN);
            if (number < 0) break;
            if (event.type == SDL_FINGERDOWN) {
                Input::PointerDown(number, at);
            } else if (event.type == SDL_FINGERMOTION) {
                Input::PointerMove(number, at);
            } else {
                Input::PointerUp(number, at);
                // Freed after the release was passed on, so the number can't go to another finger
                // before Input has let go of it.
                _fingerUsed[number] = false;
            }
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            Key key;
            // Repeats of a held key are skipped, so Input sees one press and one release.
            if (event.key.repeat == 0 && KeyFor(event, key)) Input::SetKey(key, event.type == SDL_KEYDOWN);
            break;
        }
        case SDL_CONTROLLERDEVICEADDED: OpenFirstController(); break;
        case SDL_CONTROLLERDEVICEREMOVED:
            if (event.cdevice.which == _controllerId && _controller) {
                SDL_GameControllerClose(_controller);
                _controller = nullptr;
                _controllerId = -1;
                // A controller that is gone sends no more axis events, so without these zeros its
                // last tilt would stay held.
                Input::SetGamepadAxis(GamepadAxis::LeftX, 0);
                Input::SetGamepadAxis(GamepadAxis::LeftY, 0);
                OpenFirstController();
            }
            break;
        // SDL's y grows downwards, so LeftY is negated: a stick pushed fully up, raw -32768, gives
        // +1.
        case SDL_CONTROLLERAXISMOTION:
            if (event.caxis.which != _controllerId) break;
            if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX)
                Input::SetGamepadAxis(GamepadAxis::LeftX, StickValue(event.caxis.value));
            else if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
                Input::SetGamepadAxis(GamepadAxis::LeftY, -StickValue(event.caxis.value));
            break;
        default: break;
    }
}

}  // namespace Engine
