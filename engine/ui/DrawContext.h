// What widgets draw with during Interface::Draw: the draw list, the fonts, and a
// scratch list for fills (internal to engine/ui; includes ImGui).
#pragma once

#include <imgui.h>

#include "engine/ui/WidgetEnums.h"

namespace Engine::Detail {

struct DrawContext {
    ImDrawList* List = nullptr;
    /// Draw calls for image fills go here first, then are cut to the fill into List.
    ImDrawList* Scratch = nullptr;
};

/// Empties the scratch list and makes it ready to draw like List (same clip, the font
/// atlas's texture), then answers it.
ImDrawList& ResetScratch(DrawContext& context);

/// The loaded font nearest above `pixels` for `style` in the current ImGui context,
/// or ImGui's current font when the interface's fonts are not in its atlas.
ImFont* ChooseFont(FontStyle style, float pixels);

}  // namespace Engine::Detail
