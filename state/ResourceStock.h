// The stock field of the game state that a configuration resource kind names
// (a mission task's resource): Wood, Food, Skins.
#pragma once

#include "state/ConfigEnums.h"
#include "state/DataGameState.h"

namespace Template::Data {

/// The stock of `type`, or null for a kind the stock does not hold.
inline int* StockOf(DataGameState& state, Configs::ResType type) {
    switch (type) {
        case Configs::ResType::Wood: return &state.ResWood;
        case Configs::ResType::Food: return &state.ResFood;
        case Configs::ResType::Skins: return &state.ResSkins;
    }
    return nullptr;
}

inline const int* StockOf(const DataGameState& state, Configs::ResType type) {
    return StockOf(const_cast<DataGameState&>(state), type);
}

}  // namespace Template::Data
