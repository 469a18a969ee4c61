// Props spread by a seed: the same seed gives the same layout whatever else the run
// draws, the spacing and the bare zones hold, the density decides how many, and a
// scatter written in a file places copies of its templates as children when built.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/data/LoadContext.h"
#include "engine/data/ObjectBuilder.h"
#include "engine/data/Scatter.h"
#include "engine/data/TypeRegistry.h"
#include "engine/render/MeshRenderer.h"
#include "tests/support/TempAssets.h"

namespace {

using Engine::Scatter;
using Engine::ScatterPlacement;
using Engine::ScatterZone;
using Engine::Vector2;

// A scatter on its own, with no object: its layout is all these tests need.
std::unique_ptr<Scatter> MakeScatter(int seed) {
    // The defaults ask for 0.1 props per unit of area on 40 x 30 units, so about 120 props on open
    // ground. The expected counts and shares in the tests below are worked out from these numbers,
    // so changing one here means changing them too.
    auto made = std::make_unique<Scatter>();
    Scatter& scatter = *made;
    scatter.Seed = seed;
    scatter.Size = Vector2(40, 30);
    scatter.Templates = {"a.json", "b.json", "c.json"};
    scatter.Density = 0.1f;
    scatter.Spacing = 1.0f;
    scatter.Scale = Vector2(0.8f, 1.3f);
    return made;
}

// Compares entry by entry in order and with exact float equality. That is intended: one seed has
// to repeat the same values in the same order, and a tolerance would hide a small drift.
bool SameLayout(const std::vector<ScatterPlacement>& a, const std::vector<ScatterPlacement>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].Template != b[i].Template || a[i].Position != b[i].Position || a[i].Yaw != b[i].Yaw ||
            a[i].Scale != b[i].Scale)
            return false;
    return true;
}

TEST(ScatterTest, TheSeedAloneDecidesTheLayout) {
    Engine::Random::InitState(99);
    // Keeps the first value of the stream seeded with 99. Drawing it also leaves the game's
    // generator one step further on than it is at the second layout, so a layout that read that
    // generator would differ between the two.
    const float gameDraw = Engine::Random::Value();
    const auto first = MakeScatter(7)->Layout();
    // Whatever the game's own generator has drawn meanwhile, the layout is the same,
    // and laying it out took nothing from the game's stream.
    Engine::Random::InitState(99);
    // No draw comes between the reseed above and this layout, so the next Value() must again be
    // the first of the stream. One number taken, or a reseed, inside Layout() would make it
    // something else.
    const auto again = MakeScatter(7)->Layout();
    EXPECT_TRUE(SameLayout(first, again));
    EXPECT_EQ(Engine::Random::Value(), gameDraw) << "the scatter drew from the game's random stream";

    EXPECT_FALSE(SameLayout(first, MakeScatter(8)->Layout()));
    // A negative seed is a seed of its own: -7 must not fall together with 7, as it would if the
    // sign were dropped.
    EXPECT_FALSE(SameLayout(first, MakeScatter(-7)->Layout()));

    // Every template gets picked, and yaw and scale stay within their ranges.
    std::vector<int> picked(3, 0);
    for (const ScatterPlacement& p : first) {
        // Template is an index into Templates. With at() an index outside 0..2 throws and fails
        // the test instead of writing past the vector.
        ++picked.at(p.Template);
        EXPECT_GE(p.Yaw, 0.0f);
        // Yaw excludes its upper end, since 360 would be the same turn as 0, while both ends of
        // the scale range are allowed.
        EXPECT_LT(p.Yaw, 360.0f);
        EXPECT_GE(p.Scale, 0.8f);
        EXPECT_LE(p.Scale, 1.3f);
    }
    for (int count : picked) EXPECT_GT(count, 0);
}

// The ground a layout fills: inside its rectangle, out of every bare zone, no two
// props closer than the spacing, and as many as the density asks of the free ground.
TEST(ScatterTest, PropsKeepToTheGroundTheSpacingAndTheDensity) {
    struct Case {
        const char* Name;
        std::vector<ScatterZone> Exclude;
        float Spacing;
        float FreeShare;  // of the 40 x 30 rectangle
    };
    // The shares follow from the areas over 1200. The circle of radius 8 takes about 201, leaving
    // 0.83; the path takes 40 x 6 = 240, leaving 0.8; the 30 x 20 block takes 600, leaving 0.5. In
    // the last case the rectangle covers x from -20 to 0 and the circle x from -9 to -1, so the
    // circle lies inside it and takes nothing more.
    const Case cases[] = {
        {"open ground", {}, 1.0f, 1.0f},
        {"a wide spacing", {}, 2.0f, 1.0f},
        {"a round clearing", {{Vector2(0, 0), Vector2(0), 8}}, 1.0f, 1.0f - 3.14159f * 64 / 1200},
        {"a path across", {{Vector2(0, 0), Vector2(40, 6), 0}}, 1.0f, 0.8f},
        {"a ring left round the edge", {{Vector2(0, 0), Vector2(30, 20), 0}}, 1.0f, 0.5f},
        {"a zone inside another counts once", {{Vector2(-10, 0), Vector2(20, 30), 0}, {Vector2(-5, 0), Vector2(0), 4}},
         1.0f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto made = MakeScatter(3);
        Scatter& scatter = *made;
        // The zones and the spacing are replaced before the first call to FreeShare() or Layout(),
        // so both work from the values of the case.
        scatter.Exclude = c.Exclude;
        scatter.Spacing = c.Spacing;
        EXPECT_NEAR(scatter.FreeShare(), c.FreeShare, 0.02f);
        const auto layout = scatter.Layout();
        // The density counts against the free ground, not the whole rectangle: 120 props when it
        // is open, 60 when half is covered. The tolerance is five percent plus one prop, so 7 for
        // the first and 4 for the second.
        const float wanted = 0.1f * 1200 * c.FreeShare;
        EXPECT_NEAR(static_cast<float>(layout.size()), wanted, wanted * 0.05f + 1);
        for (std::size_t i = 0; i < layout.size(); ++i) {
            const Vector2 p = layout[i].Position;
            // The rectangle is centred on the origin, so positions reach half the size each way:
            // 20 along x and 15 along y.
            EXPECT_LE(std::abs(p.x), 20.0f);
            EXPECT_LE(std::abs(p.y), 15.0f);
            for (const ScatterZone& zone : c.Exclude) EXPECT_FALSE(zone.Contains(p)) << p.x << ", " << p.y;
            // Comparing each prop with the earlier ones alone covers each pair once and never
            // measures a prop against itself, which would give a distance of 0.
            for (std::size_t j = 0; j < i; ++j)
                EXPECT_GE(glm::distance(p, layout[j].Position), c.Spacing) << i << " and " << j;
        }
    }
}

TEST(ScatterTest, GroundWithNoRoomOrNoTemplatesGetsNoProps) {
    const auto covered = MakeScatter(1);
    // A zone of 50 x 50 around the centre reaches past all four sides of the 40 x 30 rectangle, so
    // no free ground is left.
    covered->Exclude = {{Vector2(0), Vector2(50, 50), 0}};
    EXPECT_TRUE(covered->Layout().empty());
    const auto none = MakeScatter(1);
    none->Templates.clear();
    EXPECT_TRUE(none->Layout().empty());
    const auto flat = MakeScatter(1);
    // With a width of 0 the area is 0 and the density asks for nothing; the layout has to come
    // back empty rather than put props on a line.
    flat->Size = Vector2(0, 30);
    EXPECT_TRUE(flat->Layout().empty());
}

// Builds objects from JSON against template files in a temporary assets folder. The members are
// initialised before the constructor body runs, so the folder is there when the templates are
// written. Fern names the Cone mesh and Stone names none, which lets the tests tell a copy of one
// from a copy of the other by its mesh.
class ScatterBuildTest : public ::testing::Test {
protected:
    ScatterBuildTest() {
        Engine::TypeRegistry::Instance().RegisterComponent<Scatter>();
        Engine::TypeRegistry::Instance().RegisterComponent<Engine::MeshRenderer>();
        assets.Write("props/Fern.json", R"({ "name": "Fern", "components": [{ "type": "MeshRenderer", "Mesh": "Cone" }] })");
        assets.Write("props/Stone.json", R"({ "name": "Stone", "components": [{ "type": "MeshRenderer" }] })");
    }

    // Builds one object from JSON text under the file name that the error messages are expected to
    // show. The deferred work has to run before returning, while the context still exists; the
    // tests look at the children straight afterwards.
    Engine::GameObject* Build(const std::string& text) {
        Engine::LoadContext context("scenes/Test.json");
        context.SetScene(&scene);
        Engine::GameObject* built = Engine::BuildObject(Engine::Json::parse(text), scene, nullptr, context);
        context.RunDeferred();
        return built;
    }

    OmbraskTests::TempAssets assets{"ombrask-scatter"};
    Engine::Scene scene{"Test", "", false};
};

TEST_F(ScatterBuildTest, AScatterInAFilePlacesCopiesOfItsTemplatesWhereItsLayoutSays) {
    Engine::GameObject& ferns = *Build(R"({ "name": "Ferns", "position": [100, 0, 0], "children": [{ "name": "Marker" }],
        "components": [{ "type": "Scatter", "Seed": 4, "Size": [20, 20], "Density": 0.1, "Spacing": 1,
                         "Templates": ["props/Fern.json", "props/Stone.json"], "Name": "Green",
                         "Exclude": [{ "Center": [0, 0], "Radius": 3 }] }] })");
    // The layout is worked out again from the component's fields. As the same fields give the same
    // layout, it can be compared one by one with the children placed during the build.
    const auto layout = ferns.GetComponent<Scatter>()->Layout();
    // The density asks for 40 props on 400 units, less about 7 percent for the clearing of radius
    // 3, so some 37. The bound keeps the loop below from passing on an empty layout.
    ASSERT_GT(layout.size(), 20u);
    Engine::Transform& transform = ferns.GetTransform();
    ASSERT_EQ(transform.ChildCount(), static_cast<int>(layout.size()) + 1);
    EXPECT_EQ(transform.GetChild(0).GetGameObject().Name(), "Marker");
    for (std::size_t i = 0; i < layout.size(); ++i) {
        // Child 0 is the Marker written in the file, so prop i sits at child i + 1.
        Engine::GameObject& prop = transform.GetChild(static_cast<int>(i) + 1).GetGameObject();
        EXPECT_EQ(prop.Name(), "Green (" + std::to_string(i) + ")");
        const Engine::Vector3 local = prop.GetTransform().LocalPosition();
        // The layout is flat: its y becomes the local z and the height is 0. The positions are
        // relative to the scatter's object, so the 100 of its own x does not appear here.
        EXPECT_EQ(local, Engine::Vector3(layout[i].Position.x, 0, layout[i].Position.y));
        EXPECT_EQ(prop.GetTransform().LocalScale(), Engine::Vector3(layout[i].Scale));
        const auto* renderer = prop.GetComponent<Engine::MeshRenderer>();
        ASSERT_NE(renderer, nullptr);
        EXPECT_EQ(renderer->Mesh, layout[i].Template == 0 ? Engine::PrimitiveType::Cone : Engine::PrimitiveType::Box);
    }
}

TEST_F(ScatterBuildTest, ATemplateHoldingAScatterGivesEachCopyItsPropsOnce) {
    assets.Write("Meadow.json", R"({ "name": "Meadow", "components": [{ "type": "Scatter", "Seed": 2, "Size": [10, 10],
        "Density": 0.2, "Templates": ["props/Fern.json"] }] })");
    // The raw string needs a delimiter of its own, because the name ends in a bracket followed by
    // a quote, which would close a plain one.
    Engine::GameObject& meadow = *Build(R"j({ "template": "Meadow.json", "name": "Meadow (1)" })j");
    const auto layout = meadow.GetComponent<Scatter>()->Layout();
    ASSERT_FALSE(layout.empty());
    // About 20 props are asked for, 0.2 on 100 units. Were they placed both for the template and
    // for the copy made from it, there would be twice as many children as layout entries.
    EXPECT_EQ(meadow.GetTransform().ChildCount(), static_cast<int>(layout.size()));
}

TEST_F(ScatterBuildTest, BadScattersAreReportedByFileObjectAndFieldAndTheGoodTemplatesArePlaced) {
    Engine::LogCapture capture;
    // One of the two templates does not exist. The error has to name it, and the object must still
    // be built with the ferns.
    Engine::GameObject& patch = *Build(R"({ "name": "Patch", "components": [{ "type": "Scatter", "Seed": 1,
        "Size": [10, 10], "Density": 0.3, "Templates": ["props/Fern.json", "props/Absent.json"] }] })");
    // A density of 1 on 1000 x 1000 units asks for a million props, far over the cap of 4096.
    Engine::GameObject& crowded = *Build(R"({ "name": "Crowded", "components": [{ "type": "Scatter",
        "Size": [1000, 1000], "Density": 1, "Templates": ["props/Stone.json"] }] })");
    Build(R"({ "name": "Empty", "components": [{ "type": "Scatter", "Templates": [] }] })");
    const std::vector<std::string> expected = {
        "assets/scenes/Test.json: object 'Patch', field 'Scatter': cannot open 'props/Absent.json'",
        "assets/scenes/Test.json: object 'Crowded', field 'Scatter': the density asks for 1000000 props",
        "assets/scenes/Test.json: object 'Empty', field 'Scatter.Templates'",
    };
    const std::vector<std::string> errors = capture.Lines(Engine::LogLevel::Error);
    ASSERT_EQ(errors.size(), expected.size()) << testing::PrintToString(errors);
    // Only the start of each error is compared, so the rest of the wording may change. The order
    // counts: the errors must come in the order in which the objects were built.
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(errors[i].substr(0, expected[i].size()), expected[i]) << errors[i];
    EXPECT_TRUE(capture.Contains("a scatter places at most 4096"));

    // The ferns of the patch are there; the props of the missing template are left out.
    int ferns = 0;
    // Layout() still holds the entries of the missing template, so the children have to match the
    // number of entries with index 0, not the size of the layout.
    for (const ScatterPlacement& p : patch.GetComponent<Scatter>()->Layout()) ferns += p.Template == 0;
    EXPECT_GT(ferns, 0);
    EXPECT_EQ(patch.GetTransform().ChildCount(), ferns);
    // Too large a request is cut to the cap, not refused: the object is filled with exactly
    // MaxProps props besides the error.
    EXPECT_EQ(crowded.GetTransform().ChildCount(), Scatter::MaxProps);
}

}  // namespace
