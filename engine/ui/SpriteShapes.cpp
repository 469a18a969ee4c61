// Shapes and icons drawn with ImGui primitives. Icons are designed in a unit square
// (0, 0 top left, y down) that is mapped onto the square they are drawn in, so they
// stay crisp at every size; plain shapes fill their rectangle.
#include "engine/ui/SpriteShapes.h"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace Engine::Detail {
namespace {

ImU32 Tinted(const Color& tint, float r, float g, float b, float a = 1.0f) {
    return ImGui::ColorConvertFloat4ToU32(ImVec4(r * tint.R, g * tint.G, b * tint.B, a * tint.A));
}

// Maps the unit design square onto the drawn square.
struct Box {
    ImVec2 Origin;
    float Side;
    // The square takes the shorter side and is centred along the longer one. For (0, 0) to (200,
    // 100), Side is 100 and Origin (50, 0), so P(0.5, 0.5) is (100, 50).
    Box(Vector2 min, Vector2 max) {
        Side = std::min(max.x - min.x, max.y - min.y);
        Origin = ImVec2(min.x + (max.x - min.x - Side) * 0.5f, min.y + (max.y - min.y - Side) * 0.5f);
    }
    ImVec2 P(float x, float y) const { return ImVec2(Origin.x + x * Side, Origin.y + y * Side); }
    // Radii, thicknesses and roundings must go through here as positions go through P, or they
    // would stay fixed while the icon grows.
    float L(float length) const { return length * Side; }
};

void Disc(ImDrawList& list, const Box& box, float x, float y, float r, ImU32 color) {
    list.AddCircleFilled(box.P(x, y), box.L(r), color);
}

// The line's ends are cut flat at its end points, which is why several icons put a Disc or another
// shape over them.
void Bar(ImDrawList& list, const Box& box, float x0, float y0, float x1, float y1, float thickness, ImU32 color) {
    list.AddLine(box.P(x0, y0), box.P(x1, y1), color, box.L(thickness));
}

// With `flags` left at 0, ImGui rounds all four corners by `rounding`; a rounding of 0 gives a
// plain rectangle.
void Block(ImDrawList& list, const Box& box, float x0, float y0, float x1, float y1, float rounding, ImU32 color,
           ImDrawFlags flags = 0) {
    list.AddRectFilled(box.P(x0, y0), box.P(x1, y1), color, box.L(rounding), flags);
}

// ---- plain shapes -------------------------------------------------------------

void DrawRect(ImDrawList& list, Vector2 min, Vector2 max, const Color& tint) {
    list.AddRectFilled(ImVec2(min.x, min.y), ImVec2(max.x, max.y), Tinted(tint, 1, 1, 1));
}

void DrawRounded(ImDrawList& list, Vector2 min, Vector2 max, const Color& tint) {
    // The shorter side decides, so the corners stay circular in a long rectangle: 200 x 80 gets a
    // radius of 12 pixels.
    const float rounding = 0.15f * std::min(max.x - min.x, max.y - min.y);
    list.AddRectFilled(ImVec2(min.x, min.y), ImVec2(max.x, max.y), Tinted(tint, 1, 1, 1), rounding);
}

void DrawPill(ImDrawList& list, Vector2 min, Vector2 max, const Color& tint) {
    // Half the shorter side turns the two short ends into half circles: 200 x 80 gets a radius of
    // 40. A square rectangle becomes a circle.
    const float rounding = 0.5f * std::min(max.x - min.x, max.y - min.y);
    list.AddRectFilled(ImVec2(min.x, min.y), ImVec2(max.x, max.y), Tinted(tint, 1, 1, 1), rounding);
}

void DrawCircle(ImDrawList& list, Vector2 min, Vector2 max, const Color& tint) {
    const Box box(min, max);
    Disc(list, box, 0.5f, 0.5f, 0.5f, Tinted(tint, 1, 1, 1));
}

void DrawRing(ImDrawList& list, Vector2 min, Vector2 max, const Color& tint) {
    const Box box(min, max);
    // The stroke is centred on its radius, so 0.43 with a thickness of 0.14 covers about 0.36 to
    // 0.50 and just reaches the square's edge. The 0 lets ImGui choose the number of segments from
    // the radius.
    list.AddCircle(box.P(0.5f, 0.5f), box.L(0.43f), Tinted(tint, 1, 1, 1), 0, box.L(0.14f));
}

// ---- icons ----------------------------------------------------------------------

void DrawWood(ImDrawList& list, Vector2 min, Vector2 max, const Color& tint) {
    const Box box(min, max);
    const ImU32 bark = Tinted(tint, 0.55f, 0.33f, 0.15f);
    const ImU32 groove = Tinted(tint, 0.40f, 0.23f, 0.10f);
    Block(list, box, 0.06f, 0.30f, 0.78f, 0.72f, 0.10f, bark);
    Bar(list, box, 0.14f, 0.43f, 0.62f, 0.43f, 0.03f, groove);
    Bar(list, box, 0.22f, 0.60f, 0.66f, 0.60f, 0.03f, groove);
    // The cut face spans y 0.30 to 0.72, exactly the height of the bark block, and is drawn after
    // it to cover its right end.
    Disc(list, box, 0.76f, 0.51f, 0.21f, Tinted(tint, 0.87f, 0.69f, 0.44f));
    list.AddCircle(box.P(0.76f, 0.51f), box.L(0.13f), Tinted(tint, 0.66f, 0.46f, 0.22f), 0, box.L(0.03f));
    Disc(list, box, 0.76f, 0.51f, 0.035f, Tinted(tint, 0.66f, 0.46f, 0.22f));
}

void DrawMeat(ImDrawList& list, Vector2 min, Vector2 max, const Color& tint) {
    const Box box(min, max);
    const ImU32 bone = Tinted(tint, 0.96f, 0.93f, 0.86f);
    // The bone goes first so that the meat discs hide its upper end; the two knobs cover the flat
    // lower one.
    Bar(list, box, 0.55f, 0.45f, 0.22f, 0.78f, 0.12f, bone);
    Disc(list, box, 0.15f, 0.75f, 0.075f, bone);
    Disc(list, box, 0.25f, 0.85f, 0.075f, bone);
    Disc(list, box, 0.58f, 0.42f, 0.31f, Tinted(tint, 0.70f, 0.22f, 0.17f));
    Disc(list, box, 0.55f, 0.39f, 0.22f, Tinted(tint, 0.86f, 0.36f, 0.28f));
    Disc(list, box, 0.47f, 0.30f, 0.055f, Tinted(tint, 1.0f, 0.78f, 0.70f));
}

void DrawSkin(ImDrawList& list, Vector2 min, Vector2 max, const Color& tint) {
    const Box box(min, max);
    const ImU32 hide = Tinted(tint, 0.80f, 0.60f, 0.37f);
    const ImU32 spot = Tinted(tint, 0.56f, 0.38f, 0.20f);
    // A stretched pelt: four legs, a head and a tail around a round body.
    const std::array<std::array<float, 2>, 4> legs{{{0.18f, 0.22f}, {0.82f, 0.22f}, {0.18f, 0.80f}, {0.82f, 0.80f}}};
    // Each leg starts at the centre, where the body disc drawn later hides the joins. The foot's
    // radius of 0.09 is more than half the bar's 0.15, so it covers the flat end.
    for (const auto& leg : legs) {
        Bar(list, box, 0.5f, 0.5f, leg[0], leg[1], 0.15f, hide);
        Disc(list, box, leg[0], leg[1], 0.09f, hide);
    }
    Disc(list, box, 0.5f, 0.16f, 0.11f, hide);
    Bar(list, box, 0.5f, 0.5f, 0.5f, 0.92f, 0.07f, hide);
    Disc(list, box, 0.5f, 0.5f, 0.31f, hide);
    // The spots lie within the body disc and must follow it, or it would paint over them.
    Disc(list, box, 0.41f, 0.43f, 0.065f, spot);
    Disc(list, box, 0.61f, 0.55f, 0.055f, spot);
    Disc(list, box, 0.47f, 0.65f, 0.045f, spot);
}

void DrawCoin(ImDrawList& list, Vector2 min, Vector2 max, const Color& tint) {
    const Box box(min, max);
    Disc(list, box, 0.5f, 0.5f, 0.47f, Tinted(tint, 0.85f, 0.60f, 0.10f));
    // The smaller disc leaves a darker rim 0.07 wide showing from the one beneath, so the order of
    // the two matters.
    Disc(list, box, 0.5f, 0.5f, 0.40f, Tinted(tint, 0.99f, 0.80f, 0.22f));
    list.AddCircle(box.P(0.5f, 0.5f), box.L(0.31f), Tinted(tint, 0.85f, 0.60f, 0.10f), 0, box.L(0.035f));
    Block(list, box, 0.45f, 0.32f, 0.55f, 0.68f, 0.04f, Tinted(tint, 0.85f, 0.60f, 0.10f));
    Disc(list, box, 0.33f, 0.30f, 0.05f, Tinted(tint, 1.0f, 0.95f, 0.70f));
}

// Fills ten points 36 degrees apart, even ones on `outer` and odd ones on `inner`. With y down,
// the start at -Pi / 2 points up: for an outer radius of 0.49 the first tip is at (0.5, 0.04). The
// lower tips reach only about y = 0.93, so the centre at 0.53 balances the star in the square.
void StarPoints(const Box& box, float outer, float inner, std::array<ImVec2, 10>& points) {
    for (int i = 0; i < 10; ++i) {
        const float angle = -Math::Pi / 2 + static_cast<float>(i) * Math::Pi / 5;
        const float radius = i % 2 == 0 ? outer : inner;
        points[i] = box.P(0.5f + radius * std::cos(angle), 0.53f + radius * std::sin(angle));
    }
}

// The star is concave but every point of it sees the centre: a fan of triangles.
void StarFan(ImDrawList& list, const Box& box, float outer, float inner, ImU32 color) {
    std::array<ImVec2, 10> points;
    StarPoints(box, outer, inner, points);
    // This must be the same centre StarPoints uses, or the triangles would no longer be even
    // around it.
    const ImVec2 centre = box.P(0.5f, 0.53f);
    // The modulo joins the last point back to the first; without it the tenth triangle would read
    // past the array.
    for (int i = 0; i < 10; ++i) list.AddTriangleFilled(centre, points[i], points[(i + 1) % 10], color);
}

void DrawStar(ImDrawList& list, Vector2 min, Vector2 max, const Color& tint) {
    const Box box(min, max);
    // The rim is a larger darker star beneath: a stroked outline's sharp joins would
    // reach past the icon's square.
    StarFan(list, box, 0.49f, 0.21f, Tinted(tint, 0.86f, 0.58f, 0.08f));
    StarFan(list, box, 0.42f, 0.175f, Tinted(tint, 1.0f, 0.84f, 0.20f));
}

void DrawHeart(ImDrawList& list, Vector2 min, Vector2 max, const Color& tint) {
    const Box box(min, max);
    const ImU32 red = Tinted(tint, 0.90f, 0.18f, 0.25f);
    Disc(list, box, 0.31f, 0.36f, 0.21f, red);
    Disc(list, box, 0.69f, 0.36f, 0.21f, red);
    // The upper corners lie almost on the lobes' rims (0.195 across and 0.08 down from a lobe's
    // centre is about 0.211, against a radius of 0.21), so the outline continues smoothly. The
    // lobes cross at x = 0.5 down to about y = 0.449, below the triangle's top edge at 0.44, which
    // leaves no gap.
    list.AddTriangleFilled(box.P(0.115f, 0.44f), box.P(0.885f, 0.44f), box.P(0.5f, 0.90f), red);
    Disc(list, box, 0.27f, 0.30f, 0.06f, Tinted(tint, 1.0f, 0.62f, 0.66f));
}

void DrawLock(ImDrawList& list, Vector2 min, Vector2 max, const Color& tint) {
    const Box box(min, max);
    list.PathLineTo(box.P(0.31f, 0.50f));
    // With y down, the angles from Pi to 2 * Pi run over the top, from (0.31, 0.36) to (0.69,
    // 0.36), in line with the two legs. The points must be added in this order, left leg to right,
    // as the stroke joins them in sequence.
    list.PathArcTo(box.P(0.5f, 0.36f), box.L(0.19f), Math::Pi, 2 * Math::Pi);
    list.PathLineTo(box.P(0.69f, 0.50f));
    list.PathStroke(Tinted(tint, 0.62f, 0.62f, 0.68f), 0, box.L(0.09f));
    // The body starts at y = 0.46 and is drawn after the shackle, so it hides the legs' ends at
    // 0.50.
    Block(list, box, 0.18f, 0.46f, 0.82f, 0.92f, 0.08f, Tinted(tint, 0.95f, 0.72f, 0.20f));
    const ImU32 hole = Tinted(tint, 0.30f, 0.20f, 0.10f);
    Disc(list, box, 0.5f, 0.63f, 0.065f, hole);
    Block(list, box, 0.47f, 0.63f, 0.53f, 0.79f, 0.0f, hole);
}

void DrawArrow(ImDrawList& list, Vector2 min, Vector2 max, const Color& tint) {
    const Box box(min, max);
    const ImU32 green = Tinted(tint, 0.30f, 0.80f, 0.30f);
    list.AddTriangleFilled(box.P(0.5f, 0.06f), box.P(0.92f, 0.50f), box.P(0.08f, 0.50f), green);
    // The shaft starts 0.02 above the head's base, so no seam shows between the two.
    Block(list, box, 0.33f, 0.48f, 0.67f, 0.94f, 0.05f, green);
}

void DrawHand(ImDrawList& list, Vector2 min, Vector2 max, const Color& tint) {
    const Box box(min, max);
    const ImU32 skin = Tinted(tint, 1.0f, 0.86f, 0.72f);
    const ImU32 line = Tinted(tint, 0.40f, 0.25f, 0.15f);
    // A hand pointing up with its index finger, as tutorials show a tap.
    Block(list, box, 0.36f, 0.04f, 0.54f, 0.60f, 0.09f, skin);
    list.AddRect(box.P(0.36f, 0.04f), box.P(0.54f, 0.60f), line, box.L(0.09f), 0, box.L(0.025f));
    Bar(list, box, 0.34f, 0.74f, 0.16f, 0.54f, 0.14f, skin);
    Disc(list, box, 0.16f, 0.54f, 0.07f, skin);
    // The palm's fill hides the lower end of the finger's outline and the inner end of the thumb,
    // so it has to come after both.
    Block(list, box, 0.30f, 0.44f, 0.80f, 0.94f, 0.14f, skin);
    list.AddRect(box.P(0.30f, 0.44f), box.P(0.80f, 0.94f), line, box.L(0.14f), 0, box.L(0.025f));
    Bar(list, box, 0.56f, 0.46f, 0.56f, 0.60f, 0.02f, line);
    Bar(list, box, 0.68f, 0.47f, 0.68f, 0.60f, 0.02f, line);
    // Erases the palm's top outline where the finger crosses it. It is 0.02 narrower than the
    // finger on each side, which keeps the finger's side strokes, and it must come last to cover
    // the line.
    Block(list, box, 0.38f, 0.44f, 0.52f, 0.58f, 0.05f, skin);  // the finger runs into the palm
}

void DrawCross(ImDrawList& list, Vector2 min, Vector2 max, const Color& tint) {
    const Box box(min, max);
    const ImU32 red = Tinted(tint, 0.90f, 0.20f, 0.20f);
    Bar(list, box, 0.2f, 0.2f, 0.8f, 0.8f, 0.16f, red);
    Bar(list, box, 0.8f, 0.2f, 0.2f, 0.8f, 0.16f, red);
}

void DrawCheck(ImDrawList& list, Vector2 min, Vector2 max, const Color& tint) {
    const Box box(min, max);
    const ImVec2 points[] = {box.P(0.16f, 0.52f), box.P(0.41f, 0.77f), box.P(0.86f, 0.25f)};
    // One open polyline joins its two strokes at the corner, where two separate bars would leave a
    // notch between their flat ends.
    list.AddPolyline(points, 3, Tinted(tint, 0.30f, 0.80f, 0.30f), 0, box.L(0.16f));
}

void DrawPerson(ImDrawList& list, Vector2 min, Vector2 max, const Color& tint) {
    const Box box(min, max);
    const ImU32 body = Tinted(tint, 0.96f, 0.90f, 0.80f);
    Disc(list, box, 0.5f, 0.27f, 0.18f, body);
    // Only the shoulders are rounded; the lower edge stays straight. The head ends at y = 0.45,
    // which leaves a gap of 0.05 above the body.
    Block(list, box, 0.20f, 0.50f, 0.80f, 0.96f, 0.22f, body, ImDrawFlags_RoundCornersTop);
}

// A rewarded video: a white screen with a play triangle, as store games mark the
// buttons that start an advert.
void DrawVideo(ImDrawList& list, Vector2 min, Vector2 max, const Color& tint) {
    const Box box(min, max);
    Block(list, box, 0.04f, 0.16f, 0.96f, 0.84f, 0.14f, Tinted(tint, 0.72f, 0.76f, 0.82f));
    // The inset of 0.05 on every side leaves the grey block beneath showing as a frame.
    Block(list, box, 0.09f, 0.21f, 0.91f, 0.79f, 0.11f, Tinted(tint, 1.0f, 1.0f, 1.0f));
    // The corners average to (0.5, 0.5), so the triangle looks centred although its box runs from
    // x = 0.40 to 0.70.
    list.AddTriangleFilled(box.P(0.40f, 0.32f), box.P(0.40f, 0.68f), box.P(0.70f, 0.50f),
                           Tinted(tint, 0.20f, 0.62f, 0.26f));
}

// A sprite keeps its entry's position here as its index, while files keep the name, so entries may
// be reordered between builds. The flag must agree with the function: true for one that fills any
// rectangle, false for one that draws through Box in the centred square, since DrawArea reports
// the covered area from it. A new entry is found by name and listed by ShapeNames without further
// changes.
constexpr SpriteShape kShapes[] = {
    {"rect", true, DrawRect},      {"rounded", true, DrawRounded}, {"pill", true, DrawPill},
    {"circle", false, DrawCircle}, {"ring", false, DrawRing},      {"wood", false, DrawWood},
    {"meat", false, DrawMeat},     {"skin", false, DrawSkin},      {"coin", false, DrawCoin},
    {"star", false, DrawStar},     {"heart", false, DrawHeart},    {"lock", false, DrawLock},
    {"arrow", false, DrawArrow},   {"hand", false, DrawHand},      {"cross", false, DrawCross},
    {"check", false, DrawCheck},   {"person", false, DrawPerson},  {"video", false, DrawVideo},
};

}  // namespace

// The table has static storage, so the span and the entries it refers to stay valid for the whole
// run.
std::span<const SpriteShape> SpriteShapes() { return kShapes; }

}  // namespace Engine::Detail
