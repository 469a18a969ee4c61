// CrowdHunting: the crowd's hunting scan. Each living member throws a player spear at
// the first living animal in range, at most once per interval. The animals are looked
// up in a ground grid made afresh each frame (they stand still during the members'
// turns), visited in the scan's own order.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "crowd/CrowdScan.h"
#include "engine/core/Object.h"
#include "world/GroundGrid.h"

namespace Template::Configs {
class ConfigMain;
}
namespace Ombrask::Pool {
class SpearPool;
}

namespace Ombrask::Controllers {

class AnimalController;

class CrowdHunting : public CrowdScan {
public:
    static std::unique_ptr<CrowdScan> Make();

    /// Finds the scene's spear pool.
    void Awake(CrowdController& crowd) override;
    /// Takes every animal of the loaded scenes, in scene search order.
    void Start(CrowdController& crowd) override;
    void BeginFrame(CrowdController& crowd) override;
    void Scan(CrowdController& crowd, CavemanCharacterController& member, int membersId) override;

private:
    Template::Configs::ConfigMain* _configMain = nullptr;
    std::vector<Engine::Ref<AnimalController>> _animals;
    Engine::Ref<Ombrask::Pool::SpearPool> _spearPool;
    GroundGrid _grid;  // the animals, by their index in _animals
    bool _gridStale = true;
    std::int64_t _gridFrame = -1;
    std::vector<int> _near;  // scratch: the animals near one member
};

}  // namespace Ombrask::Controllers
