// The interface layer's meeting point with the renderer, and the look-ups tests and
// bots use. The renderer owns the Dear ImGui context and its OpenGL backend; it calls
// LoadFonts once after making the context, and Draw each drawn frame between
// ImGui::NewFrame and ImGui::Render. Headless runs never call either: widgets keep
// their state and rectangles without drawing.
//
// Budget: a steady frame of Draw allocates nothing (canvas order and the fill scratch
// list reuse their storage); it visits each active widget once.
#pragma once

#include <filesystem>
#include <string_view>

#include "engine/math/Math.h"

namespace Engine {
class Button;
}

namespace Engine::Interface {

/// The pointer layer (see engine/input/Input.h) of every canvas: all canvases answer as one
/// handler, topmost canvas and topmost widget first, above handlers on the default layer 0
/// (such as a joystick area that covers the screen). Use a higher layer to be above them.
inline constexpr int kPointerLayer = 100;

/// Adds DejaVu Sans and DejaVu Sans Bold, at a few pixel sizes, to the current ImGui
/// context's font atlas (before it is built). A missing font file is a warning; texts
/// then use ImGui's default font.
void LoadFonts();
/// Where LoadFonts looks for the DejaVu files (default /usr/share/fonts/truetype/dejavu).
void SetFontDirectory(std::filesystem::path directory);

/// Draws every shown widget of the loaded scenes' enabled canvases, in sort order, into
/// ImGui's foreground draw list, for a screen of `screenSize` pixels (keep it equal to
/// Input::ScreenSize(), which pointers are hit-tested with). Needs a current ImGui frame.
void Draw(Vector2 screenSize);

/// The button at `path` in a loaded scene ("Canvas/Dialog/Buy"); a path that starts below
/// a root, or a bare name ("Dialog/Buy", "Buy"), names the first such button under any
/// root, preferring one that is shown and interactable. Null when there is none.
Button* FindButton(std::string_view path);
/// Clicks the button FindButton finds, as a finger would. False (with a warning line)
/// when it is missing, hidden or not interactable.
bool PressButton(std::string_view path);

}  // namespace Engine::Interface
