// The game's sound effects made in code, so that a scene can sound without any
// file: "chop" (a woody knock), "throw" (a whoosh), "grunt", "death", "pickup"
// and "click". Each generator is deterministic (its noise has its own fixed seed,
// never the game's random generator), so a name always gives the same samples.
#pragma once

#include <memory>
#include <span>
#include <string_view>

namespace Engine {

class AudioClip;

/// Sample rate of the generated clips, in frames per second.
inline constexpr int kSynthSampleRate = 22050;

/// A new clip from the generator called `name` ("chop", "throw", ...), named after
/// it; null when there is no such generator.
std::shared_ptr<AudioClip> SynthesizeSound(std::string_view name);

/// The names SynthesizeSound knows.
std::span<const std::string_view> SynthSoundNames();

}  // namespace Engine
