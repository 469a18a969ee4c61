// Cutting drawn geometry to an image's fill: a bar (one half-plane) or a clock hand
// sweep (up to two wedges of at most half a turn). Each triangle is clipped exactly,
// with positions, texture coordinates and colours interpolated, so any sprite, drawn
// in code or from a texture, fills the same way (internal to engine/ui).
#pragma once

#include <imgui.h>

#include "engine/ui/RectTransform.h"
#include "engine/ui/WidgetEnums.h"

namespace Engine::Detail {

/// Keeps the points p with Normal . (p - Point) >= 0.
struct HalfPlane {
    Vector2 Normal{0};
    Vector2 Point{0};
};

/// The filled region: the union of up to two convex pieces, each the intersection of
/// up to two half-planes.
struct FillRegion {
    struct Piece {
        HalfPlane Planes[2];
        int PlaneCount = 0;
    };
    Piece Pieces[2];
    int PieceCount = 0;
};

/// The part of `area` (screen pixels) that a fill of `amount` in (0, 1) covers.
FillRegion MakeFillRegion(FillMethod method, FillOrigin origin, bool clockwise, float amount, const PixelRect& area);

/// Appends every triangle of `source` to `target`, cut to `region`, keeping each draw
/// command's texture.
void AppendClipped(ImDrawList& target, const ImDrawList& source, const FillRegion& region);

}  // namespace Engine::Detail
