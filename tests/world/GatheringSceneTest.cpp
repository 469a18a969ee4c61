// The gathering scene from a save, headless, for each gathering mission of the
// campaign: only the mission's level is left, every member carries a gatherer, the
// bar shows the goal; walking the chief along a row harvests each patch once per
// regrowth, the food and the bar following; the end button moves the campaign on,
// pays a skin and returns to the camp with all of it saved. The button keeps clear
// of the counters and the bar on portrait and landscape screens.
#include <algorithm>
#include <cmath>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "camp/ProgressBarController.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/input/Input.h"
#include "engine/ui/Interface.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "state/GameSettings.h"
#include "tests/world/TribeFixture.h"
#include "world/GatheringController.h"
#include "world/WarehouseWheatController.h"
#include "world/WheatController.h"

namespace OmbraskTests {
namespace {

using Engine::Vector3;
using Wheat = Ombrask::Controllers::WheatController;
using Bar = _0_Project::Scripts::Controllers::UI::ProgressBarController;

struct GatheringMission {
    const char* Name;
    int CurrentMission;  // its place in the campaign
    const char* Level;   // the level its IndexOnScene keeps
    int Goal;            // food
};
void PrintTo(const GatheringMission& mission, std::ostream* out) { *out << mission.Name; }
const GatheringMission kWheatFields{"WheatFields", 1, "Level (0)", 40};
const GatheringMission kGreatHarvest{"GreatHarvest", 4, "Level (1)", 48};

class GatheringSceneTest : public TribeFixture {
protected:
    /// The designer's starting state at `mission` with a crowd of six, saved, then the
    /// scene loaded from it and left to settle for a moment.
    void Start(const GatheringMission& mission) {
        auto state = SaveStart({0, 1, 2, 3, 4, 1});
        state->CurrentMission = mission.CurrentMission;
        state->ResFood = 3;  // the goal counts from what the tribe already has
        Velkor::Common::ToolSaver::Instance().Save("/saves", state);
        Load("GatheringScene");
        Seconds(0.2f);
    }

    static std::vector<Wheat*> Patches() { return Engine::FindObjectsOfType<Wheat>(true); }
    /// The patches of the front row (nearest the start) of the level's first field, west to east.
    static std::vector<Wheat*> FrontRow(const GatheringMission& mission) {
        Engine::Transform& field = Find(std::string("Levels/") + mission.Level + "/Field (0)").GetTransform();
        std::vector<Wheat*> patches;
        for (int i = 0; i < field.ChildCount(); ++i)
            if (auto* wheat = field.GetChild(i).GetGameObject().GetComponent<Wheat>()) patches.push_back(wheat);
        if (patches.empty()) throw std::runtime_error("no patches in the first field");
        const float front = (*std::min_element(patches.begin(), patches.end(), [](Wheat* a, Wheat* b) {
                                return a->GetTransform().Position().z < b->GetTransform().Position().z;
                            }))->GetTransform().Position().z;
        std::erase_if(patches, [&](Wheat* wheat) { return std::abs(wheat->GetTransform().Position().z - front) > 0.1f; });
        std::sort(patches.begin(), patches.end(),
                  [](Wheat* a, Wheat* b) { return a->GetTransform().Position().x < b->GetTransform().Position().x; });
        return patches;
    }

    /// Counts every patch's harvests (a ripe patch turning harvested) frame by frame.
    struct Harvests {
        std::map<const Wheat*, int> Count;
        std::map<const Wheat*, bool> Was;
        int Total = 0;
        void Look() {
            for (Wheat* wheat : Patches()) {
                if (wheat->Gathered() && !Was[wheat]) {
                    ++Count[wheat];
                    ++Total;
                }
                Was[wheat] = wheat->Gathered();
            }
        }
    };
    void Frame(Harvests& harvests) {
        runtime.Frame();
        harvests.Look();
    }
    /// The chief walks from `from` to `to` at his running speed, one frame at a time.
    void Walk(Vector3 from, Vector3 to, Harvests& harvests) {
        constexpr float kStep = 4.5f / 60.0f;
        const int steps = static_cast<int>(std::ceil(Engine::Math::Distance(from, to) / kStep));
        for (int step = 0; step <= steps; ++step) {
            PutChief(from + (to - from) * (static_cast<float>(step) / static_cast<float>(steps)));
            Frame(harvests);
        }
        for (int frame = 0; frame < 30; ++frame) Frame(harvests);  // the members catch up
    }
    /// From two units west of the row to two units east of it (or back).
    void WalkTheRow(const std::vector<Wheat*>& row, Harvests& harvests, bool eastwards = true) {
        const Vector3 west = row.front()->GetTransform().Position() - Vector3(2, 0, 0);
        const Vector3 east = row.back()->GetTransform().Position() + Vector3(2, 0, 0);
        eastwards ? Walk(west, east, harvests) : Walk(east, west, harvests);
    }

    static Bar& TheBar() {
        auto* bar = Engine::FindObjectOfType<Bar>();
        if (!bar) throw std::runtime_error("no progress bar");
        return *bar;
    }
    static std::string Under(const Engine::Component& component) {
        std::string path = component.GetGameObject().Name();
        for (const Engine::Transform* up = component.GetTransform().Parent(); up; up = up->Parent())
            path = up->GetGameObject().Name() + "/" + path;
        return path;
    }
};

class GatheringMissionTest : public GatheringSceneTest, public ::testing::WithParamInterface<GatheringMission> {};

TEST_P(GatheringMissionTest, OnlyTheMissionsLevelIsLeftAndEveryMemberGathers) {
    const GatheringMission& mission = GetParam();
    Start(mission);
    EXPECT_TRUE(log.Lines(Engine::LogLevel::Error).empty()) << testing::PrintToString(log.Lines(Engine::LogLevel::Error));

    Engine::Transform& levels = Find("Levels").GetTransform();
    ASSERT_EQ(levels.ChildCount(), 1);
    EXPECT_EQ(levels.GetChild(0).GetGameObject().Name(), mission.Level);
    EXPECT_TRUE(levels.GetChild(0).GetGameObject().ActiveInHierarchy());
    const std::vector<Wheat*> patches = Patches();
    EXPECT_GE(static_cast<int>(patches.size()), mission.Goal) << "enough wheat for the goal in one sweep";
    for (Wheat* wheat : patches) {
        EXPECT_EQ(Under(*wheat).rfind(std::string("Levels/") + mission.Level + "/", 0), 0u) << Under(*wheat);
        EXPECT_FALSE(wheat->Gathered());
    }
    const auto stores = Engine::FindObjectsOfType<Ombrask::Controllers::WarehouseWheatController>();
    ASSERT_EQ(stores.size(), 1u);
    EXPECT_EQ(Under(*stores.front()), std::string("Levels/") + mission.Level + "/Wheat Store");

    ASSERT_EQ(Crowd().Members.size(), 6u);
    for (std::size_t i = 0; i < Crowd().Members.size(); ++i) {
        const Engine::Transform* gatherer = Member(static_cast<int>(i)).GetTransform().Find("Gatherer");
        ASSERT_TRUE(gatherer) << "member " << i;
        EXPECT_TRUE(gatherer->GetGameObject().CompareTag("gather"));
        EXPECT_TRUE(gatherer->GetGameObject().ActiveInHierarchy());
    }

    Bar& bar = TheBar();
    EXPECT_EQ(bar.Text->Value, "0/" + std::to_string(mission.Goal));
    EXPECT_FLOAT_EQ(bar.ProgressImage->FillAmount(), 0.0f);
    ASSERT_TRUE(bar.Icon->Sprite);
    EXPECT_EQ(bar.Icon->Sprite->Name(), Velkor::Common::ToolBox::Get<Template::Configs::GameSettings>()->iconFood)
        << "the goal's icon";
}

TEST_P(GatheringMissionTest, WalkingARowHarvestsEachPatchOncePerRegrowth) {
    const GatheringMission& mission = GetParam();
    Start(mission);
    const int food = State().ResFood;
    const std::vector<Wheat*> row = FrontRow(mission);
    ASSERT_GE(row.size(), 3u);
    Harvests harvests;

    WalkTheRow(row, harvests);
    for (Wheat* wheat : row) EXPECT_EQ(harvests.Count[wheat], 1) << Under(*wheat);
    EXPECT_EQ(State().ResFood, food + harvests.Total) << "one food per patch harvested";
    const int shown = std::min(harvests.Total, mission.Goal);
    EXPECT_EQ(TheBar().Text->Value, std::to_string(shown) + "/" + std::to_string(mission.Goal));
    EXPECT_FLOAT_EQ(TheBar().ProgressImage->FillAmount(), static_cast<float>(shown) / static_cast<float>(mission.Goal));

    WalkTheRow(row, harvests, false);  // back through the stubble
    for (const auto& [wheat, count] : harvests.Count) EXPECT_EQ(count, 1) << Under(*wheat);
    EXPECT_EQ(State().ResFood, food + harvests.Total);

    const float growth = Velkor::Common::ToolBox::Get<Template::Configs::ConfigMain>()->WheatGrowthTimeS;
    for (int frame = 0; frame < static_cast<int>(growth * 60.0f); ++frame) Frame(harvests);
    for (Wheat* wheat : row) EXPECT_FALSE(wheat->Gathered()) << Under(*wheat) << " is ripe again";

    const int before = harvests.Total;
    WalkTheRow(row, harvests);
    for (Wheat* wheat : row) EXPECT_EQ(harvests.Count[wheat], 2) << Under(*wheat);
    EXPECT_GE(harvests.Total - before, static_cast<int>(row.size()));
    EXPECT_EQ(State().ResFood, food + harvests.Total);
}

INSTANTIATE_TEST_SUITE_P(GatheringScene, GatheringMissionTest, ::testing::Values(kWheatFields, kGreatHarvest),
                         [](const ::testing::TestParamInfo<GatheringMission>& test) { return std::string(test.param.Name); });

TEST_F(GatheringSceneTest, TheEndButtonMovesTheCampaignOnPaysASkinAndGoesBackToCamp) {
    Start(kWheatFields);
    Seconds(2.5f);  // the loading overlay has lifted
    Harvests harvests;
    WalkTheRow(FrontRow(kWheatFields), harvests);
    ASSERT_GT(harvests.Total, 0);
    const int food = State().ResFood;
    const int skins = State().ResSkins;

    ASSERT_TRUE(Engine::Interface::PressButton("Controls/BackToCamp"));
    EXPECT_EQ(State().CurrentMission, kWheatFields.CurrentMission + 1);
    EXPECT_EQ(State().ResSkins, skins + 1);
    Engine::Interface::PressButton("Controls/BackToCamp");  // a second tap before the camp has loaded
    EXPECT_EQ(State().CurrentMission, kWheatFields.CurrentMission + 1);
    EXPECT_EQ(State().ResSkins, skins + 1);
    EXPECT_EQ(Engine::SceneManager::GetActiveScene()->Name(), "GatheringScene") << "the camp loads at the end of the frame";

    runtime.Frame();
    EXPECT_EQ(Engine::SceneManager::GetActiveScene()->Name(), "CampScene");
    auto saved = Velkor::Common::ToolSaver::Instance().Load<DataGameState>("/saves");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->CurrentMission, kWheatFields.CurrentMission + 1);
    EXPECT_EQ(saved->ResSkins, skins + 1);
    EXPECT_EQ(saved->ResFood, food);
    EXPECT_EQ(State().CurrentMission, kWheatFields.CurrentMission + 1) << "the camp reads the saved state";
}

TEST_F(GatheringSceneTest, TheEndButtonSitsAtTheBottomClearOfTheCountersAndTheBar) {
    Start(kWheatFields);
    struct Screen {
        const char* Name;
        Engine::Vector2 Size;
    };
    const Screen screens[] = {{"portrait", {1080, 1920}}, {"small portrait", {720, 1280}}, {"landscape", {1920, 1080}}};
    std::vector<Engine::GameObject*> top;  // every shown rectangle of the counters and the bar
    for (const char* root : {"Hud", "ProgressBar"}) {
        std::vector<Engine::RectTransform*> rects;
        Find(root).GetComponentsInChildren<Engine::RectTransform>(rects);
        for (Engine::RectTransform* rect : rects) top.push_back(&rect->GetGameObject());
    }
    ASSERT_GT(top.size(), 4u);
    const Engine::GameObject& button = Find("Controls/BackToCamp");
    for (const Screen& screen : screens) {
        SCOPED_TRACE(screen.Name);
        const Engine::PixelRect rect = Engine::PlacementOf(button, screen.Size).Screen();
        EXPECT_GE(rect.Min.x, 0.0f);
        EXPECT_LE(rect.Max().x, screen.Size.x);
        EXPECT_LE(rect.Max().y, screen.Size.y);
        EXPECT_GT(rect.Min.y, screen.Size.y * 0.75f) << "in the bottom quarter";
        EXPECT_GT(rect.Size.x, screen.Size.x * 0.2f) << "big enough for a thumb";
        for (const Engine::GameObject* other : top) {
            const Engine::PixelRect o = Engine::PlacementOf(*other, screen.Size).Screen();
            const bool overlap = rect.Min.x < o.Max().x && o.Min.x < rect.Max().x && rect.Min.y < o.Max().y && o.Min.y < rect.Max().y;
            EXPECT_FALSE(overlap) << other->Name();
        }
    }
}

}  // namespace
}  // namespace OmbraskTests
