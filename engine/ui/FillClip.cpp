// Image fills by exact clipping of triangles (see FillClip.h).
#include "engine/ui/FillClip.h"

#include <algorithm>
#include <cmath>

namespace Engine::Detail {
namespace {

// Turns a fill setting into half-planes and cuts drawn triangles against them. MakeFillRegion
// builds the region from the method, origin and amount; AppendClipped then tests each source
// triangle against each piece and drops it, passes it whole, or runs it through ClipPolygon one
// plane at a time before EmitFan writes the result. Both halves share one sign rule: a distance of
// zero or more is kept. Pieces may touch but must not overlap, since a triangle lying in both is
// written twice and a translucent colour would then blend twice.
Vector2 Direction(float angle) { return {std::cos(angle), std::sin(angle)}; }

// The wedge swept clockwise (on screen, y down) from angle `from` to `to`, at most
// half a turn, about `centre` of an area with half-size `half`. Angles are taken in
// the area's own unit square, so a wide bar's sweep reaches its corners in step.
FillRegion::Piece Wedge(float from, float to, Vector2 centre, Vector2 half) {
    // Each normal is its ray turned a quarter, towards the inside of the wedge. Dividing it by the
    // half-size gives the same sign as scaling the point into the unit square. From -90 to 0
    // degrees the rays are (0, -1) and (1, 0), the normals point along (1, 0) and (0, -1), and the
    // top right quarter is kept.
    const Vector2 a = Direction(from);
    const Vector2 b = Direction(to);
    FillRegion::Piece piece;
    piece.Planes[0] = {Vector2(-a.y, a.x) / half, centre};  // at or after the start ray
    piece.Planes[1] = {Vector2(b.y, -b.x) / half, centre};  // at or before the end ray
    piece.PlaneCount = 2;
    return piece;
}

// The result is scaled by the normal's length, which need not be 1: callers use only its sign and
// the ratio of two distances to the same plane.
float Distance(const HalfPlane& plane, const ImVec2& p) {
    return plane.Normal.x * (p.x - plane.Point.x) + plane.Normal.y * (p.y - plane.Point.y);
}

ImU32 MixColor(ImU32 a, ImU32 b, float t) {
    ImU32 result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const float ca = static_cast<float>((a >> shift) & 0xFF);
        const float cb = static_cast<float>((b >> shift) & 0xFF);
        // Clamping comes before the rounding half, so the largest value, 255.5, truncates to 255
        // and cannot carry into the next channel. Mixing 255 and 0 at 0.5 gives 128.
        const auto c = static_cast<ImU32>(std::clamp(ca + (cb - ca) * t, 0.0f, 255.0f) + 0.5f);
        result |= c << shift;
    }
    return result;
}

// One t drives position, texture coordinate and colour, so the picture does not shift along a cut
// edge.
ImDrawVert Mix(const ImDrawVert& a, const ImDrawVert& b, float t) {
    ImDrawVert v;
    v.pos = ImVec2(a.pos.x + (b.pos.x - a.pos.x) * t, a.pos.y + (b.pos.y - a.pos.y) * t);
    v.uv = ImVec2(a.uv.x + (b.uv.x - a.uv.x) * t, a.uv.y + (b.uv.y - a.uv.y) * t);
    v.col = MixColor(a.col, b.col, t);
    return v;
}

constexpr int kMaxPolygon = 8;  // a triangle cut by two planes has at most five corners

// Walks the edges once, keeping corners on the inner side and adding a point where an edge crosses
// the plane. A convex polygon gains at most one corner per cut, and the size of `out` is not
// checked. `out` must not be `in`, because later corners, and the first one again, are read after
// writing has begun.
int ClipPolygon(const ImDrawVert* in, int count, const HalfPlane& plane, ImDrawVert* out) {
    int written = 0;
    for (int i = 0; i < count; ++i) {
        const ImDrawVert& current = in[i];
        const ImDrawVert& next = in[(i + 1) % count];
        const float dc = Distance(plane, current.pos);
        const float dn = Distance(plane, next.pos);
        if (dc >= 0) out[written++] = current;
        // The two distances lie on different sides of the test, so the divisor is never zero. With
        // 3 and -1 the crossing is at 3 / 4 = 0.75 of the edge.
        if ((dc >= 0) != (dn >= 0)) out[written++] = Mix(current, next, dc / (dc - dn));
    }
    return written;
}

void EmitFan(ImDrawList& target, const ImDrawVert* polygon, int count) {
    if (count < 3) return;
    // The counts must match what is written below: five corners make three triangles, so 9 indices
    // and 5 vertices. A fan is enough because clipping keeps the polygon convex.
    target.PrimReserve((count - 2) * 3, count);
    // PrimReserve may start a new vertex offset, so the base is read after it.
    const auto base = static_cast<ImDrawIdx>(target._VtxCurrentIdx);
    for (int i = 0; i < count; ++i) target.PrimWriteVtx(polygon[i].pos, polygon[i].uv, polygon[i].col);
    for (int i = 1; i + 1 < count; ++i) {
        target.PrimWriteIdx(base);
        target.PrimWriteIdx(static_cast<ImDrawIdx>(base + i));
        target.PrimWriteIdx(static_cast<ImDrawIdx>(base + i + 1));
    }
}

}  // namespace

FillRegion MakeFillRegion(FillMethod method, FillOrigin origin, bool clockwise, float amount, const PixelRect& area) {
    FillRegion region;
    const float fill = std::clamp(amount, 0.0f, 1.0f);
    const Vector2 min = area.Min, max = area.Max(), size = area.Size;
    FillRegion::Piece piece;
    piece.PlaneCount = 1;
    switch (method) {
        case FillMethod::None:
            // With no planes there is nothing to fail, so AppendClipped passes every triangle
            // whole.
            piece.PlaneCount = 0;
            break;
        case FillMethod::Horizontal:
            // Any origin but Right fills from the left. For an area from x = 100, 200 wide, at
            // 0.25, Left keeps x up to 150 and Right keeps x from 250.
            if (origin == FillOrigin::Right)
                piece.Planes[0] = {{1, 0}, {max.x - fill * size.x, 0}};
            else
                piece.Planes[0] = {{-1, 0}, {min.x + fill * size.x, 0}};
            break;
        case FillMethod::Vertical:
            if (origin == FillOrigin::Top)
                piece.Planes[0] = {{0, -1}, {0, min.y + fill * size.y}};
            else
                piece.Planes[0] = {{0, 1}, {0, max.y - fill * size.y}};
            break;
        case FillMethod::Radial: {
            // Wedge divides by this, so a flat area needs a floor above zero.
            const Vector2 half = glm::max(size * 0.5f, Vector2(1e-6f));
            float start = -Math::Pi / 2;  // top
            if (origin == FillOrigin::Right) start = 0;
            if (origin == FillOrigin::Bottom) start = Math::Pi / 2;
            if (origin == FillOrigin::Left) start = Math::Pi;
            const float sweep = 2 * Math::Pi * fill;
            // Wedge only sweeps clockwise, so a counter-clockwise fill starts earlier and ends at
            // the origin: a quarter from the top runs from -180 to -90 degrees.
            if (!clockwise) start -= sweep;
            const Vector2 centre = area.Center();
            // Two half-planes cannot enclose more than half a turn. An amount of 0.75 becomes
            // wedges of 180 and 90 degrees that share one ray.
            if (sweep <= Math::Pi) {
                region.Pieces[region.PieceCount++] = Wedge(start, start + sweep, centre, half);
            } else {
                region.Pieces[region.PieceCount++] = Wedge(start, start + Math::Pi, centre, half);
                region.Pieces[region.PieceCount++] = Wedge(start + Math::Pi, start + sweep, centre, half);
            }
            return region;
        }
    }
    region.Pieces[region.PieceCount++] = piece;
    return region;
}

void AppendClipped(ImDrawList& target, const ImDrawList& source, const FillRegion& region) {
    for (const ImDrawCmd& command : source.CmdBuffer) {
        if (command.ElemCount == 0 || command.UserCallback) continue;
        // Only the texture is carried over; clipping follows the target's current clip rectangle.
        target.PushTextureID(command.TextureId);
        for (unsigned i = 0; i + 2 < command.ElemCount; i += 3) {
            ImDrawVert triangle[3];
            for (unsigned k = 0; k < 3; ++k) {
                // Indices are relative to the command's own vertex offset, so it is added back
                // before the lookup.
                const unsigned index = command.VtxOffset + source.IdxBuffer[static_cast<int>(command.IdxOffset + i + k)];
                triangle[k] = source.VtxBuffer[static_cast<int>(index)];
            }
            for (int p = 0; p < region.PieceCount; ++p) {
                const FillRegion::Piece& piece = region.Pieces[p];
                // Most triangles lie wholly inside or outside: only those across an edge are cut.
                bool inside = true, outside = false;
                for (int plane = 0; plane < piece.PlaneCount && !outside; ++plane) {
                    int in = 0;
                    for (const ImDrawVert& corner : triangle) in += Distance(piece.Planes[plane], corner.pos) >= 0 ? 1 : 0;
                    outside = in == 0;
                    inside = inside && in == 3;
                }
                if (outside) continue;
                if (inside) {
                    EmitFan(target, triangle, 3);
                    continue;
                }
                ImDrawVert a[kMaxPolygon], b[kMaxPolygon];
                std::copy(triangle, triangle + 3, a);
                int count = 3;
                // The second plane cuts what the first one left. A triangle near the wedge's tip
                // can pass the test above and still end with fewer than three corners, which
                // EmitFan drops.
                for (int plane = 0; plane < piece.PlaneCount && count >= 3; ++plane) {
                    count = ClipPolygon(a, count, piece.Planes[plane], b);
                    std::copy(b, b + count, a);
                }
                EmitFan(target, a, count);
            }
        }
        target.PopTextureID();
    }
}

}  // namespace Engine::Detail
