/*
 * Draws numbers from one shared xoshiro128** state. Both Range overloads take their bits from
 * NextBits, which steps the state once, so the order of calls decides who gets which number.
 * InitState replaces the whole state.
 */
#include "engine/core/Random.h"

namespace Engine {
namespace {

// xoshiro128** seeded through splitmix64: small, fast, and good enough for games.
struct State {
    std::uint32_t S[4];
};

std::uint64_t SplitMix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

State Seeded(std::uint64_t seed) {
    State state;
    // SplitMix advances the local `seed` by reference, so the two calls mix different inputs. The
    // mixing is one-to-one, so a and b cannot both be zero, a state xoshiro would never leave.
    const std::uint64_t a = SplitMix(seed);
    const std::uint64_t b = SplitMix(seed);
    state.S[0] = static_cast<std::uint32_t>(a);
    state.S[1] = static_cast<std::uint32_t>(a >> 32);
    state.S[2] = static_cast<std::uint32_t>(b);
    state.S[3] = static_cast<std::uint32_t>(b >> 32);
    return state;
}

State& TheState() {
    static State state = Seeded(0x0b5a5c);
    return state;
}

std::uint32_t Rotl(std::uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

}  // namespace

void Random::InitState(std::uint64_t seed) { TheState() = Seeded(seed); }

std::uint32_t Random::NextBits() {
    std::uint32_t* s = TheState().S;
    const std::uint32_t result = Rotl(s[1] * 5, 7) * 9;
    const std::uint32_t t = s[1] << 9;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = Rotl(s[3], 11);
    return result;
}

float Random::Range(float min, float max) {
    // 24 random bits over 2^24 - 1 steps reach both 0 and 1 exactly.
    const float unit = static_cast<float>(NextBits() >> 8) * (1.0f / 16777215.0f);
    return min + (max - min) * unit;
}

int Random::Range(int min, int max) {
    // An empty range returns without drawing, so the stream stays where it was.
    if (max <= min) return min;
    // Subtracts in 64 bits because max - min can overflow an int. Range(0, 6) with bits 0x80000000
    // gives (2^31 * 6) >> 32 = 3.
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
    // Multiply-shift maps 32 bits onto [0, span) with negligible bias for game-sized spans.
    const std::uint64_t scaled = (static_cast<std::uint64_t>(NextBits()) * span) >> 32;
    return static_cast<int>(min + static_cast<std::int64_t>(scaled));
}

}  // namespace Engine
