// Where a context dialog goes when it would hide the chief: above him, below him
// when the screen has no room above, and at its building's point otherwise.
#include <gtest/gtest.h>

#include "camp/DialogPlacement.h"

namespace OmbraskTests {
namespace {

using Engine::PixelRect;
using Engine::Vector2;

TEST(DialogPlacement, ADialogOverTheChiefMovesAboveHimOrBelowHimWhereTheScreenHasRoom) {
    const Vector2 screen(540, 960);
    constexpr float kClear = Ombrask::UI::kDialogClearance;
    const struct {
        const char* Name;
        PixelRect Dialog;
        PixelRect Chief;
        float Shift;
    } cases[] = {
        {"the chief beside the dialog", {{100, 300}, {300, 200}}, {{420, 420}, {40, 80}}, 0},
        {"the chief just below it", {{100, 300}, {300, 200}}, {{200, 500}, {40, 80}}, 0},
        {"the chief under its lower part", {{100, 300}, {300, 200}}, {{200, 440}, {40, 80}}, 440 - kClear - 500},
        {"the chief under it, no room above", {{100, 60}, {300, 200}}, {{200, 120}, {40, 80}}, 200 + kClear - 60},
        {"no room above or below", {{100, 300}, {300, 500}}, {{200, 400}, {40, 300}}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const float shift = Ombrask::UI::DialogShiftClearOf(c.Dialog, c.Chief, screen);
        EXPECT_FLOAT_EQ(shift, c.Shift);
        if (shift == 0) continue;
        PixelRect moved = c.Dialog;
        moved.Min.y += shift;
        EXPECT_FALSE(Ombrask::UI::Overlap(moved, c.Chief));
        EXPECT_GE(moved.Min.y, 0);
        EXPECT_LE(moved.Max().y, screen.y);
    }
}

}  // namespace
}  // namespace OmbraskTests
