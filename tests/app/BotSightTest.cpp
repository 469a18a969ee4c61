// How the bot walks round the zones of the camp's buildings: a way that crosses a
// zone, turned or not, is bent to one of its corners; a clear way, a way that starts
// or ends inside the zone, is left alone.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/bot/BotSight.h"

namespace {

using Ombrask::App::AroundZones;
using Ombrask::App::ZoneBox;
using Vec = Engine::Vector2;

ZoneBox Box(Vec center, Vec half, float degrees) {
    const float a = glm::radians(degrees);
    ZoneBox box;
    box.Center = center;
    box.Half = half;
    box.AxisX = Vec(std::cos(a), -std::sin(a));
    box.AxisZ = Vec(std::sin(a), std::cos(a));
    return box;
}

TEST(BotSight, AWayAcrossAZoneBendsToACornerFromWhichTheZoneIsNoLongerInTheWay) {
    struct Case {
        const char* Name;
        ZoneBox Zone;
        Vec From;
        Vec To;
        bool Bent;
    };
    const Case cases[] = {
        {"straight through a square", Box({0, 0}, {4, 4}, 0), {0, -10}, {0, 10}, true},
        {"through a turned square", Box({0, 0}, {4, 4}, 35), {-10, 1}, {10, -1}, true},
        {"through a long thin zone", Box({0, 0}, {0.5f, 8}, 0), {-6, 0}, {6, 0}, true},
        {"passing well clear", Box({0, 0}, {4, 4}, 0), {-10, 8}, {10, 8}, false},
        {"leaving it from inside", Box({0, 0}, {4, 4}, 20), {1, 1}, {0, 12}, false},
        {"walking into it", Box({0, 0}, {4, 4}, 20), {0, -12}, {0.5f, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const Vec aim = AroundZones(c.From, c.To, {c.Zone});
        if (!c.Bent) {
            EXPECT_EQ(aim, c.To);
            continue;
        }
        ASSERT_NE(aim, c.To);
        EXPECT_FALSE(c.Zone.Contains(aim, 0.5f)) << "aims into the zone at " << aim.x << ", " << aim.y;
        EXPECT_FALSE(c.Zone.Crosses(c.From, aim, 0.3f)) << "the leg to the corner still crosses";
        // Walking corner to corner, the way clears the zone within the box's four corners.
        Vec at = c.From;
        int legs = 0;
        for (Vec next = aim; next != c.To && legs < 5; next = AroundZones(at, c.To, {c.Zone}), ++legs) at = next;
        EXPECT_LE(legs, 3) << "the corners lead round the zone";
        EXPECT_FALSE(c.Zone.Crosses(at, c.To, 0.3f));
    }
}

TEST(BotSight, TheNearerOfTwoZonesInTheWayIsRoundedFirst) {
    const std::vector<ZoneBox> zones{Box({0, 10}, {2, 2}, 0), Box({0, 3}, {2, 2}, 0)};
    const Vec aim = AroundZones({0, -2}, {0, 16}, zones);
    EXPECT_LT(aim.y, 6.0f) << "headed for a corner of the far zone first";
    EXPECT_FALSE(zones[1].Crosses({0, -2}, aim, 0.3f));
}

}  // namespace
