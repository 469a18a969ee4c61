// Materials: how a mesh looks. A material is a value (colour, named float
// properties, keywords) that renderers hold through a shared pointer, so one
// material may dress many objects: change it and all of them change. A renderer's
// MaterialInstance() copies its material on first use so that one object can
// change alone (see MeshRenderer.h).
//
// What the shader honours:
//   Color               the albedo, lit by the sun and the sky
//   "_EMISSION"         keyword: the colour glows by "_EmissionStrength" (default 0.8)
//                       on top of the lighting, so it stays bright in shadow
//   "_FillPercent"      float in [0, 1]: only the part of the mesh below that fraction
//                       of its height is drawn (a building rising); also read as
//                       "_fillPercent". Without the property the whole mesh shows.
//
// In scene and template files a material is written inline, or as the path of a
// material file under assets/ (shared by every renderer that names it):
//   "Material": { "Name": "Bark", "Color": "#7a5230", "Floats": { "_FillPercent": 0.5 },
//                 "Keywords": ["_EMISSION"] }
//   "Material": "render/materials/Grass.json"
// Copies of a template share the template's material, as the template's objects do.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/data/FieldTraits.h"
#include "engine/math/Math.h"

namespace Engine {

class LoadContext;

class Material {
public:
    static constexpr std::string_view kEmissionKeyword = "_EMISSION";
    static constexpr std::string_view kEmissionStrength = "_EmissionStrength";
    static constexpr std::string_view kFillPercent = "_FillPercent";

    Material() = default;
    explicit Material(std::string name, const Engine::Color& color = Engine::Color::White())
        : Name(std::move(name)), Color(color) {}
    /// A copy has the same look and name but comes from no file.
    Material(const Material& other) : Name(other.Name), Color(other.Color), _floats(other._floats), _keywords(other._keywords) {}
    Material& operator=(const Material& other) {
        Name = other.Name;
        Color = other.Color;
        _floats = other._floats;
        _keywords = other._keywords;
        return *this;
    }

    std::string Name;
    /// The albedo, components in [0, 1].
    Engine::Color Color = Engine::Color::White();

    /// Sets a named float property (added when new).
    void SetFloat(std::string_view name, float value);
    /// The property's value, or `fallback` when the material has none of that name.
    float GetFloat(std::string_view name, float fallback = 0.0f) const;
    bool HasFloat(std::string_view name) const;
    const std::vector<std::pair<std::string, float>>& Floats() const { return _floats; }

    void EnableKeyword(std::string_view keyword);
    void DisableKeyword(std::string_view keyword);
    bool IsKeywordEnabled(std::string_view keyword) const;
    const std::vector<std::string>& Keywords() const { return _keywords; }

    /// The drawn part of the height, in [0, 1] (1 when no fill property is set).
    float FillFraction() const;
    /// How much the colour glows on top of the light (0 without the "_EMISSION" keyword).
    float EmissionStrength() const;

    /// The material file it was loaded from (under assets/), or empty.
    const std::string& AssetPath() const { return _assetPath; }

    /// Equal colour, properties and keywords (names and paths aside).
    bool SameLook(const Material& other) const;

    /// The white material of renderers that name none. Shared; do not change it.
    static const std::shared_ptr<Material>& Default();
    /// The shared material in the file at `path` under assets/, read once and kept;
    /// null after an error line (which names `referrer`'s file when given).
    static std::shared_ptr<Material> Load(const std::string& path, LoadContext* referrer = nullptr);
    /// Reads a material's keys from a JSON object into `material`; errors go to `context`.
    static void ReadInto(Material& material, const Json& value, LoadContext& context);
    /// The JSON object form (as ReadInto reads it).
    Json ToJson() const;

private:
    std::vector<std::pair<std::string, float>> _floats;
    std::vector<std::string> _keywords;
    std::string _assetPath;
};

/// A renderer's material field: inline, a material file path, or null (the default).
/// Copying the holder shares the material rather than copying it.
template <>
struct FieldTraits<std::shared_ptr<Material>> {
    static void Read(std::shared_ptr<Material>& field, const Json& value, LoadContext& context);
    static void Write(const std::shared_ptr<Material>& field, Json& out);
    static void Copy(std::shared_ptr<Material>& to, const std::shared_ptr<Material>& from) { to = from; }
    static void Remap(std::shared_ptr<Material>&, const RemapTable&) {}
};

}  // namespace Engine
