// The game's sound effects made in code, so that a scene can sound without any
// file: "chop" (a woody knock), "throw" (a whoosh), "grunt" and "death" (a man's
// voice), "cry" and "howl" (an animal's), "pickup", "click", "tap" (a button),
// "dialog", "levelup", "win" and "buy". Each generator is deterministic (its noise
// has its own fixed seed, never the game's random generator), so a name always
// gives the same samples. assets/audio/make_sounds.py writes the same recipes as
// WAV files; the music loops are made only there.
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
