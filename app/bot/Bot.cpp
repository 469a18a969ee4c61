// The bot's policy, on one page, and what it does with its finger.
//
// The policy, in order of precedence:
//   an ad on screen: let a rewarded video run; close an interstitial once it may be;
//   a dialog: mission complete and revive alternate between watching the video and
//     declining; the mission-failed dialog (and a mission scene without a mission)
//     goes back to the camp;
//   the camp: walk to the nearest neutral caveman; light the campfire; when the
//     tribe has the people the current mission needs, first finish any building
//     level the stock pays in full, then stand at the campfire and tap Start; when
//     people are short, buy at the armory if it stands, there is room and food,
//     else load the next building the stock can feed (campfire, first hut, armory,
//     second hut, warehouse), else chop (or hunt, for food and skins) until the
//     stock holds what the next building asks;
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
#include "engine/ui/Button.h"
#include "engine/vendor/AdNetwork.h"
#include "framework/ToolBox.h"
#include "state/ConfigMain.h"
#include "state/DataGameState.h"
#include "world/AnimalController.h"
#include "world/GatheringController.h"
#include "world/HuntingController.h"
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

}  // namespace

Bot::Bot(BotReport& report) : _report(report), _lookups(std::make_unique<SceneLookups>()) {
    // A rewarded video counts as watched when it pays out (it has played to its end).
    _rewardPaid = Engine::Vendor::AdNetwork::Rewarded().OnReceivedReward.Subscribe(
        [this](const auto&...) { ++_report.Ads["rewarded"].Watched; });
}
Bot::~Bot() = default;

void Bot::AfterFrame(double seconds) {
    _finger.AfterFrame();
    ++_frame;
    Observe(seconds);
    // A player's eye and hand work a few times a second, not at every frame; the
    // stick stays where it was in between.
    if (_frame % kThinkEveryFrames != 0 && !Engine::Vendor::AdNetwork::Screen().Showing) return;
    if (Engine::Vendor::AdNetwork::Screen().Showing) {
        _finger.Release();
        HandleAd();
        _doing = "watching an ad";
        return;
    }
    const Action action = Decide(seconds);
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
        _completeOpen = _reviveOpen = false;
        _finger.Release();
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

    if (_frame % 15 == 0)
        for (Caveman* caveman : Engine::FindObjectsOfType<Caveman>(true))
            if (caveman->IsDead() && _dead.insert(caveman).second) ++_report.Deaths;

    if (_state) {
        _report.NeutralsTotal = static_cast<int>(_state->NeutralUnitsState.size());
        _report.NeutralsCollected = static_cast<int>(std::count(_state->NeutralUnitsState.begin(), _state->NeutralUnitsState.end(), true));
        _report.CampfireLit = _state->GetBuildingLevel("Campfire") > 0;
        for (const auto& building : _state->BuildingStates)
            if (building) _report.BuildingLevels[building->BuildingId] = building->BuildingLevel;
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
        ++_report.Ads[_adRewarded ? "rewarded" : "interstitial"].Shown;
    }
    _adShowing = ad.Showing;
}

void Bot::HandleAd() {
    const Engine::Vendor::AdScreen& ad = Engine::Vendor::AdNetwork::Screen();
    // The close button of an interstitial, tapped as soon as it shows; a rewarded
    // video is left to play to its end.
    if (ad.Kind == Engine::Vendor::AdKind::Interstitial && ad.MayClose && Engine::Vendor::AdNetwork::Close())
        ++_report.Ads["interstitial"].Watched;
}

Bot::Action Bot::Decide(double seconds) {
    if (Action dialog = Dialog(seconds); dialog.What != Action::Kind::Idle || !dialog.Why.empty()) return dialog;
    if (_scene == "CampScene") return DecideCamp(seconds);
    return DecideMission(seconds);
}

// The dialogs that stop play: revive, mission complete, mission failed.
Bot::Action Bot::Dialog(double seconds) {
    using _0_Project::Scripts::Controllers::UI::MissionCompleteDialog;
    using _0_Project::Scripts::Controllers::UI::ReviveDialog;
    Action action;

    if (ReviveDialog* revive = Shown(_lookups->Revive)) {
        if (!_reviveOpen) {
            _reviveOpen = true;
            _watchThisOne = ++_reviveDialogs % 2 == 0;
            ++_report.ReviveOffers;
            _videoTappedAt = -1;
        }
        action.Why = "revive dialog";
        const bool videoStuck = _videoTappedAt >= 0 && seconds - _videoTappedAt > 5;
        if (_watchThisOne && _videoTappedAt < 0 && (action.Button = FindButton("OnRVBtn", &revive->GetGameObject()))) {
            action.What = Action::Kind::Tap;
            action.Why = "revive: watch the video";
            _videoTappedAt = seconds;
            ++_report.Revives;
        } else if (_watchThisOne && _videoTappedAt >= 0 && !videoStuck) {
            action.Why = "revive: the video starts";
        } else if ((action.Button = FindButton("OnLoseBtn", &revive->GetGameObject()))) {
            action.What = Action::Kind::Tap;
            action.Why = "revive: no, thanks";
        }
        return action;
    }
    _reviveOpen = false;

    if (MissionCompleteDialog* complete = Shown(_lookups->Complete)) {
        if (!_completeOpen) {
            _completeOpen = true;
            _watchThisOne = ++_completeDialogs % 2 == 0;
            ++_report.CompleteDialogs;
            _videoTappedAt = -1;
        }
        action.Why = "mission complete";
        const bool videoStuck = _videoTappedAt >= 0 && seconds - _videoTappedAt > 5;
        if (_watchThisOne && _videoTappedAt < 0 && (action.Button = FindButton("OnRVBtn", &complete->GetGameObject()))) {
            action.What = Action::Kind::Tap;
            action.Why = "mission complete: watch the video";
            _videoTappedAt = seconds;
            ++_report.BonusVideos;
        } else if (_watchThisOne && _videoTappedAt >= 0 && !videoStuck) {
            action.Why = "mission complete: the video starts";
        } else if ((action.Button = FindButton("OnClaimBtn", &complete->GetGameObject())) ||
                   (action.Button = FindButton("OnCollectBtn", &complete->GetGameObject()))) {
            action.What = Action::Kind::Tap;
            action.Why = "mission complete: collect";
        }
        return action;
    }
    _completeOpen = false;

    if (auto* ui = Shown(_lookups->Hud); ui && ui->MissionFailDialog && ui->MissionFailDialog->ActiveInHierarchy()) {
        _missionFailedSeen = true;
        action.Why = "mission failed";
        if ((action.Button = FindButton("OnRestartButton", ui->MissionFailDialog.Get()))) action.What = Action::Kind::Tap;
        return action;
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
    for (const Caveman* caveman : Engine::FindObjectsOfType<Caveman>())
        if (caveman->IsNeutral() && !caveman->IsDead() && Flat(caveman->GetTransform().Position(), chief) < best) {
            best = Flat(caveman->GetTransform().Position(), chief);
            nearest = caveman;
        }
    if (nearest) return {.What = Action::Kind::Walk, .Target = nearest->GetTransform().Position(), .StopDistance = 0.3f,
                         .Why = "collecting a neutral caveman"};

    Building* campfire = FindBuilding(*_lookups, "Campfire");
    if (!campfire) return {.Why = "no campfire"};

    // An errand runs until the stock holds its goal.
    if (_errand != Errand::None) {
        const int have = _errand == Errand::Chop ? _state->ResWood : std::min(_state->ResFood, 1000);
        if (have >= _errandGoal || seconds - _errandSince > kErrandSeconds) _errand = Errand::None;
    }
    const auto startErrand = [&](Errand errand, int goal) {
        _errand = errand;
        _errandGoal = std::max(goal, 1);
        _errandSince = seconds;
    };

    if (campfire->CurrentLevel() == 0 && _errand == Errand::None) {
        if (_state->ResWood > 0) return GoToBuilding(*campfire, "lighting the campfire");
        const auto need = StillNeeded(*campfire, *_state);
        startErrand(Errand::Chop, need ? need->Wood : 5);
    }

    if (_errand == Errand::None) {
        const Mission mission = config->GetMission(_state->CurrentMission);
        const int people = static_cast<int>(_state->Crowd.size());
        if (people >= mission.Requirements.ResPeople) {
            for (const char* id : kBuildOrder)
                if (Building* building = FindBuilding(*_lookups, id))
                    if (const auto need = StillNeeded(*building, *_state); need && PaysInFull(*need, *_state) && CanFeed(*need, *_state, false))
                        return GoToBuilding(*building, fmt::format("building {} level {}", id, building->CurrentLevel() + 1));
            Action go = GoToBuilding(*campfire, fmt::format("starting mission {}", _state->CurrentMission));
            if (go.What == Action::Kind::Idle)
                if (Engine::Button* start = FindButton("OnStartButton")) return {.What = Action::Kind::Tap, .Button = start, .Why = go.Why};
            return go;
        }

        // People are short: buy them, or build towards the armory and the houses.
        Building* armory = FindBuilding(*_lookups, "Armory");
        const bool room = people < _state->GetMaxPeopleCount();
        const bool armoryStands = armory && armory->CurrentLevel() > 0;
        const int price = _state->GetPeoplePrice();
        if (armoryStands && room && _state->ResFood >= price) {
            Action go = GoToBuilding(*armory, "buying a tribesman");
            if (go.What == Action::Kind::Idle)
                if (Engine::Button* buy = FindButton("Buy")) {
                    ++_report.Purchases;
                    return {.What = Action::Kind::Tap, .Button = buy, .Why = go.Why};
                }
            return go;
        }
        const bool keepFood = armoryStands && room;
        // What stands between the tribe and a new member: a hut with room, the armory,
        // then the price in food. Only that building is loaded.
        std::vector<const char*> order;
        if (!room) order = {"House1", "House2"};
        else if (!armoryStands) order = {"Armory"};
        order.insert(order.end(), kBuildOrder.begin(), kBuildOrder.end());
        Amounts wanted;
        bool anyWanted = false;
        for (const char* id : order)
            if (Building* building = FindBuilding(*_lookups, id))
                if (const auto need = StillNeeded(*building, *_state)) {
                    if (CanFeed(*need, *_state, keepFood))
                        return GoToBuilding(*building, fmt::format("loading {} for level {}", id, building->CurrentLevel() + 1));
                    wanted = *need;
                    anyWanted = true;
                    break;
                }
        if (keepFood || !anyWanted) wanted.Food = std::max(wanted.Food, price);
        const bool game = AnyAnimal();
        if (wanted.Wood == 0 && (wanted.Food > 0 || wanted.Skins > 0) && game) {
            startErrand(Errand::Hunt, _state->ResFood + std::max(1, wanted.Food - _state->ResFood));
        } else {
            // Nothing left to hunt in the camp: the stock goes into whatever it can feed.
            if (!game)
                for (const char* id : kBuildOrder)
                    if (Building* building = FindBuilding(*_lookups, id))
                        if (const auto need = StillNeeded(*building, *_state); need && CanFeed(*need, *_state, false))
                            return GoToBuilding(*building, fmt::format("loading {} for level {}", id, building->CurrentLevel() + 1));
            startErrand(Errand::Chop, std::min(wanted.Wood > 0 ? wanted.Wood : _state->ResWood + 10, _state->ResWood + 20));
        }
    }

    if (_errand == Errand::Hunt) {
        Action hunt = Hunt(fmt::format("hunting in the camp for {} food", _errandGoal));
        if (!hunt.Why.empty() && hunt.What != Action::Kind::Idle) return hunt;
        if (hunt.Why != "no animals") return hunt;
        _errand = Errand::Chop;
        _errandGoal = _state->ResWood + 10;
    }
    return Chop(fmt::format("chopping for {} wood", _errandGoal));
}

Bot::Action Bot::DecideMission(double /*seconds*/) {
    using _0_Project::Scripts::Controllers::GatheringController;
    using _0_Project::Scripts::Controllers::HuntingController;
    const ConfigMain* config = Config();
    if (!_state || !config) return {.Why = "waiting for the mission"};
    const Mission mission = config->GetMission(_missionStartCounter >= 0 ? _missionStartCounter : _state->CurrentMission);

    if (auto* hunting = Engine::FindObjectOfType<HuntingController>()) {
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
        Crowd* crowd = TheCrowd(*_lookups);
        if (!crowd) return {.Why = "no tribe"};
        const Engine::Vector3 chief = crowd->Chief()->GetTransform().Position();
        const Ombrask::Controllers::WheatController* nearest = nullptr;
        float best = std::numeric_limits<float>::infinity();
        for (const auto* wheat : Engine::FindObjectsOfType<Ombrask::Controllers::WheatController>())
            if (!wheat->Gathered() && Flat(wheat->GetTransform().Position(), chief) < best) {
                best = Flat(wheat->GetTransform().Position(), chief);
                nearest = wheat;
            }
        if (!nearest) return {.Why = "waiting for the wheat to ripen"};
        return {.What = Action::Kind::Walk, .Target = nearest->GetTransform().Position(), .StopDistance = 0.2f,
                .Why = fmt::format("harvesting ({}/{})", gained, mission.MissionTask.Value)};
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
    if (now < _reenterUntil) return {.What = Action::Kind::Walk, .Target = front + Engine::Vector3(0, 0, -6), .StopDistance = 0.5f, .Why = why};
    if (crowd && Flat(crowd->Chief()->GetTransform().Position(), front) < 1.5f) {
        if (_outsideZoneSince < 0) _outsideZoneSince = now;
        if (now - _outsideZoneSince > 1.0) {
            _reenterUntil = now + 2.0;
            _outsideZoneSince = -1;
        }
    }
    return {.What = Action::Kind::Walk, .Target = front, .StopDistance = 0.4f, .Why = why};
}

Bot::Action Bot::Chop(const std::string& why) const {
    using _0_Project::Scripts::Controllers::TreeController;
    Crowd* crowd = TheCrowd(*_lookups);
    if (!crowd) return {.Why = "no tribe"};
    const Engine::Vector3 chief = crowd->Chief()->GetTransform().Position();
    const TreeController* nearest = nullptr;
    float best = std::numeric_limits<float>::infinity();
    for (const TreeController* tree : Engine::FindObjectsOfType<TreeController>())
        if (tree->WoodCapacity > 0 && Flat(tree->GetTransform().Position(), chief) < best) {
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
    const Ombrask::Controllers::AnimalController* nearest = nullptr;
    float best = std::numeric_limits<float>::infinity();
    for (const auto* animal : Engine::FindObjectsOfType<Ombrask::Controllers::AnimalController>())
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

void Bot::Act(const Action& action, double seconds) {
    _doing = action.Why.empty() ? "idle" : action.Why;
    Crowd* crowd = TheCrowd(*_lookups);
    ::Joystick* joystick = crowd ? crowd->Joystick.Get() : nullptr;
    if (!joystick) joystick = _lookups->Stick.Get();

    if (action.What == Action::Kind::Tap) {
        _finger.Release();
        if (action.Button && seconds - _lastTapAt >= kTapPause && !_finger.Tapping() && _finger.Tap(*action.Button))
            _lastTapAt = seconds;
        return;
    }
    if (action.What == Action::Kind::Idle || !crowd || !joystick) {
        _finger.Release();
        return;
    }

    const Engine::Vector3 chief = crowd->Chief()->GetTransform().Position();
    const float distance = Flat(action.Target, chief);
    if (distance <= action.StopDistance) {
        _finger.Release();
        _lastChief = chief;
        _lastChiefAt = seconds;
        return;
    }
    Engine::Vector2 direction(action.Target.x - chief.x, action.Target.z - chief.z);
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
