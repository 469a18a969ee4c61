// Loading the interface's fonts into the current ImGui atlas (internal to engine/ui;
// Interface::LoadFonts is the public entry).
#pragma once

#include <filesystem>

namespace Engine::Detail {

/// Where the DejaVu font files are read from (tests point it elsewhere).
void SetFontDirectory(std::filesystem::path directory);
/// Adds DejaVu Sans and DejaVu Sans Bold at a few sizes to the current context's atlas;
/// a missing file is a warning and its texts use ImGui's default font.
void LoadFonts();

}  // namespace Engine::Detail
