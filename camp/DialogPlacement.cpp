// The rule that keeps a context dialog off the chief.
#include "camp/DialogPlacement.h"

namespace Ombrask::UI {

bool Overlap(const Engine::PixelRect& a, const Engine::PixelRect& b) {
    // The strict comparisons leave out touching edges: a dialog that ends at y 400 does not meet a
    // figure that starts there.
    return a.Min.x < b.Max().x && b.Min.x < a.Max().x && a.Min.y < b.Max().y && b.Min.y < a.Max().y;
}

float DialogShiftClearOf(const Engine::PixelRect& dialog, const Engine::PixelRect& keepClear,
                         Engine::Vector2 screenSize, float clearance) {
    if (!Overlap(dialog, keepClear)) return 0.0f;
    const auto fits = [&](float shift) {
        return dialog.Min.y + shift >= 0.0f && dialog.Max().y + shift <= screenSize.y;
    };
    // A dialog from 300 to 450 and a chief from 400 to 600, with clearance 20, give -70, so the
    // dialog lies at 230 to 380. The shift below him would be 320.
    const float above = keepClear.Min.y - clearance - dialog.Max().y;
    if (fits(above)) return above;
    const float below = keepClear.Max().y + clearance - dialog.Min.y;
    if (fits(below)) return below;
    return 0.0f;
}

}  // namespace Ombrask::UI
