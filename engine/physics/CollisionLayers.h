// Collision layers: which colliders are tested against each other at all. Every
// collider is on one of 32 layers (Collider::Layer, 0 by default); two colliders are
// paired in the broadphase only when their layers meet, so a pair that can never
// matter (two volumes whose callbacks ignore each other) costs nothing per step.
// Every layer meets every layer until the game says otherwise. The table belongs to
// the process, like a game's physics settings: it applies to every world, and a
// change reaches the worlds at their next step (their pairs are rebuilt then).
//
// Layers filter before anything else: a trigger on a layer that does not meet
// another's layer never reports it, and two solids on such layers pass through.
#pragma once

#include <cstdint>

namespace Engine {

class CollisionLayers {
public:
    /// Number of layers; layers are numbered 0 to Count - 1.
    static constexpr int Count = 32;

    /// Whether colliders on layers `a` and `b` are tested against each other (either
    /// order). False for a layer out of range.
    static bool Meet(int a, int b);
    /// Lets layers `a` and `b` meet or keeps them apart (both orders, and `a` may be
    /// `b`). A layer out of range is refused with an error line.
    static void SetMeet(int a, int b, bool meet);
    /// Every layer meets every layer again (the start-up table).
    static void MeetAll();
    /// The layers `layer` meets, one bit each (bit n: layer n); 0 for a layer out of range.
    static std::uint32_t MaskOf(int layer);
    /// Changes with every change to the table, so that a world can tell its pairs are stale.
    static std::uint64_t Version();
    /// Whether `layer` is a layer number (0 to Count - 1).
    static bool Valid(int layer) { return layer >= 0 && layer < Count; }
};

}  // namespace Engine
