// Registers the audio component (AudioSource) with the type registry, so that scene
// and template files can place sources with their clips by name. Clip fields need
// no registration: they read "audio/<file>.wav" or "synth:<name>" (AudioClip.h).
#pragma once

namespace Engine {

class TypeRegistry;

/// Registers every audio component type; calling it again is harmless.
void RegisterAudioTypes(TypeRegistry& registry);

}  // namespace Engine
