// The process's table of which collision layers meet (see CollisionLayers.h).
#include "engine/physics/CollisionLayers.h"

#include <array>
#include <string>

#include "engine/core/Log.h"

namespace Engine {

namespace {

// Bit b of Masks[a] always equals bit a of Masks[b], so Meet needs to read only one row.
struct Table {
    std::array<std::uint32_t, CollisionLayers::Count> Masks;
    std::uint64_t Version = 0;
    // All bits set: every layer meets every layer, itself included.
    Table() { Masks.fill(~std::uint32_t{0}); }
};

// Built on first use, so calls made during static initialisation find it ready.
Table& TheTable() {
    static Table table;
    return table;
}

}  // namespace

bool CollisionLayers::Meet(int a, int b) {
    if (!Valid(a) || !Valid(b)) return false;
    return (TheTable().Masks[static_cast<std::size_t>(a)] >> b) & 1u;
}

void CollisionLayers::SetMeet(int a, int b, bool meet) {
    if (!Valid(a) || !Valid(b)) {
        Debug::LogError("CollisionLayers::SetMeet: layers are 0 to " + std::to_string(Count - 1) + ", not " +
                        std::to_string(a) + " and " + std::to_string(b) + "; the table is unchanged");
        return;
    }
    Table& table = TheTable();
    const std::uint32_t bitA = std::uint32_t{1} << a, bitB = std::uint32_t{1} << b;
    auto& maskA = table.Masks[static_cast<std::size_t>(a)];
    auto& maskB = table.Masks[static_cast<std::size_t>(b)];
    const std::uint32_t oldA = maskA, oldB = maskB;
    // SetMeet(2, 5, false) clears bit 5 of Masks[2] and bit 2 of Masks[5]; when a equals b, both
    // references name one mask and the second write changes nothing.
    maskA = meet ? (maskA | bitB) : (maskA & ~bitB);
    maskB = meet ? (maskB | bitA) : (maskB & ~bitA);
    // A call that changes nothing must not count: a new version makes PhysicsWorld::PosesIn
    // rebuild every collider's object.
    if (maskA != oldA || maskB != oldB) ++table.Version;
}

void CollisionLayers::MeetAll() {
    Table& table = TheTable();
    for (std::uint32_t& mask : table.Masks) {
        // May count several times per call; PosesIn only compares versions for inequality.
        if (mask != ~std::uint32_t{0}) ++table.Version;
        mask = ~std::uint32_t{0};
    }
}

std::uint32_t CollisionLayers::MaskOf(int layer) {
    return Valid(layer) ? TheTable().Masks[static_cast<std::size_t>(layer)] : 0;
}

std::uint64_t CollisionLayers::Version() { return TheTable().Version; }

}  // namespace Engine
