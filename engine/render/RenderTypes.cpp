/*
 * Hands the drawing components' types to the registry it is given, one templated call each; it
 * keeps no state, and a new component type needs its own call here.
 */
#include "engine/render/RenderTypes.h"

#include "engine/data/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleBurst.h"
#include "engine/render/VirtualCamera.h"

namespace Engine {

void RegisterRenderTypes(TypeRegistry& registry) {
    registry.RegisterComponent<MeshRenderer>();
    registry.RegisterComponent<Camera>();
    registry.RegisterComponent<Light>();
    registry.RegisterComponent<ParticleBurst>();
    registry.RegisterComponent<VirtualCamera>();
}

}  // namespace Engine
