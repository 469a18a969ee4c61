// Drawing a text label: lines broken at '\n' and (when wrapping) between words at the
// rectangle's width, each line aligned on its own, the block aligned as a whole.
#include "engine/ui/Text.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "engine/ui/DrawContext.h"

namespace Engine {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Calls line(begin, end, width) for each line of [begin, end) in order.
template <class F>
void ForEachLine(ImFont& font, float pixels, const char* begin, const char* end, float wrapWidth, F&& line) {
    // CalcWordWrapPositionA takes a factor relative to the font's own size, while CalcTextSizeA
    // below takes pixels: a font of size 32 drawn at 48 gives 1.5.
    const float scale = pixels / font.FontSize;
    const char* start = begin;
    while (start < end) {
        const auto* newline = static_cast<const char*>(std::memchr(start, '\n', static_cast<std::size_t>(end - start)));
        const char* hardEnd = newline ? newline : end;
        const char* cut = hardEnd;
        if (wrapWidth < FLT_MAX && start < hardEnd) {
            cut = font.CalcWordWrapPositionA(scale, start, hardEnd, wrapWidth);
            if (cut <= start) cut = start + 1;  // a word wider than the line still advances
            while (cut < hardEnd && (static_cast<unsigned char>(*cut) & 0xC0) == 0x80) ++cut;  // whole UTF-8 characters
        }
        // Blanks at the end of a line are left out of its width, so centred and right-aligned
        // lines are placed by their visible glyphs. `cut` keeps the real end for the next step.
        const char* shown = cut;
        while (shown > start && IsBlank(shown[-1])) --shown;
        const float width = font.CalcTextSizeA(pixels, FLT_MAX, 0.0f, start, shown).x;
        line(start, shown, width);
        start = cut;
        // A hard end consumes just its own '\n', so "a\n\nb" gives three lines, the middle one
        // empty, and "a\n" gives one. After a soft break the blanks are skipped, so the next line
        // starts at a word.
        if (start == hardEnd) {
            if (newline) ++start;
        } else {
            while (start < hardEnd && IsBlank(*start)) ++start;
        }
    }
}

ImU32 ToU32(const Color& color) { return ImGui::ColorConvertFloat4ToU32(ImVec4(color.R, color.G, color.B, color.A)); }

}  // namespace

// Walks the lines twice: the first pass counts them, because the top of the block depends on its
// height, and the second draws. Both passes must get the same font, size and wrap width, or the
// count would not match what is drawn.
void Text::Draw(Detail::DrawContext& context, const WidgetPlacement& placement) const {
    if (Value.empty()) return;
    const PixelRect rect = placement.Screen();
    // The absolute value keeps the size positive on a mirrored object: FontSize 36 with
    // CanvasScale 0.5 and Scale.y -2 gives 36 pixels.
    const float zoom = placement.CanvasScale * std::abs(placement.Scale.y);
    const float pixels = FontSize * zoom;
    // Written as a negated comparison so that NaN is rejected too; isfinite then stops infinity.
    if (!(pixels >= 1.0f) || !std::isfinite(pixels)) return;
    ImFont* font = Detail::ChooseFont(Style, pixels);
    if (!font) return;
    const Engine::Color color = EffectiveColor();
    const float wrapWidth = Wrap && rect.Size.x > 0 ? rect.Size.x : FLT_MAX;
    const char* begin = Value.data();
    const char* end = begin + Value.size();

    int lines = 0;
    ForEachLine(*font, pixels, begin, end, wrapWidth, [&](const char*, const char*, float) { ++lines; });
    // Relies on TextAnchor listing its values row by row, three to a row: LowerCenter is 7, so
    // column 1 and row 2.
    const int column = static_cast<int>(Alignment) % 3;
    const int row = static_cast<int>(Alignment) / 3;
    const float height = static_cast<float>(lines) * pixels;
    // Two 36-pixel lines centred in a height of 200 start 64 below the top. A block taller than
    // the rectangle gets a negative offset and sticks out equally above and below.
    float y = row == 0 ? rect.Min.y : row == 1 ? rect.Min.y + (rect.Size.y - height) * 0.5f : rect.Max().y - height;

    ImDrawList& list = *context.List;
    const ImU32 main = ToU32(color);
    // Outline and shadow take on the text's alpha, so the label fades as one: a shadow alpha of
    // 0.5 under text at 0.5 becomes 0.25.
    const ImU32 outline = ToU32(Graphic::Multiply(OutlineColor, {1, 1, 1, color.A}));
    const ImU32 shadow = ToU32(Graphic::Multiply(ShadowColor, {1, 1, 1, color.A}));
    const float outlineWidth = OutlineWidth * zoom;
    const Vector2 shadowOffset = ShadowOffset * zoom;
    ForEachLine(*font, pixels, begin, end, wrapWidth, [&](const char* from, const char* to, float width) {
        float x = column == 0 ? rect.Min.x : column == 1 ? rect.Min.x + (rect.Size.x - width) * 0.5f : rect.Max().x - width;
        // Whole pixels keep the glyphs sharp.
        const ImVec2 at(std::floor(x + 0.5f), std::floor(y + 0.5f));
        // Advances before the empty-line return, so blank lines still take up their height.
        y += pixels;
        if (from == to) return;
        if (Shadow) list.AddText(font, pixels, ImVec2(at.x + shadowOffset.x, at.y + shadowOffset.y), shadow, from, to);
        if (Outline && outlineWidth > 0) {
            constexpr float kDiagonal = 0.7071f;
            const float d = outlineWidth, e = outlineWidth * kDiagonal;
            // Eight copies around the glyphs form the outline. The diagonal ones are shortened to
            // stay at the same distance: a width of 3 moves them about 2.12 on each axis.
            const ImVec2 offsets[] = {{d, 0}, {-d, 0}, {0, d}, {0, -d}, {e, e}, {-e, e}, {e, -e}, {-e, -e}};
            for (const ImVec2& offset : offsets)
                list.AddText(font, pixels, ImVec2(at.x + offset.x, at.y + offset.y), outline, from, to);
        }
        list.AddText(font, pixels, at, main, from, to);
    });
}

}  // namespace Engine
