/*
 * Turns a JSON description into a game object, calling itself for children. BuildObject creates an
 * empty object or clones a loaded template, then applies the written values in a fixed order: tag,
 * active state and transform, components, children, overrides, and last the prop placers. Later
 * steps rely on earlier ones, since an override may name a component or child written in the same
 * description. The LoadContext's object and field scopes follow the recursion, so an error names
 * the place it came from. A depth counter shared by the nested calls bounds them.
 */
#include "engine/data/ObjectBuilder.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/Instantiate.h"
#include "engine/data/LoadContext.h"
#include "engine/data/PropPlacer.h"
#include "engine/data/TypeRegistry.h"

namespace Engine {
namespace {

// Fields and the enabled flag are set before AddComponent, so the object receives a component that
// is already filled in. A bad "enabled" is reported and leaves the state Make gave it; an unknown
// type adds nothing.
void ReadComponent(const Json& description, GameObject& object, LoadContext& context) {
    if (!description.is_object() || !description.contains("type") || !description["type"].is_string()) {
        context.Error("a component must be an object with a \"type\"");
        return;
    }
    const std::string typeName = description["type"].get<std::string>();
    const ComponentType* type = TypeRegistry::Instance().FindComponent(typeName);
    LoadContext::FieldScope scope(context, typeName);
    if (!type) {
        context.Error("unknown component type '" + typeName + "'");
        return;
    }
    std::unique_ptr<Component> component = type->Make();
    if (auto enabled = description.find("enabled"); enabled != description.end()) {
        if (enabled->is_boolean())
            component->SetEnabled(enabled->get<bool>());
        else
            context.Error("\"enabled\" must be true or false");
    }
    ReadFields(*type->Info, type->Self(component.get()), description, context, {"type", "enabled"});
    object.AddComponent(std::move(component), type->Callbacks, type->ExecutionOrder);
}

// "Trunk/MeshRenderer.Color": the object path (relative to `object`), the
// component type and the field; the last '/' ends the path.
void ApplyOverride(GameObject& object, const std::string& key, const Json& value, LoadContext& context) {
    LoadContext::FieldScope scope(context, key);
    const auto slash = key.rfind('/');
    const std::string path = slash == std::string::npos ? "" : key.substr(0, slash);
    const std::string rest = slash == std::string::npos ? key : key.substr(slash + 1);
    // The dot is looked for after the path is cut off, so child names may contain dots:
    // "Rock.1/MeshRenderer.Color" gives the path "Rock.1", the type "MeshRenderer" and the field
    // "Color". Without a slash the path is empty and the target is the object itself.
    const auto dot = rest.find('.');
    if (dot == std::string::npos) {
        context.Error("an override is written \"[child/path/]Component.Field\"");
        return;
    }
    GameObject* target = &object;
    if (!path.empty()) {
        Transform* found = object.GetTransform().Find(path);
        if (!found) {
            context.Error("the template has no child '" + path + "'");
            return;
        }
        target = &found->GetGameObject();
    }
    const std::string typeName = rest.substr(0, dot);
    const std::string fieldName = rest.substr(dot + 1);
    for (int i = 0; i < target->ComponentCount(); ++i) {
        Component& component = target->GetComponentAt(i);
        const ComponentType* type = TypeRegistry::Instance().FindComponent(typeid(component));
        // The first component of that type takes the value; a second one of the same type on the
        // object is not reached.
        if (!type || type->Info->Name != typeName) continue;
        const FieldInfo* field = type->Info->FindField(fieldName);
        if (!field) {
            context.Error(typeName + " has no field '" + fieldName + "'");
            return;
        }
        field->Read(type->Self(&component), value, context);
        return;
    }
    context.Error("no " + typeName + " component on '" + target->Name() + "'");
}

// Reads an optional key and tells whether a value was stored in `out`. Reading goes into a local
// copy, and a rise in the context's error count marks it as failed, so `out` keeps what it held
// when the key is absent or bad. Callers with a setter call it only on true.
template <class T>
bool ReadValue(const Json& description, const char* key, T& out, LoadContext& context) {
    auto found = description.find(key);
    if (found == description.end()) return false;
    LoadContext::FieldScope scope(context, key);
    T value = out;
    const int errors = context.ErrorCount();
    FieldTraits<T>::Read(value, *found, context);
    if (context.ErrorCount() != errors) return false;
    out = value;
    return true;
}

// Objects being built right now, one inside the other: children, and the objects
// of templates loaded on the way. Loading is recursive, so this bounds the stack.
int gBuildDepth = 0;
// Counts one level for as long as it lives, so each way out of BuildObject, exceptions included,
// gives the level back. Copying is barred because a copy would count down without having counted
// up.
struct BuildDepthGuard {
    BuildDepthGuard() { ++gBuildDepth; }
    ~BuildDepthGuard() { --gBuildDepth; }
    BuildDepthGuard(const BuildDepthGuard&) = delete;
    BuildDepthGuard& operator=(const BuildDepthGuard&) = delete;
};

// A key added to the builder has to be listed here too, or files using it get an unknown-key
// error.
const std::initializer_list<std::string_view> kObjectKeys = {
    "name", "tag", "active", "position", "rotation", "scale", "components", "children", "template", "set"};

}  // namespace

GameObject* BuildObject(const Json& description, Scene& scene, Transform* parent, LoadContext& context,
                        bool isTemplateRoot) {
    if (!description.is_object()) {
        context.Error("an object must be a JSON object, found " + description.dump());
        return nullptr;
    }
    const BuildDepthGuard depth;
    // The guard has already counted this object, so the outermost one is level 1; with a limit of
    // 64, level 64 is built and level 65 is refused.
    if (gBuildDepth > MaxObjectDepth) {
        context.Error("an object here nests deeper than " + std::to_string(MaxObjectDepth) +
                      " levels (children, and templates within templates); it is not built, nor anything inside it");
        return nullptr;
    }
    std::string name = "GameObject";
    ReadValue(description, "name", name, context);
    const std::string path = isTemplateRoot                           ? ""
                             : context.ObjectPath().empty() || !parent ? name
                                                                       : context.ObjectPath() + "/" + name;
    // Children extend this path to form their own: "Formation" under "Crowd" becomes
    // "Crowd/Formation". A template root enters as its bare name.
    LoadContext::ObjectScope scope(context, isTemplateRoot ? name : path);

    for (auto it = description.begin(); it != description.end(); ++it) {
        if (std::find(kObjectKeys.begin(), kObjectKeys.end(), it.key()) == kObjectKeys.end()) {
            LoadContext::FieldScope field(context, it.key());
            context.Error("objects have no such key (known: name, tag, active, position, rotation, scale, "
                          "components, children, template, set)");
        }
    }

    GameObject* object = nullptr;
    if (auto templatePath = description.find("template"); templatePath != description.end()) {
        LoadContext::FieldScope field(context, "template");
        if (!templatePath->is_string()) {
            context.Error("expected a template path");
            return nullptr;
        }
        GameObject* original = AssetDatabase::Instance().LoadTemplate(templatePath->get<std::string>(), &context);
        if (!original) return nullptr;
        object = &CloneTree(*original, scene, parent);
        if (description.contains("name")) object->SetName(name);
    } else {
        object = parent ? &GameObject::Create(name, *parent) : &GameObject::Create(name, &scene);
    }

    // Each value starts from what the object has now, so a template's copy keeps whatever the
    // description does not mention.
    std::string tag = object->Tag();
    if (ReadValue(description, "tag", tag, context)) object->SetTag(tag);
    bool active = object->ActiveSelf();
    if (ReadValue(description, "active", active, context)) object->SetActive(active);
    Transform& transform = object->GetTransform();
    Vector3 position = transform.LocalPosition();
    if (ReadValue(description, "position", position, context)) transform.SetLocalPosition(position);
    Quaternion rotation = transform.LocalRotation();
    if (ReadValue(description, "rotation", rotation, context)) transform.SetLocalRotation(rotation);
    Vector3 scale = transform.LocalScale();
    if (ReadValue(description, "scale", scale, context)) transform.SetLocalScale(scale);

    // Components below this index came with the template. If it had 2 and the description adds 1,
    // the placer loop at the end looks at index 2 only.
    const int inherited = object->ComponentCount();
    if (auto components = description.find("components"); components != description.end()) {
        if (!components->is_array()) {
            LoadContext::FieldScope field(context, "components");
            context.Error("expected an array of components");
        } else {
            for (const Json& component : *components) ReadComponent(component, *object, context);
        }
    }
    if (auto children = description.find("children"); children != description.end()) {
        if (!children->is_array()) {
            LoadContext::FieldScope field(context, "children");
            context.Error("expected an array of objects");
        } else {
            // The result is not needed: a child that cannot be built returns null, and its
            // siblings are still built.
            for (const Json& child : *children) BuildObject(child, scene, &transform, context);
        }
    }
    if (auto overrides = description.find("set"); overrides != description.end()) {
        if (!overrides->is_object()) {
            LoadContext::FieldScope field(context, "set");
            context.Error("expected an object of \"Component.Field\": value");
        } else {
            for (auto it = overrides->begin(); it != overrides->end(); ++it)
                ApplyOverride(*object, it.key(), it.value(), context);
        }
    }
    // A scatter or prop table written here places its props now, after the overrides
    // and in the order the components are written; one that came with a template
    // placed them when the template was built, and they were copied.
    for (int i = inherited; i < object->ComponentCount(); ++i)
        if (const auto* placer = dynamic_cast<const PropPlacer*>(&object->GetComponentAt(i)))
            placer->Place(scene, context);
    return object;
}

}  // namespace Engine
