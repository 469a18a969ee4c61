// The crowd's chopping scan: members chop the trees they stand at while the chief
// stands at one, and the others are sent to their nearest trees meanwhile.
#include "world/CrowdChopping.h"

#include <algorithm>
#include <limits>

#include "crowd/CavemanCharacterController.h"
#include "crowd/CrowdController.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/tween/Tween.h"
#include "framework/ToolBox.h"
#include "state/ConfigMain.h"
#include "world/TreeController.h"

namespace Ombrask::Controllers {

using _0_Project::Scripts::Controllers::TreeController;

namespace {
// Scan runs for one member at a time and tests the trees near it, using a grid that stores indices
// into _trees. Member 0 acts as the chief: its scan clears ChiefIsChoping and sets it again if a
// tree is in reach, and the other members chop only while it is set. Member 0 therefore has to be
// scanned first for the others to see the current value. Removing a tree shifts the indices, so
// the grid is marked stale and rebuilt before its next use in Scan.
constexpr float kNoTreeBeyond = 1000.0f;
}

std::unique_ptr<CrowdScan> CrowdChopping::Make() { return std::make_unique<CrowdChopping>(); }

void CrowdChopping::Awake(CrowdController& /*crowd*/) {
    _configMain = Velkor::Common::ToolBox::Get<Template::Configs::ConfigMain>();
    for (auto* tree : Engine::FindObjectsOfType<TreeController>()) _trees.emplace_back(tree);
}

void CrowdChopping::BeginFrame(CrowdController& /*crowd*/) { _gridStale = true; }

void CrowdChopping::UpdateGrid() {
    // The first scan of a frame rebuilds the grid and later ones reuse it, unless a felled tree
    // has made it stale.
    if (!_gridStale && _gridFrame == Engine::Time::FrameCount()) return;
    _reach = 0;
    for (const auto& ref : _trees)
        if (const TreeController* tree = ref.Get()) _reach = std::max(_reach, tree->Radius);
    // The lower bound of 1 keeps the argument positive when there are no trees or their radii are
    // zero.
    _grid.Reset(std::max(_reach, 1.0f));
    for (std::size_t i = 0; i < _trees.size(); ++i)
        if (const TreeController* tree = _trees[i].Get()) _grid.Add(static_cast<int>(i), tree->GetTransform().Position());
    _grid.Finish();
    _gridStale = false;
    _gridFrame = Engine::Time::FrameCount();
}

void CrowdChopping::Scan(CrowdController& crowd, CavemanCharacterController& member, int membersId) {
    if (membersId == 0) crowd.ChiefIsChoping = false;
    const Engine::Vector3 at = member.GetTransform().Position();
    const float interval = _configMain ? _configMain->WoodChopIntervalS : 0.0f;
    UpdateGrid();
    // Only the trees within the largest radius can pass the test below.
    _grid.Near(at, _reach, _near);
    for (const int index : _near) {
        const auto& ref = _trees[static_cast<std::size_t>(index)];
        TreeController* tree = ref.Get();
        if (!tree) continue;
        // _reach is the largest radius of all trees, so each tree's own radius must still be
        // checked: with radii 2 and 5, a member 3 units from the smaller tree is not at it.
        if (!(Engine::Math::Distance(at, tree->GetTransform().Position()) < tree->Radius)) continue;
        // The flag limits this to once per chief scan, even when he stands within reach of several
        // trees.
        if (membersId == 0 && !crowd.ChiefIsChoping) {
            crowd.ChiefIsChoping = true;
            SendMembersToTrees(crowd);
        }
        if (crowd.ChiefIsChoping && Engine::Time::GameTime() - member.LastChopTime >= interval) {
            member.Chop(tree->GetTransform());
            crowd.StartCoroutine(tree->Chop(member.GetTransform().Position()));
            // Only noted here, because _near holds indices into _trees and erasing inside the loop
            // would make the remaining ones point at the wrong trees.
            if (tree->WoodCapacity <= 0) _treesForRemove.push_back(ref);
        }
    }
    if (!_treesForRemove.empty()) _gridStale = true;  // the indices move up
    for (const auto& ref : _treesForRemove) {
        std::erase(_trees, ref);
        // The tree is already out of _trees, so nobody chops it while it shrinks.
        if (TreeController* tree = ref.Get()) Engine::Tween::Scale(tree->GetTransform(), Engine::Vector3(0), 1.0f);
    }
    _treesForRemove.clear();
}

void CrowdChopping::SendMembersToTrees(CrowdController& crowd) {
    const float findRadius = _configMain ? _configMain->WoodFindRadius : 0.0f;
    const auto& members = crowd.Members;
    // Starts at 1 to leave the chief where he is.
    for (std::size_t j = 1; j < members.size(); ++j) {
        CavemanCharacterController* other = members[j].Get();
        if (!other || other->IsDead()) continue;
        const Engine::Vector3 position = other->GetTransform().Position();
        TreeController* nearest = nullptr;
        float best = std::numeric_limits<float>::infinity();
        // Uses its own buffer because Scan calls this method while still looping over _near;
        // refilling that one would break the loop.
        _grid.Near(position, std::min(findRadius, kNoTreeBeyond), _nearOther);
        for (const int index : _nearOther) {
            TreeController* tree = _trees[static_cast<std::size_t>(index)].Get();
            if (!tree) continue;
            const float distance = Engine::Math::Distance(position, tree->GetTransform().Position());
            if (distance < findRadius && distance < kNoTreeBeyond && distance < best) {
                best = distance;
                nearest = tree;
            }
        }
        if (!nearest || !other->Agent()) continue;
        const Engine::Vector3 center = nearest->GetTransform().Position();
        // Aims one unit short of the tree's centre, on the member's side: from x = 5 toward a tree
        // at x = 2, the destination is x = 3.
        other->Agent()->SetDestination(center + Engine::Math::Normalized(position - center));
    }
}

}  // namespace Ombrask::Controllers
