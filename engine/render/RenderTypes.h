// Registers the drawing components (MeshRenderer, Camera, Light, ParticleBurst,
// VirtualCamera) with the type registry, so that scene and template files can
// place them by name with their designer fields.
#pragma once

namespace Engine {

class TypeRegistry;

/// Registers every render component type; calling it again is harmless.
void RegisterRenderTypes(TypeRegistry& registry);

}  // namespace Engine
