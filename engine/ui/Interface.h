// The interface layer's meeting point with the renderer. The renderer owns the
// Dear ImGui context and its OpenGL backend; each drawn frame it calls Draw between
// ImGui::NewFrame and ImGui::Render, and LoadFonts once after making the context.
// Headless runs never call either: widgets keep their state without drawing.
#pragma once

#include "engine/math/Math.h"

namespace Engine::Interface {

/// Adds the interface's fonts to the current ImGui context's atlas.
void LoadFonts();

/// Draws every shown widget of the loaded scenes for a screen of `screenSize` pixels.
void Draw(Vector2 screenSize);

}  // namespace Engine::Interface
