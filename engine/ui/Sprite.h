// Pictures that images show. Two kinds:
//   - shapes and icons drawn in code, named "sprite:<name>": the plain shapes "rect",
//     "rounded", "pill", "circle" and "ring", meant to be tinted, and the icons "wood", "meat",
//     "skin", "coin", "star", "heart", "lock", "arrow", "hand", "cross", "check" and
//     "person", in their own colours (a white tint shows them as drawn);
//   - PNG files under assets/ ("ui/icons/wood.png"), decoded with stb_image when first
//     named and turned into a texture the first time they are drawn with an OpenGL
//     context current (never in headless runs).
// Sprites are shared and never change once made. In files a sprite is written by its
// name: "Sprite": "sprite:wood".
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/data/FieldTraits.h"
#include "engine/math/Math.h"

struct ImDrawList;

namespace Engine {

class Sprite {
public:
    /// The sprite called `name` ("sprite:coin", or a PNG path under assets/), made on
    /// first use and shared; null when there is none, with the reason in `error`.
    static std::shared_ptr<const Sprite> Find(std::string_view name, std::string* error = nullptr);
    /// The names of every sprite drawn in code ("sprite:rect", ...), for tools and tests.
    static std::vector<std::string> ShapeNames();

    /// "sprite:coin" or the PNG's path as it was named.
    const std::string& Name() const { return _name; }
    bool IsTexture() const { return _shape < 0; }
    /// A texture's size in pixels; (1, 1) for a sprite drawn in code.
    Vector2 PixelSize() const { return _pixelSize; }
    /// True when the sprite fills the whole rectangle it is drawn in (plain shapes and
    /// textures); icons keep their proportions in the rectangle's centred square.
    bool Stretches() const;

    /// The part of `rect` the sprite covers when drawn there (see Stretches);
    /// `preserveAspect` fits a texture by its proportions.
    void DrawArea(Vector2 min, Vector2 max, bool preserveAspect, Vector2& areaMin, Vector2& areaMax) const;
    /// Adds the sprite over [min, max] (screen pixels) with a tint to an ImGui draw list.
    /// A texture that cannot be made (no OpenGL context) draws nothing.
    void Draw(ImDrawList& list, Vector2 min, Vector2 max, const Color& tint) const;

    /// Made by Find (public for std::make_shared): a drawn shape by its index, or a
    /// texture from `width` x `height` RGBA pixels, rows top first.
    Sprite(std::string name, int shape);
    Sprite(std::string name, int width, int height, std::vector<std::uint8_t> rgba);

private:
    /// The OpenGL texture (as ImGui's texture id), made on first use with a context current.
    void* TextureId() const;

    std::string _name;
    int _shape = -1;  // index into the shape table, or -1 for a texture
    Vector2 _pixelSize{1};
    std::vector<std::uint8_t> _rgba;  // kept so that a new OpenGL context can get the texture again
    mutable unsigned _texture = 0;
    mutable void* _textureContext = nullptr;
};

/// A sprite field: written as the sprite's name, null as null.
template <>
struct FieldTraits<std::shared_ptr<const Sprite>> {
    static void Read(std::shared_ptr<const Sprite>& field, const Json& value, LoadContext& context);
    static void Write(const std::shared_ptr<const Sprite>& field, Json& out);
    static void Remap(std::shared_ptr<const Sprite>&, const RemapTable&) {}
};

}  // namespace Engine
