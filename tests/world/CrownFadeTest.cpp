// Tree crowns that hide the chief from the camera fade out and come back: the rule
// of what stands between, and the camp's trees as the chief walks under them.
#include <gtest/gtest.h>

#include "engine/render/MeshRenderer.h"
#include "tests/world/TribeFixture.h"
#include "world/CrownFade.h"
#include "world/TreeController.h"

namespace OmbraskTests {
namespace {

using Engine::Vector3;
using Ombrask::Controllers::CrownFade;
using Tree = _0_Project::Scripts::Controllers::TreeController;

// Checks the fading of crowns twice: the static Between rule on bare spheres, then the loaded
// camp. There a test finds a tree, puts the chief at an offset from it, lets two seconds pass and
// reads Fade from the renderers under Crown, where 1 is whole. The save is written before the
// scene loads.
TEST(CrownFadeRule, ASphereHidesTheTargetOnlyWhenItStandsOnTheLineBetweenTheEyeAndIt) {
    const Vector3 eye(0, 17, -14);
    const Vector3 target(0, 1, 0);
    // With t running from 0 at the eye to 1 at the target, t = 0.85 is the point (0, 3.4, -2.1).
    // The second and third spheres sit 0.9 and 2.5 beside it, so a radius of 1 reaches the line
    // from the second only. The fourth lies past t = 1 and the last before t = 0; the fifth holds
    // the target itself, which does not count as hiding it.
    const struct {
        const char* Name;
        Vector3 Centre;
        float Radius;
        bool Hides;
    } cases[] = {
        {"on the line, half way", {0, 9, -7}, 1, true},
        {"just off the line", {0.9f, 3.4f, -2.1f}, 1, true},
        {"beside the line", {2.5f, 3.4f, -2.1f}, 1, false},
        {"behind the target", {0, -1, 2}, 1, false},
        {"round the target itself", {0, 1.5f, 0.2f}, 1, false},
        {"behind the eye", {0, 19, -16}, 1, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CrownFade::Between(eye, target, c.Centre, c.Radius), c.Hides) << c.Name;
}

class CrownFadeTest : public TribeFixture {
protected:
    static std::vector<Engine::MeshRenderer*> CrownOf(const Tree& tree) {
        std::vector<Engine::MeshRenderer*> renderers;
        tree.GetTransform().Find("Crown")->GetGameObject().GetComponentsInChildren(renderers, true);
        return renderers;
    }
    static Tree& TreeNearest(Vector3 point) {
        Tree* nearest = nullptr;
        for (Tree* tree : Engine::FindObjectsOfType<Tree>())
            if (!nearest || Engine::Math::Distance(tree->GetTransform().Position(), point) <
                                Engine::Math::Distance(nearest->GetTransform().Position(), point))
                nearest = tree;
        // The result is a reference, so a scene without trees has to end in an exception here.
        if (!nearest) throw std::runtime_error("no tree");
        return *nearest;
    }
};

TEST_F(CrownFadeTest, TheCrownBetweenTheCameraAndTheChiefFadesAndComesBackWhenHeWalksOn) {
    SaveGathered([](DataGameState&) {});
    Load("CampScene");
    const auto* fade = Engine::FindObjectOfType<CrownFade>();
    ASSERT_TRUE(fade) << "the camp fades its crowns";
    Tree& hiding = TreeNearest({9, 0, -7});
    const Vector3 tree = hiding.GetTransform().Position();
    // North of the tree, seen by a camera high in the south: under its crown.
    PutChief(tree + Vector3(0, 0, 1.7f));
    Seconds(2.0f);
    for (Engine::MeshRenderer* crown : CrownOf(hiding)) EXPECT_FLOAT_EQ(crown->Fade, fade->FadedShare) << "faded";
    for (Tree* other : Engine::FindObjectsOfType<Tree>()) {
        // Trees within 4 units are left out, since their crowns may hang over the chief too.
        if (other == &hiding || Engine::Math::Distance(other->GetTransform().Position(), tree) < 4) continue;
        for (Engine::MeshRenderer* crown : CrownOf(*other)) EXPECT_FLOAT_EQ(crown->Fade, 1.0f) << "whole";
    }
    std::vector<Engine::MeshRenderer*> trunk;
    hiding.GetTransform().Find("Trunk")->GetGameObject().GetComponentsInChildren(trunk, true);
    for (Engine::MeshRenderer* bark : trunk) EXPECT_FLOAT_EQ(bark->Fade, 1.0f) << "only the crown fades";

    // South of it the tree stands behind him.
    PutChief(tree + Vector3(0, 0, -3.0f));
    Seconds(2.0f);
    for (Engine::MeshRenderer* crown : CrownOf(hiding)) EXPECT_FLOAT_EQ(crown->Fade, 1.0f) << "back";
}

}  // namespace
}  // namespace OmbraskTests
