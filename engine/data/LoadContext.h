// What a loader knows while it reads one file: where it is (file, object, field)
// so that every error names them, the references to resolve once every object of
// the file exists, and the root that paths in the file are relative to.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class GameObject;
class Scene;

class LoadContext {
public:
    /// Where a file comes from, which decides how messages name it and what it may hold.
    enum class Origin : std::uint8_t {
        Assets,  // designer data: `file` is its path under assets/, and lists must be arrays
        Save,    // a save's JSON form, anywhere: named as given; a null list reads as an empty
                 // one, as the binary save's reader takes it
    };

    /// `file` is the path used in messages (under assets/ for designer data).
    explicit LoadContext(std::string file, Origin origin = Origin::Assets) : _file(std::move(file)), _origin(origin) {}

    const std::string& File() const { return _file; }
    Origin FileOrigin() const { return _origin; }
    /// Writes one error line: "<file>: object '<path>', field '<field>': <what>".
    void Error(std::string_view what);
    int ErrorCount() const { return _errors; }

    /// Marks where reading is, for messages. Scoped by the guards below.
    struct ObjectScope {
        ObjectScope(LoadContext& context, std::string path);
        ~ObjectScope();
        LoadContext& Context;
        std::string Previous;
    };
    struct FieldScope {
        FieldScope(LoadContext& context, std::string_view field);
        ~FieldScope();
        LoadContext& Context;
        std::string Previous;
    };
    const std::string& ObjectPath() const { return _object; }

    /// Paths in the file name objects from the scene's roots, or from a template's root.
    void SetScene(Scene* scene) { _scene = scene; }
    void SetTemplateRoot(GameObject* root) { _templateRoot = root; }
    /// The object at `path` ("Crowd/Formation"; in a template "" or "." is the root), or null.
    GameObject* FindObject(std::string_view path) const;

    /// Runs `fix` once every object of the file exists, with the current place restored.
    void Defer(std::function<void(LoadContext&)> fix);
    void RunDeferred();

private:
    struct Deferred {
        std::string Object;
        std::string Field;
        std::function<void(LoadContext&)> Fix;
    };
    std::string _file;
    Origin _origin;
    std::string _object;
    std::string _field;
    int _errors = 0;
    Scene* _scene = nullptr;
    GameObject* _templateRoot = nullptr;
    std::vector<Deferred> _deferred;
};

}  // namespace Engine
