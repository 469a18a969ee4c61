// The sun light and the list of enabled lights.
#include "engine/render/Light.h"

#include <algorithm>
#include <vector>

#include "engine/core/GameObject.h"

namespace Engine {
namespace {
// Keeps the enabled lights in the order they were enabled, without duplicates, so that Main
// returns the one enabled longest, or null.
std::vector<Light*>& EnabledList() {
    static std::vector<Light*> list;
    return list;
}
}  // namespace

// Erasing here as well keeps Main from returning a destroyed light.
Light::~Light() { std::erase(EnabledList(), this); }

void Light::OnEnable() {
    if (std::find(EnabledList().begin(), EnabledList().end(), this) == EnabledList().end()) EnabledList().push_back(this);
}

void Light::OnDisable() { std::erase(EnabledList(), this); }

Vector3 Light::Direction() const { return Math::Normalized(GetTransform().Forward()); }

Light* Light::Main() { return EnabledList().empty() ? nullptr : EnabledList().front(); }

}  // namespace Engine
