// The bot's policy, on one page, and what it does with its finger.
//
// The policy, in order of precedence:
//   an ad on screen: let a rewarded video run; close an interstitial once it may be;
//   a notice about the save: close it;
//   a dialog: mission complete and revive alternate between watching the video and
//     declining; the mission-failed dialog (and a mission scene without a mission)
//     goes back to the camp;
//   the camp: walk to the nearest neutral caveman; light the campfire; when the
//     tribe has the people the current mission needs, first finish any building
//     level the stock pays in full with the price of one more member left over,
//     then stand at the campfire and tap Start; when people are short, buy at the
//     armory if it stands, there is room and food; else load the one building in
//     the way (a hut for room, the armory), keeping the food for the price; else
//     hunt for food and skins (the field by the camp once the game is gone) or chop
//     for wood until the stock holds what that step asks;
//   walking: by the ground's paths, round the zones of the buildings not walked to
//     (a zone takes from the stock); picking up the skins and wood lying near;
//   a hunting or war mission: close in on the nearest living animal (the nearest tree
//     when the goal is wood) and stand a little off;
//   a gathering mission: walk through the nearest ripe wheat until the goal is
//     harvested, then tap the end control.
#include "app/bot/Bot.h"
#include "app/bot/BotSight.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include <fmt/format.h>

#include "camp/BaseBuildingController.h"
#include "camp/BuildingInteractionZoneController.h"
#include "camp/MissionCompleteDialog.h"
#include "camp/ReviveDialog.h"
#include "camp/UIController.h"
#include "crowd/CavemanCharacterController.h"
#include "crowd/CrowdController.h"
#include "crowd/Joystick.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/ui/Button.h"
#include "engine/standins/AdNetwork.h"
#include "framework/ToolBox.h"
#include "state/SaveNoticeDialog.h"
#include "state/ConfigMain.h"
#include "state/DataGameState.h"
#include "world/AnimalController.h"
#include "world/CollectablePool.h"
#include "world/GatheringController.h"
#include "world/HuntingController.h"
#include "world/SpearPool.h"
#include "world/TreeController.h"
#include "world/WheatController.h"

namespace Ombrask::App {

namespace {

using Caveman = Ombrask::Controllers::CavemanCharacterController;
using Template::Configs::ConfigMain;
using Template::Configs::Mission;
using Template::Configs::MissionType;
using Template::Configs::ResType;
using Template::Data::DataGameState;

// The order the camp is built in.
constexpr std::array<const char*, 5> kBuildOrder{"Campfire", "House1", "Armory", "House2", "Warehouse"};
constexpr double kTapPause = 0.5;       // seconds between two taps
constexpr double kErrandSeconds = 90;   // the longest chop or hunt before thinking again
constexpr float kZoneFront = 3.2f;      // a building's zone reaches this far in front of it
constexpr long long kThinkEveryFrames = 3;
constexpr float kPickupReach = 12;  // a pickup this near is worth the detour from the hunt
constexpr float kPickupFar = 80;    // with the game all down, any pickup in sight
constexpr float kUnderfoot = 1.2f;  // a wheat patch this near is under the chief
constexpr double kGiveUpSeconds = 15;  // walking this long without coming nearer gives the target up
constexpr double kStraightSeconds = 10;  // then the zones are not walked round for this long

}  // namespace

Bot::Bot(BotReport& report, Policy policy) : _report(report), _policy(policy), _lookups(std::make_unique<SceneLookups>()) {
    // A rewarded video counts as watched when it pays out (it has played to its end).
    _rewardPaid = Engine::Vendor::AdNetwork::Rewarded().OnReceivedReward.Subscribe(
        [this](const auto&...) {
            ++_report.Ads["rewarded"].Watched;
            _report.Note(_now, "adWatched", "rewarded");
        });
}
Bot::~Bot() = default;

void Bot::AfterFrame(double seconds) {
    _finger.AfterFrame();
    ++_frame;
    if (!_scene.empty()) _report.SceneSeconds[_scene] += seconds - _now;
    _now = seconds;
    Observe(seconds);
    // A player's eye and hand work a few times a second, not at every frame; the
    // stick stays where it was in between.
    if (_frame % kThinkEveryFrames != 0 && !Engine::Vendor::AdNetwork::Screen().Showing) return;
    if (Engine::Vendor::AdNetwork::Screen().Showing) {
        _finger.Release();
        HandleAd(seconds);
        _doing = "watching an ad";
        return;
    }
    const Action action = _policy == Policy::Pointer ? DecideByPointer() : Decide(seconds);
    Act(action, seconds);
}

void Bot::Observe(double seconds) {
    Engine::Scene* scene = Engine::SceneManager::GetActiveScene();
    const std::string name = scene ? scene->Name() : std::string();
    _state = Velkor::Common::ToolBox::Has<DataGameState>() ? Velkor::Common::ToolBox::Get<DataGameState>() : nullptr;
    const bool isMission = name == "HuntingScene" || name == "GatheringScene" || name == "WarScene";

    RefreshLookups(*_lookups, _frame, name != _scene);
    if (name != _scene) {
        // Leaving a mission: it was won when the campaign moved on.
        if (_report.MissionRunning()) {
            const bool won = _state && _missionStartCounter >= 0 && _state->CurrentMission > _missionStartCounter;
            _report.MissionEnded(won ? "won" : _missionFailedSeen ? "lost" : "abandoned", seconds);
        }
        _scene = name;
        _dead.clear();
        _missionStartCounter = -1;
        _missionFailedSeen = false;
        _errand = Errand::None;
        _complete.Open = _revive.Open = false;
        _finger.Release();
        _givenUp.clear();
        _walkSince = -1;
    }
    if (isMission && _state && _missionStartCounter < 0) {
        _missionStartCounter = _state->CurrentMission;
        if (const ConfigMain* config = Config()) {
            const Mission mission = config->GetMission(_state->CurrentMission);
            _missionTaskStart = Stock(*_state, mission.MissionTask.Type);
            _report.MissionStarted(_state->CurrentMission, mission.MissionName, TypeName(mission.MissionType),
                                  mission.MissionTask.Value, seconds);
        }
    }
    if (isMission && _state && _missionStartCounter >= 0 && !_report.Missions.empty() && _report.Missions.back().Index == _missionStartCounter)
        if (const ConfigMain* config = Config())
            _report.Missions.back().Earned = Stock(*_state, config->GetMission(_missionStartCounter).MissionTask.Type) - _missionTaskStart;
    if (isMission && _state && _report.MissionRunning() && _state->CurrentMission > _missionStartCounter &&
        _report.Missions.back().Outcome != "won") {
        _report.MissionEnded("won", seconds);
    }

    if (_frame % 60 == 0) NotePools();
    if (_frame % 15 == 0)
        for (const Engine::Ref<Caveman>& ref : _lookups->Cavemen)
            if (Caveman* caveman = ref.Get(); caveman && caveman->IsDead() && _dead.insert(caveman).second) {
                ++_report.Deaths;
                _report.Note(seconds, "death");
            }

    if (_state) {
        _report.NeutralsTotal = static_cast<int>(_state->NeutralUnitsState.size());
        _report.NeutralsCollected = static_cast<int>(std::count(_state->NeutralUnitsState.begin(), _state->NeutralUnitsState.end(), true));
        _report.CampfireLit = _state->GetBuildingLevel("Campfire") > 0;
        for (const auto& building : _state->BuildingStates) {
            if (!building) continue;
            int& level = _report.BuildingLevels[building->BuildingId];
            if (building->BuildingLevel > level)
                _report.Note(seconds, "built", fmt::format("{} {}", building->BuildingId, building->BuildingLevel));
            level = building->BuildingLevel;
        }
        // What came into the stock and what left it, frame by frame.
        const std::array<std::pair<const char*, int>, 3> stock{
            {{"wood", _state->ResWood}, {"food", _state->ResFood}, {"skins", _state->ResSkins}}};
        for (std::size_t i = 0; i < stock.size(); ++i) {
            if (_stockSeen) {
                BotFlow& flow = _report.Flows[stock[i].first];
                const int change = stock[i].second - _lastStock[i];
                (change > 0 ? flow.Earned : flow.Spent) += std::abs(change);
            }
            _lastStock[i] = stock[i].second;
        }
        _stockSeen = true;
        if (seconds + 1e-9 >= _nextSample) {
            _report.Samples.push_back({seconds, _state->ResWood, _state->ResFood, _state->ResSkins,
                                       static_cast<int>(_state->Crowd.size())});
            _nextSample += 10;
        }
    }

    // Ads: count each one as it comes on screen and as it leaves.
    const Engine::Vendor::AdScreen& ad = Engine::Vendor::AdNetwork::Screen();
    if (ad.Showing && !_adShowing) {
        _adRewarded = ad.Kind == Engine::Vendor::AdKind::Rewarded;
        _adClosedByTap = false;
        ++_report.Ads[_adRewarded ? "rewarded" : "interstitial"].Shown;
        _report.Note(seconds, "adShown", _adRewarded ? "rewarded" : "interstitial");
    }
    // An interstitial sat through until its close button could be tapped.
    if (!ad.Showing && _adShowing && !_adRewarded && _adClosedByTap) {
        ++_report.Ads["interstitial"].Watched;
        _report.Note(seconds, "adWatched", "interstitial");
    }
    _adShowing = ad.Showing;
}

void Bot::HandleAd(double seconds) {
    const Engine::Vendor::AdScreen& ad = Engine::Vendor::AdNetwork::Screen();
    // The close button of an interstitial, tapped as soon as it shows; a rewarded
    // video is left to play to its end.
    if (ad.Kind != Engine::Vendor::AdKind::Interstitial || !ad.MayClose) return;
    Engine::Button* close = AdCloseButton();
    if (close && seconds - _lastTapAt >= kTapPause && !_finger.Tapping() && _finger.Tap(*close)) {
        _lastTapAt = seconds;
        _adClosedByTap = true;
    }
}

Bot::Action Bot::Decide(double seconds) {
    if (Action dialog = Dialog(seconds); dialog.What != Action::Kind::Idle || !dialog.Why.empty()) return dialog;
    if (_scene == "CampScene") return DecideCamp(seconds);
    return DecideMission(seconds);
}

// The dialogs that stop play: a notice about the save, revive, mission complete,
// mission failed.
Bot::Action Bot::Dialog(double seconds) {
    using _0_Project::Scripts::Controllers::UI::MissionCompleteDialog;
    using _0_Project::Scripts::Controllers::UI::ReviveDialog;
    Action action;

    auto* notice = _lookups->Notice.Get();
    if (notice && notice->IsOpen()) {
        _report.SaveNotices += _noticeOpen ? 0 : 1;
        _noticeOpen = true;
        action.Why = "save notice: close it";
        if ((action.Button = FindButton("Close", &notice->GetGameObject()))) action.What = Action::Kind::Tap;
        return action;
    }
    if (_noticeOpen && notice) ++_report.SaveNoticesClosed;
    _noticeOpen = false;

    if (ReviveDialog* revive = Shown(_lookups->Revive)) return Offered(_revive, revive->GetGameObject(), seconds);
    _revive.Open = false;
    if (MissionCompleteDialog* complete = Shown(_lookups->Complete)) return Offered(_complete, complete->GetGameObject(), seconds);
    _complete.Open = false;

    if (auto* ui = Shown(_lookups->Hud); ui && ui->MissionFailDialog && ui->MissionFailDialog->ActiveInHierarchy()) {
        _missionFailedSeen = true;
        action.Why = "mission failed";
        if ((action.Button = FindButton("OnRestartButton", ui->MissionFailDialog.Get()))) action.What = Action::Kind::Tap;
        return action;
    }
    return action;
}

Bot::Action Bot::Offered(Offer& offer, const Engine::GameObject& dialog, double seconds) {
    if (!offer.Open) {
        offer.Open = true;
        _watchThisOne = ++offer.Seen % 2 == 0;
        ++offer.Shown;
        _videoTappedAt = -1;
    }
    Action action{.Why = offer.Name + std::string(" dialog")};
    const bool videoStuck = _videoTappedAt >= 0 && seconds - _videoTappedAt > 5;
    if (_watchThisOne && _videoTappedAt < 0 && (action.Button = FindButton("OnRVBtn", &dialog))) {
        action.What = Action::Kind::Tap;
        action.Why = offer.Name + std::string(": watch the video");
        _videoTappedAt = seconds;
        ++offer.Watched;
        return action;
    }
    if (_watchThisOne && _videoTappedAt >= 0 && !videoStuck) {
        action.Why = offer.Name + std::string(": the video starts");
        return action;
    }
    for (std::string_view method : offer.WayOut)
        if ((action.Button = FindButton(method, &dialog))) {
            action.What = Action::Kind::Tap;
            action.Why = offer.Name + std::string(": ") + offer.WayOutWhy;
            break;
        }
    return action;
}

Bot::Action Bot::DecideCamp(double seconds) {
    Crowd* crowd = TheCrowd(*_lookups);
    const ConfigMain* config = Config();
    if (!crowd || !_state || !config) return {.Why = "waiting for the camp"};
    const Engine::Vector3 chief = crowd->Chief()->GetTransform().Position();

    // The neutral cavemen first: each joins when the tribe touches him.
    const Caveman* nearest = nullptr;
    float best = std::numeric_limits<float>::infinity();
    for (const Caveman* caveman : Active(_lookups->Cavemen))
        if (caveman->IsNeutral() && !caveman->IsDead() && Flat(caveman->GetTransform().Position(), chief) < best) {
            best = Flat(caveman->GetTransform().Position(), chief);
            nearest = caveman;
        }
    if (nearest) return {.What = Action::Kind::Walk, .Target = nearest->GetTransform().Position(), .StopDistance = 0.3f,
                         .Why = "collecting a neutral caveman"};

    Building* campfire = FindBuilding(*_lookups, "Campfire");
    if (!campfire) return {.Why = "no campfire"};

    // An errand runs until the stock holds its goal, or for a while at most.
    if (_errand != Errand::None && (Holds(*_state, _errandGoal) || seconds - _errandSince > kErrandSeconds))
        _errand = Errand::None;
    const auto startErrand = [&](Errand errand, const Amounts& goal) {
        _errand = errand;
        _errandGoal = goal;
        _errandSince = seconds;
    };
    // The stock with `wanted` of each resource at least.
    const auto stockWith = [&](const Amounts& wanted) {
        return Amounts{std::max(_state->ResWood, wanted.Wood), std::max(_state->ResFood, wanted.Food),
                       std::max(_state->ResSkins, wanted.Skins)};
    };

    if (campfire->CurrentLevel() == 0 && _errand == Errand::None) {
        if (_state->ResWood > 0) return GoToBuilding(*campfire, "lighting the campfire");
        const auto need = StillNeeded(*campfire, *_state);
        startErrand(Errand::Chop, stockWith({.Wood = need ? need->Wood : 5}));
    }

    if (_errand == Errand::None) {
        const Mission mission = config->GetMission(_state->CurrentMission);
        const int people = static_cast<int>(_state->Crowd.size());
        if (people >= mission.Requirements.ResPeople) {
            // Food for the next member stays in the stock: the next mission asks for more.
            Amounts kept{.Food = _state->GetPeoplePrice()};
            for (const char* id : kBuildOrder)
                if (Building* building = FindBuilding(*_lookups, id))
                    if (const auto need = StillNeeded(*building, *_state);
                        need && PaysInFull(*need, *_state, kept) && CanFeed(*need, *_state, false))
                        return GoToBuilding(*building, fmt::format("building {} level {}", id, building->CurrentLevel() + 1));
            Action go = GoToBuilding(*campfire, fmt::format("starting mission {}", _state->CurrentMission));
            if (go.What == Action::Kind::Idle)
                if (Engine::Button* start = FindButton("OnStartButton")) return {.What = Action::Kind::Tap, .Button = start, .Why = go.Why};
            return go;
        }

        // People are short. The way to one more member: a hut with room, the armory,
        // then the price in food. Only that step is loaded, and the food is kept for
        // the price: spent on other buildings it would leave the tribe short for good
        // once the camp's game is gone.
        Building* armory = FindBuilding(*_lookups, "Armory");
        const bool room = people < _state->GetMaxPeopleCount();
        const bool armoryStands = armory && armory->CurrentLevel() > 0;
        const int price = _state->GetPeoplePrice();
        if (armoryStands && room && _state->ResFood >= price) {
            Action go = GoToBuilding(*armory, "buying a tribesman");
            if (go.What == Action::Kind::Idle)
                if (Engine::Button* buy = FindButton("Buy"))
                    return {.What = Action::Kind::Tap, .Button = buy, .Counts = &_report.Purchases, .Why = go.Why};
            return go;
        }
        Building* step = nullptr;
        if (!room) {
            for (const char* id : {"House1", "House2"})
                if (Building* house = FindBuilding(*_lookups, id); house && house->CurrentLevel() == 0 && !step) step = house;
        } else if (!armoryStands) {
            step = armory;
        }
        Amounts wanted{.Food = price};
        if (step)
            if (const auto need = StillNeeded(*step, *_state)) {
                if (CanFeed(*need, *_state, false))
                    return GoToBuilding(*step, fmt::format("loading {} for level {}", step->BuildingId, step->CurrentLevel() + 1));
                wanted = *need;
            }
        const bool gameShort = wanted.Food > _state->ResFood || wanted.Skins > _state->ResSkins;
        const bool woodShort = wanted.Wood > _state->ResWood;
        // Food short with the game gone still sends the tribe out: to the field.
        if (gameShort && (AnyAnimal(*_lookups) || wanted.Food > _state->ResFood)) {
            startErrand(Errand::Hunt, stockWith(wanted));
        } else if (woodShort && AnyTree()) {
            startErrand(Errand::Chop, stockWith(wanted));
        } else {
            // The camp has nothing left of what is short: the stock goes where it helps
            // later (the food still kept), and the axes go on for the buildings.
            for (const char* id : kBuildOrder)
                if (Building* building = FindBuilding(*_lookups, id))
                    if (const auto need = StillNeeded(*building, *_state); need && CanFeed(*need, *_state, true))
                        return GoToBuilding(*building, fmt::format("loading {} for level {}", id, building->CurrentLevel() + 1));
            startErrand(Errand::Chop, stockWith({.Wood = _state->ResWood + 10}));
        }
    }

    if (_errand == Errand::Hunt) {
        Action hunt = Hunt(fmt::format("hunting in the camp for {} food and {} skins", _errandGoal.Food, _errandGoal.Skins));
        if (hunt.Why != "no animals") return hunt;
        // The game is gone; the field by the camp grows again.
        if (_state->ResFood < _errandGoal.Food)
            if (Action harvest = Harvest(fmt::format("harvesting the camp's field for {} food", _errandGoal.Food));
                harvest.Why != "no wheat")
                return harvest;
        startErrand(Errand::Chop, stockWith({.Wood = _state->ResWood + 10}));
    }
    Action chop = Chop(fmt::format("chopping for {} wood", _errandGoal.Wood));
    if (chop.Why == "no trees") chop.Why = "the camp is bare: no trees, no game";
    return chop;
}

Bot::Action Bot::DecideMission(double /*seconds*/) {
    using _0_Project::Scripts::Controllers::GatheringController;
    using _0_Project::Scripts::Controllers::HuntingController;
    const ConfigMain* config = Config();
    if (!_state || !config) return {.Why = "waiting for the mission"};
    const Mission mission = config->GetMission(_missionStartCounter >= 0 ? _missionStartCounter : _state->CurrentMission);

    if (auto* hunting = Shown(_lookups->Hunting)) {
        if (hunting->Finished()) return {.Why = "mission won"};
        if (mission.MissionTask.Type == ResType::Wood) return Chop("chopping for the mission");
        return Hunt("hunting for the mission");
    }
    if (Engine::FindObjectOfType<GatheringController>()) {
        const int gained = Stock(*_state, mission.MissionTask.Type) - _missionTaskStart;
        if (gained >= mission.MissionTask.Value) {
            if (Engine::Button* end = FindButton("EndMission")) return {.What = Action::Kind::Tap, .Button = end, .Why = "ending the harvest"};
            return {.Why = "looking for the end control"};
        }
        return Harvest(fmt::format("harvesting ({}/{})", gained, mission.MissionTask.Value));
    }
    // A mission scene without its mission: back to the camp.
    if (Engine::Button* back = FindButton("OnRestartButton")) return {.What = Action::Kind::Tap, .Button = back, .Why = "back to camp"};
    return {.Why = "nothing to do here"};
}

Bot::Action Bot::GoToBuilding(Building& building, const std::string& why) {
    const auto* zone = building.InteractionZone();
    if (zone && zone->InZone) {
        _outsideZoneSince = -1;
        return {.Why = why};
    }
    const Engine::Vector3 front = building.GetTransform().Position() + Engine::Vector3(0, 0, -kZoneFront);
    const double now = static_cast<double>(_frame) / 60.0;
    Crowd* crowd = TheCrowd(*_lookups);
    // Standing at the front without the building noticing (it lets go of the chief after
    // some upgrades): step out of the zone and come back in.
    if (now < _reenterUntil)
        return {.What = Action::Kind::Walk, .Target = front + Engine::Vector3(0, 0, -6), .StopDistance = 0.5f, .For = &building, .Why = why};
    if (crowd && Flat(crowd->Chief()->GetTransform().Position(), front) < 1.5f) {
        if (_outsideZoneSince < 0) _outsideZoneSince = now;
        if (now - _outsideZoneSince > 1.0) {
            _reenterUntil = now + 2.0;
            _outsideZoneSince = -1;
        }
    }
    return {.What = Action::Kind::Walk, .Target = front, .StopDistance = 0.4f, .For = &building, .Why = why};
}

Bot::Action Bot::Chop(const std::string& why) const {
    using _0_Project::Scripts::Controllers::TreeController;
    Crowd* crowd = TheCrowd(*_lookups);
    if (!crowd) return {.Why = "no tribe"};
    const Engine::Vector3 chief = crowd->Chief()->GetTransform().Position();
    const TreeController* nearest = nullptr;
    float best = std::numeric_limits<float>::infinity();
    for (const TreeController* tree : Engine::FindObjectsOfType<TreeController>())
        if (tree->WoodCapacity > 0 && !GivenUp(tree->GetTransform().Position()) && Flat(tree->GetTransform().Position(), chief) < best) {
            best = Flat(tree->GetTransform().Position(), chief);
            nearest = tree;
        }
    if (!nearest) return {.Why = "no trees"};
    // Within the tree's reach the tribe chops; stand there.
    return {.What = Action::Kind::Walk, .Target = nearest->GetTransform().Position(), .StopDistance = nearest->Radius * 0.6f,
            .Why = why};
}

Bot::Action Bot::Hunt(const std::string& why) const {
    Crowd* crowd = TheCrowd(*_lookups);
    const ConfigMain* config = Config();
    if (!crowd) return {.Why = "no tribe"};
    const Engine::Vector3 chief = crowd->Chief()->GetTransform().Position();
    // The skins of the game already down come first: they lie where the animal fell,
    // and only a caveman's touch puts them in the stock.
    const bool game = AnyAnimal(*_lookups);
    if (const Engine::GameObject* pickup = NearestPickup(*_lookups, chief, game ? kPickupReach : kPickupFar, _givenUp))
        return {.What = Action::Kind::Walk, .Target = pickup->GetTransform().Position(), .StopDistance = 0.2f,
                .Why = "picking up " + pickup->Tag()};
    const Ombrask::Controllers::AnimalController* nearest = nullptr;
    float best = std::numeric_limits<float>::infinity();
    for (const auto* animal : Active(_lookups->Animals))
        if (!animal->Dead() && Flat(animal->GetTransform().Position(), chief) < best) {
            best = Flat(animal->GetTransform().Position(), chief);
            nearest = animal;
        }
    if (!nearest) return {.Why = "no animals"};
    // Close enough for the spears, a little off the animal itself.
    const float reach = config ? config->SpearShotRadius : 6.0f;
    return {.What = Action::Kind::Walk, .Target = nearest->GetTransform().Position(), .StopDistance = std::max(1.5f, reach * 0.5f),
            .Why = why};
}

Bot::Action Bot::Harvest(const std::string& why) const {
    Crowd* crowd = TheCrowd(*_lookups);
    if (!crowd) return {.Why = "no tribe"};
    const Engine::Vector3 chief = crowd->Chief()->GetTransform().Position();
    const Ombrask::Controllers::WheatController* nearest = nullptr;
    float best = std::numeric_limits<float>::infinity();
    const Ombrask::Controllers::WheatController* underfoot = nullptr;
    bool anyWheat = false;
    for (const auto* wheat : Engine::FindObjectsOfType<Ombrask::Controllers::WheatController>()) {
        anyWheat = true;
        if (wheat->Gathered() || GivenUp(wheat->GetTransform().Position())) continue;
        const float distance = Flat(wheat->GetTransform().Position(), chief);
        // A patch that ripens under the chief's feet is only harvested by walking in
        // again: it counts only once he has stepped off.
        if (distance < kUnderfoot) {
            underfoot = wheat;
        } else if (distance < best) {
            best = distance;
            nearest = wheat;
        }
    }
    if (!anyWheat) return {.Why = "no wheat"};
    if (!nearest && underfoot) {
        const Engine::Vector3 off = underfoot->GetTransform().Position() + Engine::Vector3(kUnderfoot * 2, 0, 0);
        return {.What = Action::Kind::Walk, .Target = off, .StopDistance = 0.2f, .Why = why};
    }
    if (!nearest) return {.Why = "waiting for the wheat to ripen"};
    return {.What = Action::Kind::Walk, .Target = nearest->GetTransform().Position(), .StopDistance = 0.2f, .Why = why};
}

void Bot::Act(const Action& action, double seconds) {
    _doing = action.Why.empty() ? "idle" : action.Why;
    Crowd* crowd = TheCrowd(*_lookups);
    ::Joystick* joystick = crowd ? crowd->Joystick.Get() : nullptr;
    if (!joystick) joystick = _lookups->Stick.Get();

    if (action.What == Action::Kind::Tap) {
        _finger.Release();
        if (action.Button && seconds - _lastTapAt >= kTapPause && !_finger.Tapping() && _finger.Tap(*action.Button)) {
            _lastTapAt = seconds;
            if (action.Counts) ++*action.Counts;
            if (action.Counts == &_report.Purchases) _report.Note(seconds, "purchase");
        }
        return;
    }
    if (action.What == Action::Kind::Idle || !crowd || !joystick) {
        _finger.Release();
        return;
    }

    const Engine::Vector3 chief = crowd->Chief()->GetTransform().Position();
    const float distance = Flat(action.Target, chief);
    // A still target (a pickup, a tree, wheat) not come a metre nearer to in a while is
    // given up; standing at it (chopping a tree, say) is no walking and starts the count afresh.
    if (distance <= action.StopDistance) {
        _walkSince = -1;
    } else if (_walkSince < 0 || Flat(action.Target, _walkTarget) > 0.5f || distance < _walkBest - 1.0f) {
        _walkTarget = action.Target;
        _walkBest = distance;
        _walkSince = seconds;
    } else if (seconds - _walkSince > kGiveUpSeconds && !action.For) {
        _givenUp.push_back(action.Target);
        _walkSince = -1;
        // Held back by the way round a building's zone, most likely: straight through for a while.
        _straightUntil = seconds + kStraightSeconds;
    }
    if (distance <= action.StopDistance) {
        _finger.Release();
        _lastChief = chief;
        _lastChiefAt = seconds;
        return;
    }
    // Around the huts and the rocks by the way the ground allows, not in a beeline.
    Engine::Vector3 towards = action.Target;
    if (Engine::NavMesh::CalculatePath(chief, action.Target, _path))
        for (std::size_t i = 1; i < _path.size(); ++i)
            if (Flat(_path[i], chief) > 0.6f || i + 1 == _path.size()) {
                towards = _path[i];
                break;
            }
    // Round the zones of the buildings on the way, which would take the stock.
    const Engine::Vector2 flatChief(chief.x, chief.z);
    const Engine::Vector2 aim = AroundZones(flatChief, Engine::Vector2(towards.x, towards.z),
                                            seconds < _straightUntil || !action.KeepOutOfZones ? std::vector<ZoneBox>()
                                                                                               : ZonesToAvoid(action.For));
    Engine::Vector2 direction = aim - flatChief;
    // Stuck against a rock or a wall: step aside for a moment, alternating sides.
    if (seconds - _lastChiefAt > 1.5) {
        if (Flat(chief, _lastChief) < 0.4f && _finger.StickDown()) {
            _sidestepUntil = seconds + 0.9;
            _sidestepSign = -_sidestepSign;
        }
        _lastChief = chief;
        _lastChiefAt = seconds;
    }
    if (seconds < _sidestepUntil) {
        const float angle = _sidestepSign * 1.4f;
        direction = Engine::Vector2(direction.x * std::cos(angle) - direction.y * std::sin(angle),
                                    direction.x * std::sin(angle) + direction.y * std::cos(angle));
    }
    const float strength = std::clamp(distance / 2.0f, 0.35f, 1.0f);
    _finger.Steer(*joystick, direction, strength);
}

void Bot::NotePools() {
    const auto note = [this](const std::string& pool, std::size_t size) {
        int& peak = _report.PoolPeaks[pool];
        peak = std::max(peak, static_cast<int>(size));
    };
    for (const auto* spears : Engine::FindObjectsOfType<Ombrask::Pool::SpearPool>(true)) note("spears", spears->Spears().size());
    for (const auto* pool : Engine::FindObjectsOfType<Ombrask::Pool::CollectablePool>(true)) {
        using Kind = Ombrask::Pool::CollectablePool::ResType;
        note(pool->ResourceType == Kind::WOOD ? "wood" : pool->ResourceType == Kind::MEAT ? "meat" : "skins", pool->Pickups().size());
    }
}

bool Bot::GivenUp(Engine::Vector3 at) const {
    return std::any_of(_givenUp.begin(), _givenUp.end(), [&](Engine::Vector3 a) { return Flat(a, at) < kGivenUpRadius; });
}

std::vector<ZoneBox> Bot::ZonesToAvoid(const Building* except) const {
    std::vector<ZoneBox> zones;
    if (!_state) return zones;
    for (const Engine::Ref<Building>& ref : _lookups->Buildings) {
        const Building* building = ref.Get();
        if (!building || building == except) continue;
        if (const auto need = StillNeeded(*building, *_state); !need || !CanFeed(*need, *_state, false)) continue;
        if (auto zone = ZoneOf(*building)) zones.push_back(*zone);
    }
    return zones;
}

std::string Bot::ProgressLine(double seconds) const {
    std::string mission = "-";
    if (_state)
        if (const ConfigMain* config = Config())
            mission = fmt::format("{} ({})", _state->CurrentMission, config->GetMission(_state->CurrentMission).MissionName);
    return fmt::format("bot: {:.1f} min, {}, mission {}, tribe {}, wood {} food {} skins {}; {}", seconds / 60.0,
                       _scene.empty() ? "-" : _scene, mission, _state ? static_cast<int>(_state->Crowd.size()) : 0,
                       _state ? _state->ResWood : 0, _state ? _state->ResFood : 0, _state ? _state->ResSkins : 0, _doing);
}

}  // namespace Ombrask::App
