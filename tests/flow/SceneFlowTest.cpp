// A scene's first moments: the level chooser keeps the mission's variant and removes
// the others (or, for an index it does not have, keeps none and removes nothing),
// and the shipped loading overlay covers the scene for one to two seconds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "state/LevelChooser.h"
#include "state/LoadingScreenController.h"
#include "tests/flow/FlowFixture.h"

namespace {

using _0_Project::Scripts::Controllers::LevelChooser;
using _0_Project::Scripts::Controllers::UI::LoadingScreenController;

class SceneFlowTest : public FlowTests::FlowFixture {
protected:
    /// A woken chooser over three active variants "Level0".."Level2".
    LevelChooser& Chooser() {
        Runtime().CreateScene("HuntingScene");
        GameObject& levels = GameObject::Create("Levels");
        for (int i = 0; i < 3; ++i) GameObject::Create("Level" + std::to_string(i), levels.GetTransform());
        return levels.AddComponent<LevelChooser>();
    }
    static Strings Children(const LevelChooser& chooser) {
        Strings names;
        const Engine::Transform& self = chooser.GetTransform();
        for (int i = 0; i < self.ChildCount(); ++i) {
            const GameObject& child = self.GetChild(i).GetGameObject();
            names.push_back(child.Name() + (child.ActiveSelf() ? "+" : "-"));
        }
        return names;
    }
};

TEST_F(SceneFlowTest, TheLevelChooserKeepsOnlyTheChosenVariant) {
    struct Case {
        int index;
        Strings after;  // children after the frame, "+" active, "-" inactive
        bool error;
    };
    const std::vector<Case> cases{
        {0, {"Level0+"}, false},
        {2, {"Level2+"}, false},
        {3, {"Level0-", "Level1-", "Level2-"}, true},
        {-1, {"Level0-", "Level1-", "Level2-"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("SetLevel(" + std::to_string(c.index) + ")");
        LevelChooser& chooser = Chooser();
        log.Clear();
        chooser.SetLevel(c.index);
        EXPECT_EQ(chooser.Levels.size(), 3u) << "filled from the children";
        Frames(1);
        EXPECT_EQ(Children(chooser), c.after);
        EXPECT_EQ(log.Count("wrong level index"), c.error ? 1 : 0);
        if (c.error) {  // the index comes from a mission far away: the line says where to look
            EXPECT_TRUE(log.Contains("wrong level index " + std::to_string(c.index) + " for the LevelChooser on '" +
                                     chooser.GetGameObject().Name() + "' in scene '" +
                                     chooser.GetGameObject().GetScene()->Name() + "': its variants are 0 to 2"))
                << testing::PrintToString(log.Lines());
        }
    }
}

TEST_F(SceneFlowTest, ASecondChoiceSeesOnlyTheVariantLeft) {
    LevelChooser& chooser = Chooser();
    chooser.SetLevel(1);
    chooser.SetLevel(0);  // in the same frame: the two others are already on their way out
    Frames(1);
    EXPECT_EQ(Children(chooser), Strings{"Level1+"});
    chooser.SetLevel(0);
    Frames(1);
    EXPECT_EQ(Children(chooser), Strings{"Level1+"});
    EXPECT_FALSE(log.Contains("wrong level index"));
}

TEST_F(SceneFlowTest, TheLoadingOverlayHidesTheSceneForOneToTwoSeconds) {
    struct Case {
        std::uint64_t seed;
        bool startsActive;
    };
    const std::vector<Case> cases{{1, true}, {2, true}, {3, false}, {4, true}, {5, false}, {6, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE("seed " + std::to_string(c.seed));
        NewRun();
        Engine::Random::InitState(c.seed);
        scenes.Builders["Overlay"] = [&](Engine::Scene& scene) {
            GameObject& overlay = AddTemplate(scene, "ui/LoadingOverlay.json");
            At(overlay, "Overlay").SetActive(c.startsActive);
        };
        Load("Overlay");
        const GameObject& overlay = At(Find<LoadingScreenController>().GetGameObject(), "Overlay");
        Frames(1);
        ASSERT_TRUE(overlay.ActiveInHierarchy()) << "shown at the first update";
        const double shownAt = Engine::Time::GameTimeExact();
        while (overlay.ActiveInHierarchy() && Engine::Time::GameTimeExact() < shownAt + 3) Frames(1);
        const double visible = Engine::Time::GameTimeExact() - shownAt;
        EXPECT_GE(visible, 1.0);
        EXPECT_LE(visible, 2.0 + 1.0 / 60 + 1e-6);
        EXPECT_NEAR(visible, Find<LoadingScreenController>().ShownSeconds(), 1.0 / 60 + 1e-6);
    }
}

}  // namespace
