// CrowdChopping: the crowd's chopping scan. Members chop the trees they stand at while
// the chief stands at one; when the chief reaches a tree, the other members are sent
// to their nearest trees. A tree that runs out of wood leaves the scan and shrinks.
#pragma once

#include <memory>
#include <vector>

#include "crowd/CrowdScan.h"
#include "engine/core/Object.h"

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
    void Scan(CrowdController& crowd, CavemanCharacterController& member, int membersId) override;

private:
    /// Sends every other living member to a point one unit from its nearest tree.
    void SendMembersToTrees(CrowdController& crowd);

    Template::Configs::ConfigMain* _configMain = nullptr;
    std::vector<Engine::Ref<_0_Project::Scripts::Controllers::TreeController>> _trees;
    std::vector<Engine::Ref<_0_Project::Scripts::Controllers::TreeController>> _treesForRemove;
};

}  // namespace Ombrask::Controllers
