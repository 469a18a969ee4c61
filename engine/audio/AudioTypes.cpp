/*
 * Makes AudioSource known to the type registry as a component.
 */
#include "engine/audio/AudioTypes.h"

#include "engine/audio/AudioSource.h"
#include "engine/data/TypeRegistry.h"

namespace Engine {

void RegisterAudioTypes(TypeRegistry& registry) { registry.RegisterComponent<AudioSource>(); }

}  // namespace Engine
