// What the window makes of SDL's events, without opening one: which events mean the
// focus went or came back (a phone app sent to the background and brought back is
// the same to the game as a desktop window losing its focus), and which keys the
// game hears, a phone's back key being Escape.
#include <gtest/gtest.h>

#include <SDL.h>

#include <optional>

#include "engine/render/Window.h"

namespace {

using Engine::Key;
using Engine::Window;

SDL_Event WindowEvent(Uint8 what) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = what;
    return event;
}
SDL_Event AppEvent(Uint32 type) {
    SDL_Event event{};
    event.type = type;
    return event;
}
SDL_Event KeyEvent(Uint32 type, SDL_Scancode code) {
    SDL_Event event{};
    event.type = type;
    event.key.keysym.scancode = code;
    return event;
}

TEST(WindowEvents, FocusGoesWithTheWindowOrTheAppAndComesBackWithThem) {
    struct Case {
        const char* Name;
        SDL_Event Event;
        std::optional<bool> Focus;
    };
    const Case cases[] = {
        {"focus lost", WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST), false},
        {"minimised", WindowEvent(SDL_WINDOWEVENT_MINIMIZED), false},
        {"going to the background", AppEvent(SDL_APP_WILLENTERBACKGROUND), false},
        {"in the background", AppEvent(SDL_APP_DIDENTERBACKGROUND), false},
        {"focus gained", WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), true},
        {"restored", WindowEvent(SDL_WINDOWEVENT_RESTORED), true},
        {"back in the foreground", AppEvent(SDL_APP_DIDENTERFOREGROUND), true},
        {"resized", WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED), std::nullopt},
        {"about to come back", AppEvent(SDL_APP_WILLENTERFOREGROUND), std::nullopt},
        {"a key", KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Window::FocusChange(c.Event), c.Focus);
    }
}

TEST(WindowEvents, EscapeAndThePhonesBackKeyAreOneKeyAndOtherKeysAreNotHeard) {
    struct Case {
        SDL_Event Event;
        std::optional<Key> Heard;
    };
    const Case cases[] = {
        {KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE), Key::Escape},
        {KeyEvent(SDL_KEYUP, SDL_SCANCODE_AC_BACK), Key::Escape},
        {KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_W), Key::W},
        {KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_Q), std::nullopt},
        {AppEvent(SDL_APP_DIDENTERBACKGROUND), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Event.key.keysym.scancode);
        Key key = Key::Count;
        const bool heard = Window::KeyFor(c.Event, key);
        EXPECT_EQ(heard ? std::optional<Key>(key) : std::nullopt, c.Heard);
    }
}

}  // namespace
