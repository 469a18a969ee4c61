// Sprites: lookup by name, PNG decoding, and drawing (textures reach OpenGL only
// when a context is current, so headless runs and draw-list tests never touch it).
#include "engine/ui/Sprite.h"

#include <GL/gl.h>
#include <SDL_video.h>
#include <imgui.h>
#include <stb_image.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>

#include "engine/data/AssetDatabase.h"
#include "engine/data/LoadContext.h"
#include "engine/ui/SpriteShapes.h"

namespace Engine {
namespace {

// Find sends names with this prefix to the shape table, which holds bare names; ShapeNames puts
// the prefix back, so its results can be passed to Find as they are.
constexpr std::string_view kShapePrefix = "sprite:";

// Holds shapes under their prefixed names and PNGs under their full paths. The map is allocated
// once and not deleted, so its sprites outlive the destruction of static objects at exit.
// std::less<> lets Find look up a string_view without building a string.
std::map<std::string, std::shared_ptr<const Sprite>, std::less<>>& Cache() {
    static auto* cache = new std::map<std::string, std::shared_ptr<const Sprite>, std::less<>>();
    return *cache;
}

std::string KnownShapes() {
    std::string names;
    for (const std::string& name : Sprite::ShapeNames()) names += (names.empty() ? "" : ", ") + name;
    return names;
}

// Compares the path's parts as text without touching the disk: "ui/icons/wood.png" passes, while
// an empty path, an absolute one or "ui/../x.png" does not.
bool InsideAssets(const std::filesystem::path& path) {
    if (path.empty() || path.is_absolute()) return false;
    for (const auto& part : path)
        if (part == "..") return false;
    return true;
}

// Only a successful load enters the cache, so naming a file that could not be read tries the disk
// again.
std::shared_ptr<const Sprite> LoadPng(std::string_view name, std::string& error) {
    const std::filesystem::path relative(name);
    if (!InsideAssets(relative)) {
        error = "sprite '" + std::string(name) + "' is not a path inside assets/";
        return nullptr;
    }
    const std::string full = (AssetDatabase::Instance().Root() / relative).string();
    if (auto found = Cache().find(full); found != Cache().end()) return found->second;
    int width = 0, height = 0, channels = 0;
    // The last argument asks for four channels whatever the file holds, so the copy below is width
    // * height * 4 bytes; `channels` only reports the file's own count.
    stbi_uc* pixels = stbi_load(full.c_str(), &width, &height, &channels, 4);
    if (!pixels) {
        error = "cannot read the image '" + std::string(name) + "' (" + stbi_failure_reason() + ")";
        return nullptr;
    }
    std::vector<std::uint8_t> rgba(pixels, pixels + static_cast<std::size_t>(width) * height * 4);
    stbi_image_free(pixels);
    auto sprite = std::make_shared<const Sprite>(std::string(name), width, height, std::move(rgba));
    Cache().emplace(full, sprite);
    return sprite;
}

}  // namespace

Sprite::Sprite(std::string name, int shape) : _name(std::move(name)), _shape(shape) {}

// `_shape` keeps its default of -1, which is what IsTexture tests. `rgba` must hold width * height
// * 4 bytes, because TextureId uploads it by the stored size.
Sprite::Sprite(std::string name, int width, int height, std::vector<std::uint8_t> rgba)
    : _name(std::move(name)), _pixelSize(static_cast<float>(width), static_cast<float>(height)), _rgba(std::move(rgba)) {}

// `error` is written only on failure; a sprite that is found leaves it as it was.
std::shared_ptr<const Sprite> Sprite::Find(std::string_view name, std::string* error) {
    std::string reason;
    std::shared_ptr<const Sprite> sprite;
    if (name.starts_with(kShapePrefix)) {
        if (auto found = Cache().find(name); found != Cache().end()) return found->second;
        const std::string_view shape = name.substr(kShapePrefix.size());
        const auto shapes = Detail::SpriteShapes();
        for (std::size_t i = 0; i < shapes.size(); ++i) {
            if (shape != shapes[i].Name) continue;
            sprite = std::make_shared<const Sprite>(std::string(name), static_cast<int>(i));
            Cache().emplace(std::string(name), sprite);
            return sprite;
        }
        reason = "unknown sprite '" + std::string(name) + "' (drawn sprites: " + KnownShapes() + ")";
    } else if (name.ends_with(".png") || name.ends_with(".PNG")) {
        sprite = LoadPng(name, reason);
        if (sprite) return sprite;
    } else {
        reason = "unknown sprite '" + std::string(name) + "' (name a drawn sprite such as \"sprite:wood\" or a .png file)";
    }
    if (error) *error = reason;
    return nullptr;
}

std::vector<std::string> Sprite::ShapeNames() {
    std::vector<std::string> names;
    for (const Detail::SpriteShape& shape : Detail::SpriteShapes()) names.push_back(std::string(kShapePrefix) + shape.Name);
    return names;
}

// The texture test must come first: a texture's `_shape` is -1 and would index outside the table.
bool Sprite::Stretches() const { return IsTexture() || Detail::SpriteShapes()[_shape].Stretches; }

// A 200 x 100 rectangle gives an icon a 100 x 100 area starting 50 pixels from the left. With
// `preserveAspect`, a 64 x 32 texture in 100 x 100 is scaled by min(1.5625, 3.125) to 100 x 50 and
// starts 25 pixels down.
void Sprite::DrawArea(Vector2 min, Vector2 max, bool preserveAspect, Vector2& areaMin, Vector2& areaMax) const {
    areaMin = min;
    areaMax = max;
    const Vector2 size = max - min;
    Vector2 fitted = size;
    if (!IsTexture()) {
        if (Stretches()) return;
        fitted = Vector2(std::min(size.x, size.y));
    } else {
        // A zero side would divide by zero below, so such a texture keeps the whole rectangle.
        if (!preserveAspect || _pixelSize.x <= 0 || _pixelSize.y <= 0) return;
        const float scale = std::min(size.x / _pixelSize.x, size.y / _pixelSize.y);
        fitted = _pixelSize * scale;
    }
    areaMin = min + (size - fitted) * 0.5f;
    areaMax = areaMin + fitted;
}

// A texture is stretched over exactly the corners given. Proportions are not considered here, so a
// caller that wants them kept passes the corners DrawArea returned.
void Sprite::Draw(ImDrawList& list, Vector2 min, Vector2 max, const Color& tint) const {
    if (!IsTexture()) {
        Detail::SpriteShapes()[_shape].Draw(list, min, max, tint);
        return;
    }
    void* texture = TextureId();
    if (!texture) return;
    list.AddImage(texture, ImVec2(min.x, min.y), ImVec2(max.x, max.y), ImVec2(0, 0), ImVec2(1, 1),
                  ImGui::ColorConvertFloat4ToU32(ImVec4(tint.R, tint.G, tint.B, tint.A)));
}

void* Sprite::TextureId() const {
    // Only the window's renderer makes a context current; without one there is no GPU.
    SDL_GLContext context = SDL_GL_GetCurrentContext();
    if (!context || _rgba.empty()) return nullptr;
    // glGenTextures does not hand out the name 0, so 0 can mark a texture that was not made yet.
    if (_texture == 0 || _textureContext != context) {
        // A texture of an earlier context went away with it.
        GLint previous = 0;
        // The binding is put back after the upload, so making a texture in the middle of other
        // drawing does not change what that drawing has bound.
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        // Only level 0 is uploaded, while OpenGL's default minifying filter expects mipmaps;
        // without this line the texture would be incomplete.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, static_cast<GLsizei>(_pixelSize.x), static_cast<GLsizei>(_pixelSize.y), 0,
                     GL_RGBA, GL_UNSIGNED_BYTE, _rgba.data());
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
        _texture = texture;
        _textureContext = context;
    }
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(_texture));
}

// Only null clears the field. A value of another kind or an unknown name is reported to the
// context and leaves the field's previous sprite in place.
void FieldTraits<std::shared_ptr<const Sprite>>::Read(std::shared_ptr<const Sprite>& field, const Json& value,
                                                      LoadContext& context) {
    if (value.is_null()) {
        field.reset();
        return;
    }
    if (!value.is_string()) {
        context.Error(std::string("expected a sprite name such as \"sprite:wood\", found ") +
                      Detail::JsonKindName(value));
        return;
    }
    std::string error;
    std::shared_ptr<const Sprite> sprite = Sprite::Find(value.get<std::string>(), &error);
    if (!sprite) {
        context.Error(error);
        return;
    }
    field = std::move(sprite);
}

void FieldTraits<std::shared_ptr<const Sprite>>::Write(const std::shared_ptr<const Sprite>& field, Json& out) {
    if (field)
        out = field->Name();
    else
        out = nullptr;
}

}  // namespace Engine
