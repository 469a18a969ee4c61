// Drawing an image: the sprite over its area, cut to the fill when it is partial.
#include "engine/ui/Image.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/DrawContext.h"
#include "engine/ui/FillClip.h"

namespace Engine {
namespace {

// Draws a sprite or plain rectangle in the effective colour, by one of two paths. A whole picture
// goes straight into the frame's list and is turned there by moving its vertices; a partial one is
// drawn into the scratch list first, and only its clipped triangles reach the frame's list. Empty
// rectangles, fully transparent tints and zero fills leave early.
void DrawPicture(ImDrawList& list, const Sprite* sprite, Vector2 min, Vector2 max, const Color& tint) {
    if (sprite) {
        sprite->Draw(list, min, max, tint);
        return;
    }
    list.AddRectFilled(ImVec2(min.x, min.y), ImVec2(max.x, max.y),
                       ImGui::ColorConvertFloat4ToU32(ImVec4(tint.R, tint.G, tint.B, tint.A)));
}

}  // namespace

// Clamped on reading too, because Describe exposes the field itself and a value set that way does
// not pass through SetFillAmount.
float Image::FillAmount() const { return std::isnan(_fillAmount) ? 0.0f : Math::Clamp01(_fillAmount); }

void Image::SetFillAmount(float amount) { _fillAmount = std::isnan(amount) ? 0.0f : Math::Clamp01(amount); }

bool Image::SetSprite(std::string_view name) {
    if (name.empty()) {
        Sprite.reset();
        return true;
    }
    std::string error;
    std::shared_ptr<const Engine::Sprite> found = Engine::Sprite::Find(name, &error);
    if (!found) {
        Debug::LogError("Image on '" + GetGameObject().Name() + "': " + error);
        return false;
    }
    Sprite = std::move(found);
    return true;
}

void Image::Draw(Detail::DrawContext& context, const WidgetPlacement& placement) const {
    const PixelRect rect = placement.Screen();
    // Written as a negated test so that a NaN size is rejected as well.
    if (!(rect.Size.x > 0 && rect.Size.y > 0)) return;
    const Engine::Color tint = EffectiveColor();
    if (!(tint.A > 0)) return;
    const float fill = FillMethod == Engine::FillMethod::None ? 1.0f : FillAmount();
    if (fill <= 0) return;
    Vector2 min = rect.Min, max = rect.Max();
    if (Sprite) Sprite->DrawArea(rect.Min, rect.Max(), PreserveAspect, min, max);
    if (fill >= 1) {
        ImDrawList& list = *context.List;
        // The list already holds other widgets' vertices; those from this index on are this
        // picture's, and only they are turned.
        const int first = list.VtxBuffer.Size;
        DrawPicture(list, Sprite.get(), min, max, tint);
        if (Rotation != 0) {
            // Turn what was just drawn about the rectangle's centre (y runs down the screen).
            const float radians = Rotation * 0.017453293f;
            const float c = std::cos(radians), s = std::sin(radians);
            const Vector2 centre = rect.Min + rect.Size * 0.5f;
            for (int i = first; i < list.VtxBuffer.Size; ++i) {
                ImVec2& p = list.VtxBuffer[i].pos;
                // At 90 degrees an offset of (10, 0) becomes (0, 10), below the centre, which is
                // clockwise on the screen.
                const float x = p.x - centre.x, y = p.y - centre.y;
                p = ImVec2(centre.x + x * c - y * s, centre.y + x * s + y * c);
            }
        }
        return;
    }
    ImDrawList& scratch = Detail::ResetScratch(context);
    DrawPicture(scratch, Sprite.get(), min, max, tint);
    // The fill is measured over the area drawn, not the whole rectangle, so half a fill shows half
    // of a picture that was fitted inside it.
    const PixelRect area{min, max - min};
    Detail::AppendClipped(*context.List, scratch, Detail::MakeFillRegion(FillMethod, FillOrigin, FillClockwise, fill, area));
}

}  // namespace Engine
