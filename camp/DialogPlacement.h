// DialogPlacement: where a context dialog goes on screen so that it never hides the
// chief. A dialog hangs above its building's point; when the chief stands where it
// would hang (north of the building, seen from the camp's camera), it moves above
// the chief, or below him when there is no room above.
#pragma once

#include "engine/math/Math.h"
#include "engine/ui/RectTransform.h"

namespace Ombrask::UI {

/// How far a moved dialog stays from the chief, in screen pixels.
inline constexpr float kDialogClearance = 20.0f;

/// The vertical shift, in screen pixels (y down), that takes `dialog` (where it hangs
/// at its building's point) clear of `keepClear`: 0 when they do not meet; else the
/// shift that puts it `clearance` above `keepClear` when it then lies inside the
/// screen of `screenSize`, else the one below; 0 when neither fits the screen.
float DialogShiftClearOf(const Engine::PixelRect& dialog, const Engine::PixelRect& keepClear,
                         Engine::Vector2 screenSize, float clearance = kDialogClearance);

/// Whether two rectangles share any point (touching edges do not count).
bool Overlap(const Engine::PixelRect& a, const Engine::PixelRect& b);

}  // namespace Ombrask::UI
