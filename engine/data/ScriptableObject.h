// The base of configuration assets: designer data loaded from a JSON file under
// assets/, shared by every user of the file, and copied per scene by the bootstrap.
#pragma once

#include <string>

namespace Engine {

class ScriptableObject {
public:
    ScriptableObject() = default;
    ScriptableObject(const ScriptableObject&) = default;
    ScriptableObject& operator=(const ScriptableObject&) = default;
    virtual ~ScriptableObject() = default;

    /// The asset's name: its file name without the extension, or its type's for a copy made in code.
    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    /// The file it was loaded from, relative to assets/ (empty for one made in code).
    const std::string& AssetPath() const { return _assetPath; }
    void SetAssetPath(std::string path) { _assetPath = std::move(path); }

private:
    std::string _name;
    std::string _assetPath;
};

}  // namespace Engine
