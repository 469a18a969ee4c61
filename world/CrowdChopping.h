// CrowdChopping: the crowd's chopping scan. Members chop the trees they stand at while
// the chief stands at one; when the chief reaches a tree, the other members are sent
// to their nearest trees. A tree that runs out of wood leaves the scan and shrinks.
// The trees are looked up in a ground grid made afresh each frame (trees stand
// still during the members' turns), visited in the scan's own order.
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
namespace _0_Project::Scripts::Controllers {
class TreeController;
}

namespace Ombrask::Controllers {

class CrowdChopping : public CrowdScan {
public:
    static std::unique_ptr<CrowdScan> Make();

    /// Takes every tree of the loaded scenes, in scene search order.
    void Awake(CrowdController& crowd) override;
    void BeginFrame(CrowdController& crowd) override;
    void Scan(CrowdController& crowd, CavemanCharacterController& member, int membersId) override;

private:
    /// Sends every other living member to a point one unit from its nearest tree.
    void SendMembersToTrees(CrowdController& crowd);
    /// Puts the trees into the grid when it is older than this frame or the list changed.
    void UpdateGrid();

    Template::Configs::ConfigMain* _configMain = nullptr;
    std::vector<Engine::Ref<_0_Project::Scripts::Controllers::TreeController>> _trees;
    std::vector<Engine::Ref<_0_Project::Scripts::Controllers::TreeController>> _treesForRemove;
    GroundGrid _grid;           // the trees, by their index in _trees
    float _reach = 0;           // the largest chopping radius of the trees in the grid
    bool _gridStale = true;
    std::int64_t _gridFrame = -1;
    std::vector<int> _near;     // scratch: the trees near the member whose turn it is
    std::vector<int> _nearOther;  // scratch: the trees near a member sent off by the chief
};

}  // namespace Ombrask::Controllers
