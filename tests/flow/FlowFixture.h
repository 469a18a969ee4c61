// Headless runs of the flow between a mission and the camp: scenes made in code by
// name (a bootstrap with the test's copies of GameSettings and ConfigMain, the game
// controller, the ads adaptor from its shipped template, and the shipped dialog
// templates), a fresh data directory for the save, the local ad network set to load
// at once and play short videos, and helpers that read the save and the ad reports.
// A test may start a new run (a new Runtime) for each case of a table, so that every
// case meets an ads adaptor of its own.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "camp/MissionFlowTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/Instantiate.h"
#include "engine/data/TypeRegistry.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/ui/Button.h"
#include "engine/standins/AdNetwork.h"
#include "app/GameTypes.h"
#include "framework/SceneStarter.h"
#include "framework/ToolBox.h"
#include "framework/ToolSaver.h"
#include "services/AdsAdaptor.h"
#include "services/Analytics.h"
#include "state/ConfigMain.h"
#include "state/DataGameState.h"
#include "state/GameController.h"
#include "state/GameSettings.h"
#include "state/GameStateFormat.h"
#include "state/SessionData.h"
#include "tests/engine/platform/FakeNetwork.h"
#include "tests/engine/standins/VendorTestSupport.h"
#include "tests/support/TempDataDir.h"

namespace FlowTests {

/// Scenes built in code, found by name; remembers the name of every scene it built.
class CodeScenes final : public Engine::SceneSource {
public:
    std::map<std::string, std::function<void(Engine::Scene&)>> Builders;
    std::vector<std::string> Loaded;

    bool Resolve(std::string_view nameOrPath, Entry& entry) const override {
        auto found = Builders.find(std::string(nameOrPath));
        if (found == Builders.end()) return false;
        entry = {found->first, "flow/" + found->first};
        return true;
    }
    bool Populate(Engine::Scene& scene) override {
        Loaded.push_back(scene.Name());
        Builders.at(scene.Name())(scene);
        return true;
    }
};

class FlowFixture : public ::testing::Test {
protected:
    using GameObject = Engine::GameObject;
    using DataGameState = Template::Data::DataGameState;
    using AdsAdaptor = _0_Project::Scripts::Controllers::AdsAdaptor;
    using AdNetwork = Engine::Vendor::AdNetwork;
    using Strings = std::vector<std::string>;

    static constexpr const char* kRewardedUnit = "local-rewarded-1";  // vendor/AdsAdaptor.json
    static constexpr const char* kInterstitialUnit = "local-interstitial-1";

    FlowFixture() {
        Engine::Debug::SetEchoToStderr(false);
        Velkor::Common::RegisterGameTypes();
        _0_Project::Scripts::Controllers::RegisterMissionFlowTypes(Engine::TypeRegistry::Instance());
        Engine::AssetDatabase::Instance().SetRoot(OMBRASK_DEFAULT_ASSETS_DIR);
        Engine::AssetDatabase::Instance().Clear();  // the templates are read with the flow types known
        Velkor::Common::ToolSaver::Instance().IsUseCash = false;
        Velkor::Common::ToolSaver::Instance().cash.clear();
        Engine::PlayerPrefs::Reload();
        Template::Controllers::Analytics::LogEvents = false;

        settings = Copy<Template::Configs::GameSettings>("configs/GameSettings.json");
        settings->iconWood = "sprite:wood";
        settings->iconFood = "sprite:meat";
        settings->iconSkins = "sprite:skin";
        config = Copy<Template::Configs::ConfigMain>("configs/ConfigMain.json");

        scenes.Builders["HuntingScene"] = [this](Engine::Scene& scene) {
            AddGame(scene);
            AddAds(scene);
            AddTemplate(scene, "ui/MissionComplete.json");
        };
        scenes.Builders["CampScene"] = [this](Engine::Scene& scene) {
            AddGame(scene);
            AddAds(scene);
            if (CampHasRevive) AddTemplate(scene, "ui/ReviveDialog.json");
        };
        _previousAds = AdNetwork::Settings();
        NewRun();
    }
    ~FlowFixture() override {
        AdNetwork::SetSettings(_previousAds);
        _runtime.reset();
        Velkor::Common::ToolBox::Clear();
        Template::Controllers::Analytics::LogEvents = true;
        Engine::Debug::SetEchoToStderr(true);
    }

    /// The ad network of every run: ready at once, rewarded videos of one second that
    /// close themselves at their end.
    static Engine::Vendor::AdNetworkSettings QuickAds() {
        Engine::Vendor::AdNetworkSettings quick;
        quick.InitSeconds = 0;
        quick.LoadLatencySeconds = 0.1f;
        quick.FillRate = 1;
        quick.InterstitialSeconds = 1;
        quick.SkipDelaySeconds = 0.5f;
        quick.RewardedSeconds = 1;
        return quick;
    }

    /// Ends the running game (its last scene saves) and starts a new one with `Ads`.
    void NewRun() {
        _runtime.reset();
        Velkor::Common::ToolBox::Clear();
        scenes.Loaded.clear();
        _runtime = std::make_unique<Engine::Runtime>();
        _runtime->SetSceneSource(&scenes);
        Engine::Random::InitState(20250921);
        AdNetwork::SetSettings(Ads);
    }
    Engine::Runtime& Runtime() { return *_runtime; }

    template <class T>
    static std::shared_ptr<T> Copy(const std::string& path) {
        auto loaded = Engine::AssetDatabase::Instance().LoadAsset(path);
        if (!loaded) throw std::runtime_error("no asset " + path);
        return std::static_pointer_cast<T>(Engine::TypeRegistry::Instance().CloneAsset(*loaded));
    }

    /// The bootstrap (with copies of `settings` and `config`) and the game controller.
    void AddGame(Engine::Scene& scene) {
        GameObject::Create("Bootstrap", &scene).AddComponent<Velkor::Common::SceneStarter>().Tools = {settings, config};
        GameObject& game = GameObject::Create("Game", &scene);
        game.AddComponent<Template::Controllers::GameController>();
        game.AddComponent<Template::Data::SessionData>();
    }
    /// The shipped ads adaptor, in the first scene of a run that wants one (it then
    /// survives the scene loads of the run).
    void AddAds(Engine::Scene& scene) {
        if (WithAds && !AdsAdaptor::Instance() && !Engine::FindObjectOfType<AdsAdaptor>(true))
            AddTemplate(scene, "vendor/AdsAdaptor.json");
    }
    static GameObject& AddTemplate(Engine::Scene& scene, const std::string& path) {
        GameObject* original = Engine::AssetDatabase::Instance().LoadTemplate(path);
        if (!original) throw std::runtime_error("no template " + path);
        return Engine::CloneTree(*original, scene, nullptr);
    }

    /// Writes the save a scene starts from: the designer's initial state changed by `edit`.
    void SaveState(const std::function<void(DataGameState&)>& edit) {
        auto state = std::make_shared<DataGameState>(*config->InitGameState);
        edit(*state);
        Velkor::Common::ToolSaver::Instance().Save(settings->PathSaves, state);
    }
    std::shared_ptr<DataGameState> ReadSave() const {
        auto saved = Velkor::Common::ToolSaver::Instance().Load<DataGameState>(settings->PathSaves);
        if (!saved) throw std::runtime_error("no readable save");
        return saved;
    }
    /// The state object of the running scene.
    static std::shared_ptr<DataGameState> SceneState() {
        auto* controller = Engine::FindObjectOfType<Template::Controllers::GameController>();
        if (!controller || !controller->GameState) throw std::runtime_error("no game controller");
        return controller->GameState;
    }

    /// Loads `scene` now, after one frame of the running one: the components of a scene
    /// loaded at the end of the last frame start in that frame, so that none of them
    /// still waits for its Start when its scene goes.
    void Load(const std::string& scene) {
        Runtime().Frame();
        if (!Runtime().LoadScene(scene)) throw std::runtime_error("scene " + scene + " did not load");
    }
    void Frames(int count) { Runtime().RunFrames(count); }
    void Seconds(double seconds) { VendorTests::RunSeconds(Runtime(), seconds); }
    /// Runs until the ad network has a rewarded video and an interstitial ready.
    void WaitForAds() {
        for (int i = 0; i < 120 && !(AdNetwork::IsRewardedAdReady(kRewardedUnit) &&
                                     AdNetwork::IsInterstitialReady(kInterstitialUnit));
             ++i)
            Runtime().Frame();
        if (!AdNetwork::IsRewardedAdReady(kRewardedUnit)) throw std::runtime_error("no rewarded video loaded");
    }
    /// Runs while an ad is on screen (at most `limitSeconds`).
    void WhileAdShows(double limitSeconds = 5) {
        for (int i = 0; i < VendorTests::FramesIn(limitSeconds) && AdNetwork::Screen().Showing; ++i) Runtime().Frame();
    }

    template <class T>
    static T& Find() {
        T* found = Engine::FindObjectOfType<T>(true);
        if (!found) throw std::runtime_error("nothing of the wanted type in the scene");
        return *found;
    }
    static GameObject& At(const GameObject& root, const std::string& path) {
        Engine::Transform* found = root.GetTransform().Find(path);
        if (!found) throw std::runtime_error("no object " + path + " under " + root.Name());
        return found->GetGameObject();
    }
    static Engine::Button& ButtonAt(const GameObject& root, const std::string& path) {
        auto* button = At(root, path).GetComponent<Engine::Button>();
        if (!button) throw std::runtime_error("no button at " + path);
        return *button;
    }

    /// The ad reports sent since the last call, as "<ad_type> <placement> <result>".
    Strings NewAdReports() {
        const auto lines = VendorTests::ReadJsonLines(dir.Root / "analytics.jsonl");
        Strings reports;
        for (std::size_t i = _reportsSeen; i < lines.size(); ++i) {
            const auto& parameters = lines[i]["parameters"];
            if (!parameters.contains("placement")) continue;
            reports.push_back(parameters["ad_type"].get<std::string>() + " " +
                              parameters["placement"].get<std::string>() + " " + parameters["result"].get<std::string>());
        }
        _reportsSeen = lines.size();
        return reports;
    }
    /// Whether any report since the last call names `placement`.
    bool Reported(const std::string& placement) {
        for (const std::string& report : NewAdReports())
            if (report.find(" " + placement + " ") != std::string::npos) return true;
        return false;
    }

    OmbraskTests::TempDataDir dir;  // outlives every run: a run's last scene saves as it ends
    Engine::LogCapture log;
    FakeNetwork::FakeReachability reachability;
    FakeNetwork::ScopedNetwork network{nullptr, &reachability};
    CodeScenes scenes;
    std::shared_ptr<Template::Configs::GameSettings> settings;
    std::shared_ptr<Template::Configs::ConfigMain> config;
    Engine::Vendor::AdNetworkSettings Ads = QuickAds();
    bool WithAds = true;        // scenes of a run create the shipped ads adaptor
    bool CampHasRevive = true;  // the camp includes the revive dialog (and its ad starter)

private:
    std::unique_ptr<Engine::Runtime> _runtime;
    Engine::Vendor::AdNetworkSettings _previousAds;
    std::size_t _reportsSeen = 0;
};

}  // namespace FlowTests
