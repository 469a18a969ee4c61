// The bot: plays the campaign as a new player would, with nothing but the finger
// of BotFinger. After every frame it looks at the scene (the chief, the neutral
// cavemen, the buildings, trees, animals, wheat, the dialogs and the ad on screen),
// decides one thing to do, and feeds the input for the next frame; it also keeps the
// run's BotReport. It never writes the game's state nor calls the game's operations.
// Two policies decide: the classic one knows the game's rules (Bot.cpp); the pointer
// one reads only the goal pointer and the highlighted buttons (BotPointerPolicy.cpp).
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "app/bot/BotFinger.h"
#include "app/bot/BotReport.h"
#include "app/bot/BotSight.h"
#include "engine/math/Math.h"
#include "engine/standins/VendorEvent.h"

namespace Engine {
class Button;
}
namespace Template::Data {
class DataGameState;
}
namespace Ombrask::Controllers {
class BaseBuildingController;
class CavemanCharacterController;
}

namespace Ombrask::App {

struct SceneLookups;

class Bot {
public:
    /// Classic knows the game's rules (see Bot.cpp); Pointer only follows the goal
    /// pointer and taps the highlighted buttons (see BotPointerPolicy.cpp).
    enum class Policy { Classic, Pointer };
    explicit Bot(BotReport& report, Policy policy = Policy::Classic);
    ~Bot();
    Bot(const Bot&) = delete;
    Bot& operator=(const Bot&) = delete;

    /// Call after each frame, with the simulated time since the run began.
    void AfterFrame(double seconds);
    /// "bot: 3.5 min, CampScene, mission 2 (Boar woods), tribe 6, wood 12 food 30 skins 4"
    std::string ProgressLine(double seconds) const;
    /// What the bot does now, in a few words.
    const std::string& Doing() const { return _doing; }

private:
    // One decision: stand still, walk the chief to a point, or tap a button.
    struct Action {
        enum class Kind { Idle, Walk, Tap } What = Kind::Idle;
        Engine::Vector3 Target{0};
        float StopDistance = 0.5f;
        Engine::Button* Button = nullptr;
        const Ombrask::Controllers::BaseBuildingController* For = nullptr;  // the building walked to
        int* Counts = nullptr;  // a count of the report's that the tap, once made, adds one to
        bool KeepOutOfZones = true;  // walks round the zones of the buildings not walked to
        std::string Why;
    };
    enum class Errand { None, Chop, Hunt };

    void Observe(double seconds);
    void HandleAd(double seconds);
    /// Notes the size of every pool of the scene in the report.
    void NotePools();
    Action Decide(double seconds);
    /// The pointer policy: the highlighted button of an open dialog, else the goal pointer.
    Action DecideByPointer();
    Action DecideCamp(double seconds);
    Action DecideMission(double seconds);
    Action GoToBuilding(Ombrask::Controllers::BaseBuildingController& building, const std::string& why);
    Action Chop(const std::string& why) const;
    Action Hunt(const std::string& why) const;
    Action Harvest(const std::string& why) const;
    Action Dialog(double seconds);
    void Act(const Action& action, double seconds);
    /// The zones of the buildings that would take from the stock, but `except`'s.
    std::vector<ZoneBox> ZonesToAvoid(const Ombrask::Controllers::BaseBuildingController* except) const;

    BotReport& _report;
    Policy _policy;
    std::unique_ptr<SceneLookups> _lookups;
    long long _frame = 0;
    double _now = 0;  // the simulated seconds of the last frame looked at
    std::array<int, 3> _lastStock{};  // wood, food and skins at the last look
    bool _stockSeen = false;
    BotFinger _finger;
    std::string _doing = "starting";
    std::string _scene;
    Template::Data::DataGameState* _state = nullptr;  // the current scene's state, or null

    // Scenes and missions
    int _missionStartCounter = -1;  // the campaign's counter when the mission scene began
    int _missionTaskStart = 0;      // the task's resource then
    bool _missionFailedSeen = false;
    bool _noticeOpen = false;  // a notice about the save was open when last looked at
    std::unordered_set<const Ombrask::Controllers::CavemanCharacterController*> _dead;

    // The dialogs that offer a video against a way out: every second one is watched.
    struct Offer {
        const char* Name;                        // "revive", "mission complete"
        std::vector<std::string_view> WayOut;    // the buttons that decline, by preference
        const char* WayOutWhy;                   // "no, thanks", "collect"
        int& Shown;                              // the report's count of these dialogs
        int& Watched;                            // and of the videos taken in them
        bool Open = false;                       // up at the last look
        int Seen = 0;
    };
    Action Offered(Offer& offer, const Engine::GameObject& dialog, double seconds);
    Offer _revive{"revive", {"OnLoseBtn"}, "no, thanks", _report.ReviveOffers, _report.Revives};
    Offer _complete{"mission complete", {"OnClaimBtn", "OnCollectBtn"}, "collect", _report.CompleteDialogs, _report.BonusVideos};
    bool _watchThisOne = false;
    double _videoTappedAt = -1;

    // Ads
    bool _adShowing = false;
    bool _adRewarded = false;
    bool _adClosedByTap = false;
    Engine::Vendor::Subscription _rewardPaid;

    // Errands in the camp: chop or hunt until the stock reaches a goal.
    Errand _errand = Errand::None;
    Amounts _errandGoal;
    double _errandSince = 0;

    // Walking: a sidestep when the chief stops making progress.
    Engine::Vector3 _lastChief{0};
    double _lastChiefAt = 0;
    double _sidestepUntil = -1;
    float _sidestepSign = 1;
    double _lastTapAt = -10;
    double _outsideZoneSince = -1;  // at a building's front, not in its zone, since then
    double _reenterUntil = -1;      // walking out of a zone to come back in
    double _nextSample = 0;
    // Walking without getting nearer: a pickup in a rock, wheat beyond a wall. A target
    // not come nearer to for a while is given up until the scene changes.
    Engine::Vector3 _walkTarget{0};
    float _walkBest = 0;
    double _walkSince = -1;
    std::vector<Engine::Vector3> _givenUp;
    double _straightUntil = -1;
    bool GivenUp(Engine::Vector3 at) const;
    std::vector<Engine::Vector3> _path;  // the way to the current target, corner by corner
};

}  // namespace Ombrask::App
