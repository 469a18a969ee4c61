// The camp's context dialogs: one at a time, over their building on screen, and
// filled as the player needs them: the rows of a building's next level, the
// dependency that blocks it, the next mission with its people and start button,
// and the armory's buy button with its price.
#include <gtest/gtest.h>

#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Interface.h"
#include "tests/camp/CampFixture.h"

namespace OmbraskTests {
namespace {

using Ombrask::Controllers::ArmoryController;
using Ombrask::Controllers::CampfireMissionController;

// Both helpers give a building whose first level costs nothing and raise it to level 1 in the
// state, by its id. The second level still needs 30, so there is always a next level while the
// dialogs are tested.
class ContextDialogsTest : public CampFixture {
protected:
    /// A built armory (level 1 of 2) with its function.
    Building& AddArmory() {
        Building& armory = AddBuilding("Armory", {Needs(0), Needs(30)}, {6, 0, 0});
        armory.GetGameObject().AddComponent<ArmoryController>();
        state->UpgradeBuildingLevel("Armory");
        return armory;
    }
    /// A lit campfire (level 1 of 2) with its function.
    Building& AddCampfire() {
        Building& campfire = AddBuilding("Campfire", {Needs(0), Needs(30)}, {-6, 0, 0});
        // The component is what gives the campfire its mission dialog; a building without a
        // function, such as the hut below, shows the plain building dialog.
        campfire.GetGameObject().AddComponent<CampfireMissionController>();
        state->UpgradeBuildingLevel("Campfire");
        return campfire;
    }
    static GameObject& Row(const Engine::Ref<GameObject>& row) { return *row.Get(); }
    // A row has a count and a done icon under "Quantity". While something is still needed the
    // count shows; once it is complete the icon takes its place.
    static std::string Count(const Engine::Ref<GameObject>& row) { return TextAt(*row, "Quantity/Count"); }
    static bool Done(const Engine::Ref<GameObject>& row) { return ActiveAt(*row, "Quantity/Icon Done"); }
    static bool CountShown(const Engine::Ref<GameObject>& row) { return ActiveAt(*row, "Quantity/Count"); }
};

// Follows one hut through a whole level. Five of the ten wood go in while the food row waits at
// "0/2", then two of the five food complete the level, and the next step takes wood for the level
// after it.
TEST_F(ContextDialogsTest, TheBuildingDialogShowsTheRowsOfWhatTheNextLevelStillNeeds) {
    state->ResWood = 10;  // and no food
    Building& hut = AddBuilding("Hut", {Needs(5, 2), Needs(50)});
    AddChief();
    Dialogs& dialogs = AddDialogs();
    Begin();
    auto& dialog = *dialogs.BuildingDialog;
    Enter(hut);
    ASSERT_EQ(Shown(dialogs), &dialog.GetGameObject());
    EXPECT_EQ(dialog.Name->Value, "Hut");
    EXPECT_EQ(dialog.Description->Value, "The Hut");
    EXPECT_EQ(dialog.BuildingLevel->Value, "Level 0");
    EXPECT_TRUE(Row(dialog.Cond1).ActiveSelf()) << "food";
    EXPECT_TRUE(Row(dialog.Cond2).ActiveSelf()) << "wood";
    EXPECT_FALSE(Row(dialog.Cond3).ActiveSelf()) << "no skins needed";
    EXPECT_EQ(Count(dialog.Cond2), "0/5");
    EXPECT_EQ(Count(dialog.Cond1), "0/2");

    Frames(1);
    EXPECT_EQ(Count(dialog.Cond2), "1/5") << "refreshed after each step";
    Steps(4);
    EXPECT_TRUE(Done(dialog.Cond2));
    EXPECT_FALSE(CountShown(dialog.Cond2));
    EXPECT_EQ(Count(dialog.Cond1), "0/2");
    EXPECT_FALSE(Done(dialog.Cond1));

    state->ResFood = 5;
    Steps(2);
    ASSERT_EQ(hut.CurrentLevel(), 1);
    // One more step after the rise: the dialog now shows the new level's needs, with the first of
    // its 50 wood already in.
    Steps(1);
    EXPECT_EQ(dialog.BuildingLevel->Value, "Level 1");
    EXPECT_FALSE(Row(dialog.Cond1).ActiveSelf()) << "the next level needs wood only";
    EXPECT_EQ(Count(dialog.Cond2), "1/50");

    Leave(hut);
    EXPECT_EQ(Shown(dialogs), nullptr);
}

TEST_F(ContextDialogsTest, TheConditionNamesTheBuildingIdAndLevelToRaiseFirst) {
    Dialogs& dialogs = AddDialogs();
    Begin();
    auto& condition = *dialogs.BuildingConditionDialog;
    // Called directly with no building in the scene, so only the text is tested. It uses the id
    // and level of the dependency, while the title is the name passed in.
    condition.LoadInfo("Big hut", After(Needs(4), "Hut", 2));
    EXPECT_EQ(condition.Title->Value, "Big hut");
    EXPECT_EQ(condition.Description->Value, "Build Hut lvl2 first");
}

TEST_F(ContextDialogsTest, TheShownDialogHangsAtItsBuildingsPointAndFollowsTheCamera) {
    state->ResWood = 10;
    Building& hut = AddBuilding("Hut", {Needs(50)}, {2, 0, 4});
    AddChief();
    Dialogs& dialogs = AddDialogs();
    Begin();
    Enter(hut);
    Frames(1);
    auto* camera = Engine::Camera::Main();
    ASSERT_NE(camera, nullptr);
    // Projects the building's point through the camera anew on each call, so the same check holds
    // before and after the camera moves. The dialog may be less than one pixel off on each axis.
    const auto near = [&] {
        const Vector3 projected = camera->WorldToScreenPoint(hut.DialogPoint().Position());
        const Engine::Vector2 at = dialogs.ActiveDialog()->ScreenPosition();
        return std::abs(at.x - projected.x) < 1 && std::abs(at.y - projected.y) < 1;
    };
    EXPECT_TRUE(near());
    camera->GetTransform().SetPosition({-5, 14, -12});
    // The dialog is placed again as a frame runs, so one is needed after the camera has moved.
    Frames(1);
    EXPECT_TRUE(near());
}

struct PeopleCase {
    const char* Name;
    int Members;
    bool Startable;
};

class MissionDialogTest : public ContextDialogsTest, public ::testing::WithParamInterface<PeopleCase> {};

// Runs once per crowd size against a mission for six people. The row, the button's colour, the
// result of the press and the scene that follows must all agree.
TEST_P(MissionDialogTest, TheStartButtonWorksOnlyWithEnoughPeople) {
    const PeopleCase& row = GetParam();
    config->MissionsList.resize(2);
    config->MissionsList[0].MissionName = "Deer hunt";
    config->MissionsList[0].MissionDescription = "Bring back 5 meat";
    config->MissionsList[0].Requirements.ResPeople = 6;
    config->MissionsList[0].MissionType = Template::Configs::MissionType::HUNTING;
    config->MissionsList[1].MissionName = "Wheat";
    // With two missions the valid indexes are 0 and 1, so 2 leads back to the first, and the
    // dialog must show "Deer hunt" and not "Wheat".
    state->CurrentMission = 2;  // past the end: the campaign starts over
    Building& campfire = AddCampfire();
    std::vector<int> crowd(static_cast<std::size_t>(row.Members), 1);
    // The crowd's first entry is the chief, who counts towards the people: four members give
    // "4/6".
    crowd[0] = 0;
    AddCrowd(crowd, {20, 0, 20});
    Dialogs& dialogs = AddDialogs();
    Begin();
    Enter(campfire);
    Frames(2);
    auto& dialog = *dialogs.MissionDialog;
    ASSERT_EQ(Shown(dialogs), &dialog.GetGameObject());
    EXPECT_EQ(dialog.MissionName->Value, "Deer hunt");
    EXPECT_EQ(dialog.MissionDescription->Value, "Bring back 5 meat");
    EXPECT_TRUE(Row(dialog.Cond1).ActiveSelf());
    EXPECT_EQ(Done(dialog.Cond1), row.Startable);
    // The count is checked only while people are lacking, because a fulfilled row shows the done
    // icon instead.
    if (!row.Startable) {
        EXPECT_EQ(Count(dialog.Cond1), std::to_string(row.Members) + "/6");
    }
    EXPECT_TRUE(dialog.ButtonBackground->Color == (row.Startable ? dialog.BtnActiveColor : dialog.BtnInactiveColor));

    auto* start = dialog.ButtonBackground->GetGameObject().GetComponent<Engine::Button>();
    ASSERT_NE(start, nullptr);
    // Press tells whether the button accepted it. When it is refused, the frame that follows must
    // leave the test's own scene active.
    EXPECT_EQ(start->Press(), row.Startable);
    Frames(1);
    EXPECT_EQ(Engine::SceneManager::GetActiveScene()->Name(), row.Startable ? "HuntingScene" : "World");
}

// One crowd below the limit, one exactly on it and one above, so a comparison that wants more than
// six would fail on the middle case.
INSTANTIATE_TEST_SUITE_P(Camp, MissionDialogTest,
                         ::testing::Values(PeopleCase{"FourOfSix", 4, false}, PeopleCase{"SixOfSix", 6, true},
                                           PeopleCase{"SevenOfSix", 7, true}),
                         [](const ::testing::TestParamInfo<PeopleCase>& row) { return std::string(row.param.Name); });

struct ArmoryCase {
    const char* Name;
    int Members;
    // Relative to the price, so the cases hold whatever the crowd's size makes it: -1 is one food
    // short, 0 exactly enough.
    int FoodOverPrice;  // the stock's food less the price of one more member
    // Buy is the active button, Greyed the inactive one and FullNote the text shown when the tribe
    // has no room. Greyed is set for both reasons to refuse, the note only for the lack of room.
    bool Buy, Greyed, FullNote;
};

class ArmoryDialogTest : public ContextDialogsTest, public ::testing::WithParamInterface<ArmoryCase> {};

TEST_P(ArmoryDialogTest, TheButtonsFollowTheTribesRoomAndFood) {
    const ArmoryCase& row = GetParam();
    config->PeopleStartPrice = 50;
    config->PeoplePriceStep = 50;
    Building& armory = AddArmory();
    std::vector<int> crowd(static_cast<std::size_t>(row.Members), 2);
    crowd[0] = 0;
    AddCrowd(crowd, {20, 0, 20});
    Dialogs& dialogs = AddDialogs();
    Begin();
    ASSERT_EQ(state->GetMaxPeopleCount(), config->PeopleStartMaxCount);
    // Set after the crowd exists, because the price depends on it, and before the chief enters.
    // Three members make it 50 + 2 * 50 = 150, so the two cases with room get 149 and 150 food.
    state->ResFood = state->GetPeoplePrice() + row.FoodOverPrice;
    Enter(armory);
    Frames(1);
    auto& dialog = *dialogs.ArmoryDialog;
    ASSERT_EQ(Shown(dialogs), &dialog.GetGameObject());
    EXPECT_EQ(dialog.ActiveBtn->ActiveSelf(), row.Buy);
    EXPECT_EQ(dialog.InactiveBtn->ActiveSelf(), row.Greyed);
    EXPECT_EQ(dialog.InactiveText->ActiveSelf(), row.FullNote);
    EXPECT_EQ(dialog.Subtitle->ActiveSelf(), !row.FullNote) << "the full note takes the line's place";
    const std::string price = std::to_string(state->GetPeoplePrice());
    EXPECT_EQ(dialog.ActivePrice->Value, price);
    EXPECT_EQ(dialog.InactivePrice->Value, price);

    // What shows fills the dialog: no part overlaps another, none leaves the dialog,
    // and the lowest ends a margin above the dialog's bottom edge (no empty room).
    const Engine::PixelRect box = dialog.GetGameObject().GetComponent<Engine::RectTransform>()->ScreenRect();
    // Only the active parts are measured. Hidden ones, such as the other button, may lie in the
    // same place as those that show.
    std::vector<Engine::PixelRect> shown;
    Engine::Transform& parts = dialog.GetTransform();
    for (int i = 0; i < parts.ChildCount(); ++i) {
        GameObject& part = parts.GetChild(i).GetGameObject();
        if (part.ActiveSelf()) shown.push_back(part.GetComponent<Engine::RectTransform>()->ScreenRect());
    }
    ASSERT_EQ(shown.size(), 3u) << "the title, the line or the note, and one button";
    // Starts at the dialog's top edge and moves down with each part, as y grows downwards on
    // screen.
    float lowest = box.Min.y;
    for (std::size_t a = 0; a < shown.size(); ++a) {
        EXPECT_GE(shown[a].Min.y, box.Min.y - 0.5f);
        EXPECT_LE(shown[a].Max().y, box.Max().y + 0.5f);
        lowest = std::max(lowest, shown[a].Max().y);
        // Each pair is compared once. The parts are stacked, so one must end above the start of
        // the other, with half a pixel allowed for rounding.
        for (std::size_t b = a + 1; b < shown.size(); ++b)
            EXPECT_TRUE(shown[a].Max().y <= shown[b].Min.y + 0.5f || shown[b].Max().y <= shown[a].Min.y + 0.5f)
                << "parts " << a << " and " << b << " overlap";
    }
    // The space left below the last part may be at most 12 percent of the height, 36 pixels for a
    // dialog 300 high.
    EXPECT_LE(box.Max().y - lowest, 0.12f * box.Size.y) << "the dialog's lower part is empty";
}

// The tribe's limit without a house is the start count (5).
INSTANTIATE_TEST_SUITE_P(Camp, ArmoryDialogTest,
                         ::testing::Values(ArmoryCase{"Full", 5, 500, false, true, true},
                                           ArmoryCase{"RoomButTooLittleFood", 3, -1, false, true, false},
                                           ArmoryCase{"RoomAndFood", 3, 0, true, false, false}),
                         [](const ::testing::TestParamInfo<ArmoryCase>& row) { return std::string(row.param.Name); });

// Goes through the pointer and not through Buy(), so the button, the purchase and the dialog's
// refresh are tested together. The first price of 50 leaves 70 of the 120 food, and the second
// member raises the price to 100.
TEST_F(ContextDialogsTest, ATapOnBuyPaysThePriceAddsAMemberAndRaisesThePrice) {
    config->PeopleStartPrice = 50;
    config->PeoplePriceStep = 50;
    state->ResFood = 120;
    state->ResWood = 100;  // the armory's next level loads meanwhile
    Building& armory = AddArmory();
    AddCrowd({0}, {20, 0, 20});
    Dialogs& dialogs = AddDialogs();
    Begin();
    Enter(armory);
    Frames(2);
    auto& dialog = *dialogs.ArmoryDialog;
    ASSERT_EQ(dialog.ActivePrice->Value, "50");

    // A finger's press lasts a few frames; the dialog stays up under it.
    const Engine::Vector2 at = dialog.ActiveBtn->GetComponent<Engine::RectTransform>()->ScreenRect().Center();
    Engine::Input::PointerDown(0, at);
    Frames(3);
    Engine::Input::PointerUp(0, at);
    Frames(1);
    EXPECT_EQ(state->ResFood, 70);
    EXPECT_EQ(state->Crowd.size(), 2u);
    EXPECT_EQ(TheCrowd().Members.size(), 2u);
    EXPECT_EQ(dialog.ActivePrice->Value, "100");
    EXPECT_EQ(Shown(dialogs), &dialog.GetGameObject()) << "the armory dialog stays up over the loading";

    Leave(armory);
    Frames(1);
    EXPECT_EQ(Shown(dialogs), nullptr);
}

// Calls Buy() directly, past the buttons, with 40 food against a price of 50. The purchase has to
// check for itself and leave both food and crowd as they were.
TEST_F(ContextDialogsTest, BuyRefusesWhenThePurchaseIsNoLongerAllowed) {
    config->PeopleStartPrice = 50;
    state->ResFood = 40;
    Building& armory = AddArmory();
    AddCrowd({0}, {20, 0, 20});
    Dialogs& dialogs = AddDialogs();
    Begin();
    Enter(armory);
    Frames(1);
    dialogs.ArmoryDialog->Buy();
    EXPECT_EQ(state->ResFood, 40);
    EXPECT_EQ(state->Crowd.size(), 1u);
}

}  // namespace
}  // namespace OmbraskTests
