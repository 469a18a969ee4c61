// Material values, their file form and the cache of shared material files.
#include "engine/render/Material.h"

#include <algorithm>
#include <map>

#include "engine/data/AssetDatabase.h"
#include "engine/data/LoadContext.h"

namespace Engine {

// Holds a material's colour, named floats and keywords, and moves them to and from JSON. Floats
// and keywords sit in small lists searched by name, and the setters keep each name unique. Load
// reads a file once per assets root and path and then hands out the same shared object, so a
// change to it shows for every holder. The field traits at the end choose between the two stored
// forms: a path for a material that came from a file, an inline object for others.
void Material::SetFloat(std::string_view name, float value) {
    for (auto& [key, stored] : _floats) {
        if (key == name) {
            stored = value;
            return;
        }
    }
    _floats.emplace_back(std::string(name), value);
}

float Material::GetFloat(std::string_view name, float fallback) const {
    for (const auto& [key, stored] : _floats)
        if (key == name) return stored;
    return fallback;
}

bool Material::HasFloat(std::string_view name) const {
    return std::any_of(_floats.begin(), _floats.end(), [&](const auto& entry) { return entry.first == name; });
}

void Material::EnableKeyword(std::string_view keyword) {
    if (!IsKeywordEnabled(keyword)) _keywords.emplace_back(keyword);
}

void Material::DisableKeyword(std::string_view keyword) {
    std::erase_if(_keywords, [&](const std::string& entry) { return entry == keyword; });
}

bool Material::IsKeywordEnabled(std::string_view keyword) const {
    return std::find(_keywords.begin(), _keywords.end(), keyword) != _keywords.end();
}

float Material::FillFraction() const {
    // The kFillPercent entry wins over the second spelling, and a material with neither counts as
    // full. Stored values are clamped, so 1.4 gives 1.
    if (HasFloat(kFillPercent)) return Math::Clamp01(GetFloat(kFillPercent));
    if (HasFloat("_fillPercent")) return Math::Clamp01(GetFloat("_fillPercent"));
    return 1.0f;
}

float Material::EmissionStrength() const {
    // A stored strength has no effect until the keyword is enabled; with the keyword but no stored
    // value the result is 0.8.
    return IsKeywordEnabled(kEmissionKeyword) ? std::max(0.0f, GetFloat(kEmissionStrength, 0.8f)) : 0.0f;
}

// Compares sorted copies, so the order in which floats or keywords were added does not matter.
// Name and asset path are left out: two materials from different files can have the same look.
bool Material::SameLook(const Material& other) const {
    auto sorted = [](auto list) {
        std::sort(list.begin(), list.end());
        return list;
    };
    return Color == other.Color && sorted(_floats) == sorted(other._floats) && sorted(_keywords) == sorted(other._keywords);
}

const std::shared_ptr<Material>& Material::Default() {
    static const std::shared_ptr<Material> material = std::make_shared<Material>("Default", Engine::Color{0.85f, 0.85f, 0.85f, 1});
    return material;
}

// Lays the JSON over what the material already holds: absent keys keep their values, and keywords
// are added to those present, not replaced. A wrong entry is reported and skipped while the
// remaining keys are still read.
void Material::ReadInto(Material& material, const Json& value, LoadContext& context) {
    if (!value.is_object()) {
        context.Error(std::string("a material is an object or a material file path, found ") + Detail::JsonKindName(value));
        return;
    }
    for (auto it = value.begin(); it != value.end(); ++it) {
        const std::string& key = it.key();
        LoadContext::FieldScope scope(context, key);
        if (key == "Name") {
            FieldTraits<std::string>::Read(material.Name, *it, context);
        } else if (key == "Color") {
            FieldTraits<Engine::Color>::Read(material.Color, *it, context);
        } else if (key == "Floats") {
            if (!it->is_object()) {
                context.Error("expected an object of \"_Property\": number");
                continue;
            }
            for (auto property = it->begin(); property != it->end(); ++property) {
                LoadContext::FieldScope inner(context, property.key());
                if (property->is_number())
                    material.SetFloat(property.key(), property->get<float>());
                else
                    context.Error(std::string("expected a number, found ") + Detail::JsonKindName(*property));
            }
        } else if (key == "Keywords") {
            std::vector<std::string> keywords;
            FieldTraits<std::vector<std::string>>::Read(keywords, *it, context);
            for (const std::string& keyword : keywords) material.EnableKeyword(keyword);
        } else {
            context.Error("materials have no such key (known: Name, Color, Floats, Keywords)");
        }
    }
}

Json Material::ToJson() const {
    Json out = Json::object();
    out["Name"] = Name;
    FieldTraits<Engine::Color>::Write(Color, out["Color"]);
    Json floats = Json::object();
    for (const auto& [key, stored] : _floats) floats[key] = stored;
    out["Floats"] = std::move(floats);
    out["Keywords"] = _keywords;
    return out;
}

std::shared_ptr<Material> Material::Load(const std::string& path, LoadContext* referrer) {
    // Keyed by the assets root too, so that tests with their own assets never see stale files.
    static std::map<std::string, std::shared_ptr<Material>> cache;
    const std::string key = AssetDatabase::Instance().Root().string() + "|" + path;
    if (auto found = cache.find(key); found != cache.end()) return found->second;
    // Failures are not cached, so a later call for the same path tries the file again.
    std::string error;
    std::optional<Json> json = AssetDatabase::Instance().ReadJson(path, error);
    if (!json) {
        const std::string message = "material '" + path + "': " + error;
        // With a referrer the error lands in the context of the file that named this material,
        // hence the path in the message; otherwise a context for the material's own path reports
        // it.
        if (referrer)
            referrer->Error(message);
        else
            LoadContext(path).Error(error);
        return nullptr;
    }
    auto material = std::make_shared<Material>();
    const auto slash = path.rfind('/');
    // The file name serves as the default name, "a/b/Grass.json" giving "Grass". It is set before
    // ReadInto so that a Name key in the file can replace it.
    material->Name = path.substr(slash == std::string::npos ? 0 : slash + 1);
    if (material->Name.ends_with(".json")) material->Name.resize(material->Name.size() - 5);
    LoadContext context(path);
    ReadInto(*material, *json, context);
    // A non-empty path is what makes Write store a reference instead of the material's contents.
    material->_assetPath = path;
    cache.emplace(key, material);
    return material;
}

void FieldTraits<std::shared_ptr<Material>>::Read(std::shared_ptr<Material>& field, const Json& value,
                                                  LoadContext& context) {
    if (value.is_null()) {
        field.reset();
    } else if (value.is_string()) {
        // A failed load leaves the field's earlier material in place, unlike an explicit null,
        // which clears it.
        if (auto loaded = Material::Load(value.get<std::string>(), &context)) field = std::move(loaded);
    } else {
        // Each inline object becomes a new material with no asset path, so it is shared with no
        // other field and is written back inline.
        auto material = std::make_shared<Material>();
        Material::ReadInto(*material, value, context);
        field = std::move(material);
    }
}

void FieldTraits<std::shared_ptr<Material>>::Write(const std::shared_ptr<Material>& field, Json& out) {
    if (!field)
        out = nullptr;
    else if (!field->AssetPath().empty())
        out = field->AssetPath();
    else
        out = field->ToJson();
}

}  // namespace Engine
