// The Dear ImGui context the interface draws with, and its OpenGL 3 backend. The
// game's Input takes the events; this layer only tells ImGui the screen size and
// the frame time, then has the interface (engine/ui/Interface.h) fill a frame.
// Internal to the renderer.
#pragma once

#include <glm/vec2.hpp>

#include "engine/math/Math.h"

struct ImGuiContext;

namespace Engine {

class InterfaceLayer {
public:
    InterfaceLayer() = default;
    ~InterfaceLayer();
    InterfaceLayer(const InterfaceLayer&) = delete;
    InterfaceLayer& operator=(const InterfaceLayer&) = delete;

    /// Makes the context, loads the interface's fonts and starts the backend.
    bool Create(bool gles);
    /// Draws one interface frame over what is on screen; `screen` in window pixels,
    /// `drawable` in framebuffer pixels, `deltaSeconds` the frame's real time;
    /// `overlay`, when not null, is shown in a small dark box at the bottom left, over everything.
    void Draw(Vector2 screen, glm::ivec2 drawable, float deltaSeconds, const char* overlay = nullptr);
    /// Draw calls the last interface frame took.
    int LastDrawCalls() const { return _drawCalls; }

private:
    ImGuiContext* _context = nullptr;
    bool _backend = false;
    bool _gles = false;
    int _drawCalls = 0;
};

}  // namespace Engine
