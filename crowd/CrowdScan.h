// CrowdScan: a scan the crowd runs for each living member every frame, right after
// moving it. The world's chopping and hunting scans are the two the game has; the crowd
// knows them only through this interface, so the crowd needs nothing of the world's
// trees, animals or spears. The game names the scans once at start-up
// (`CrowdController::UseScans`), and every crowd makes its own of each.
#pragma once

#include <memory>

namespace Ombrask::Controllers {

class CavemanCharacterController;
class CrowdController;

class CrowdScan {
public:
    virtual ~CrowdScan() = default;

    /// Called from the crowd's Awake, before the crowd is rebuilt from the saved state:
    /// finds what the scan works on in the loaded scene.
    virtual void Awake(CrowdController& crowd) { (void)crowd; }
    /// Called at the end of the crowd's Start, once the members exist.
    virtual void Start(CrowdController& crowd) { (void)crowd; }
    /// Called once a frame while the tribe has a chief, before the members' turns: the
    /// place to take a snapshot of what the turns look up (nothing the turns look at
    /// moves during them).
    virtual void BeginFrame(CrowdController& crowd) { (void)crowd; }
    /// One living member's turn (`membersId` 0 is the chief), in joining order.
    virtual void Scan(CrowdController& crowd, CavemanCharacterController& member, int membersId) = 0;
};

/// Makes a crowd's own instance of a scan.
using CrowdScanFactory = std::unique_ptr<CrowdScan> (*)();

}  // namespace Ombrask::Controllers
