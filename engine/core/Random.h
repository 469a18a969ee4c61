// The platform's uniform random generator: seedable, floats in a closed range,
// integers in a half-open range. One stream for the whole game, so that a run
// with the same seed and the same input draws the same numbers.
#pragma once

#include <cstdint>

namespace Engine {

class Random {
public:
    /// Restarts the stream from `seed`.
    static void InitState(std::uint64_t seed);
    /// A float uniform in [min, max]; both ends can be drawn. Swapped ends are accepted.
    static float Range(float min, float max);
    /// An int uniform in [min, max); `max` itself is never drawn. Gives `min` when max <= min.
    static int Range(int min, int max);
    /// A float uniform in [0, 1].
    static float Value() { return Range(0.0f, 1.0f); }
    /// The next raw 32 bits of the stream.
    static std::uint32_t NextBits();
};

}  // namespace Engine
