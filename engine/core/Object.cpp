#include "engine/core/Object.h"

namespace Engine {
namespace Detail {

// The free slots are never freed, like the generations (Object.h): objects held by
// other statics (the template store) may be destroyed during exit after any ordinary
// static would be gone.
namespace {
std::vector<std::uint32_t>& FreeSlots() {
    static auto* free = new std::vector<std::uint32_t>();
    return *free;
}
}  // namespace

}  // namespace Detail

Object::Object() {
    auto& generations = Detail::Generations();
    auto& free = Detail::FreeSlots();
    if (free.empty()) {
        _id = {static_cast<std::uint32_t>(generations.size()), 1};
        generations.push_back(1);
    } else {
        _id.Index = free.back();
        free.pop_back();
        _id.Generation = generations[_id.Index];
    }
}

Object::~Object() {
    auto& generations = Detail::Generations();
    // Bump the generation (skipping 0) so every handle to this slot goes stale.
    std::uint32_t& generation = generations[_id.Index];
    generation = generation + 1 == 0 ? 1 : generation + 1;
    Detail::FreeSlots().push_back(_id.Index);
}

}  // namespace Engine
