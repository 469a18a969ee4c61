// The edges of the three reaches: a tree's radius (a member must stand closer), an
// animal's look radius and the crowd's throwing radius (a member or an animal at
// exactly the radius counts). Each reach is set to the measured distance itself, or
// to the nearest float beside it, so the comparison is tested at its very edge.
#include <cmath>
#include <limits>
#include <ostream>
#include <string>

#include "tests/world/WorldFixture.h"

namespace OmbraskTests {
namespace {

enum class Reach { TreeRadius, LookRadius, ThrowRadius };

struct ReachCase {
    const char* Name;
    Reach What;
    int Step;  // 0: the reach is the distance; +1 / -1: the next float above / below it
    bool Acts;
};
void PrintTo(const ReachCase& row, std::ostream* out) { *out << row.Name; }

class ReachTest : public WorldFixture, public ::testing::WithParamInterface<ReachCase> {
protected:
    static float Around(float distance, int step) {
        if (step > 0) return std::nextafter(distance, std::numeric_limits<float>::infinity());
        if (step < 0) return std::nextafter(distance, 0.0f);
        return distance;
    }
};

TEST_P(ReachTest, AReachEndsExactlyWhereItsComparisonSays) {
    const ReachCase& row = GetParam();
    Tree* tree = nullptr;
    Animal* deer = nullptr;
    AddSpearPool();
    if (row.What == Reach::TreeRadius)
        tree = &AddTree({1.3f, 0, 0.7f});
    else
        deer = &AddAnimal("templates/Deer.json", {4.3f, 0, -2.9f});
    Crowd& crowd = AddCrowd({0}, {0, 0, 0});
    crowd.ShootingEnabled = row.What == Reach::ThrowRadius;
    AddWoodPool();
    Begin();
    Frames(2);  // everyone has settled on the ground
    switch (row.What) {
        case Reach::TreeRadius: tree->Radius = Around(Distance(Member(0), *tree), row.Step); break;
        case Reach::LookRadius: deer->LookForEnemiesRadius = Around(Distance(Member(0), *deer), row.Step); break;
        case Reach::ThrowRadius: config->SpearShotRadius = Around(Distance(Member(0), *deer), row.Step); break;
    }
    // Over the first chop and the first throw the intervals allow; a deer that
    // notices the chief runs off, so what counts is whether it ever did.
    bool acted = false;
    for (int frame = 0; frame < 3 * kFramesPerSecond / 2 && !acted; ++frame) {
        runtime.Frame();
        switch (row.What) {
            case Reach::TreeRadius: acted = Member(0).LastChopTime > 0; break;
            case Reach::LookRadius: acted = deer->State() != Animal::AnimalState::IDLE; break;
            case Reach::ThrowRadius: acted = Member(0).LastShotTime > 0; break;
        }
    }
    EXPECT_EQ(acted, row.Acts);
}

INSTANTIATE_TEST_SUITE_P(
    Reaches, ReachTest,
    ::testing::Values(ReachCase{"TreeAtExactlyItsRadiusIsNotChopped", Reach::TreeRadius, 0, false},
                      ReachCase{"TreeJustInsideItsRadiusIsChopped", Reach::TreeRadius, +1, true},
                      ReachCase{"MemberAtExactlyTheLookRadiusIsNoticed", Reach::LookRadius, 0, true},
                      ReachCase{"MemberJustBeyondTheLookRadiusIsNot", Reach::LookRadius, -1, false},
                      ReachCase{"AnimalAtExactlyTheThrowRadiusIsShot", Reach::ThrowRadius, 0, true},
                      ReachCase{"AnimalJustBeyondTheThrowRadiusIsNot", Reach::ThrowRadius, -1, false}),
    [](const ::testing::TestParamInfo<ReachCase>& row) { return std::string(row.param.Name); });

}  // namespace
}  // namespace OmbraskTests
