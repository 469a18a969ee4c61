/*
 * Keeps the current place in a file as an object path and a field path, and puts them in front of
 * each error it logs. Scope guards change these strings and restore them when destroyed, so guards
 * must nest. Work that needs objects not built yet is stored with its place and run later by
 * RunDeferred.
 */
#include "engine/data/LoadContext.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace Engine {

void LoadContext::Error(std::string_view what) {
    ++_errors;
    // Built with append: GCC 12 warns falsely (-Wrestrict) on chains of operator+.
    std::string line;
    if (_origin == Origin::Assets) line.append("assets/");
    line.append(_file);
    if (!_object.empty()) line.append(": object '").append(_object).append("'");
    if (!_field.empty()) line.append(_object.empty() ? ": field '" : ", field '").append(_field).append("'");
    line.append(": ").append(what);
    Debug::LogError(line);
}

LoadContext::ObjectScope::ObjectScope(LoadContext& context, std::string path)
    : Context(context), Previous(std::move(context._object)) {
    context._object = std::move(path);
}

LoadContext::ObjectScope::~ObjectScope() { Context._object = std::move(Previous); }

// The old path is copied, not moved, because the new one extends it. Entering "Kinds", "[2]" and
// "Template" in turn gives "Kinds[2].Template".
LoadContext::FieldScope::FieldScope(LoadContext& context, std::string_view field)
    : Context(context), Previous(context._field) {
    if (context._field.empty())
        context._field = std::string(field);
    else if (!field.empty() && field.front() == '[')
        context._field.append(field);
    else
        context._field.append(".").append(field);
}

LoadContext::FieldScope::~FieldScope() { Context._field = std::move(Previous); }

GameObject* LoadContext::FindObject(std::string_view path) const {
    if (_templateRoot) {
        if (path.empty() || path == ".") return _templateRoot;
        Transform* found = _templateRoot->GetTransform().Find(path);
        return found ? &found->GetGameObject() : nullptr;
    }
    return _scene ? _scene->Find(path) : nullptr;
}

void LoadContext::Defer(std::function<void(LoadContext&)> fix) {
    _deferred.push_back({_object, _field, std::move(fix)});
}

void LoadContext::RunDeferred() {
    // The list is moved out first, so a fix may call Defer while this loop runs; what it adds
    // waits for the next RunDeferred.
    auto deferred = std::move(_deferred);
    _deferred.clear();
    for (Deferred& entry : deferred) {
        ObjectScope object(*this, entry.Object);
        // A FieldScope would append to the current path; here the stored field has to replace it.
        const std::string savedField = std::move(_field);
        _field = entry.Field;
        entry.Fix(*this);
        _field = savedField;
    }
}

}  // namespace Engine
