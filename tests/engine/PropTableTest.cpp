// Props placed by hand from a table of rows: each row becomes a copy of its kind's
// template exactly where, as turned and as scaled as a whole object written out
// would be, after the object's written children and in row order; a bad row is an
// error line naming the file, the object and the row, and the rest are placed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/data/LoadContext.h"
#include "engine/data/ObjectBuilder.h"
#include "engine/data/PropTable.h"
#include "engine/data/TypeRegistry.h"
#include "engine/render/MeshRenderer.h"
#include "tests/support/TempAssets.h"

namespace {

using Engine::GameObject;
using Engine::PropTable;
using Engine::Vector3;

class PropTableTest : public ::testing::Test {
protected:
    PropTableTest() {
        // The registry is shared by the whole process while this constructor runs for each test,
        // so registering the same type again has to be allowed. Both types must be known before
        // Build meets their names in a text.
        Engine::TypeRegistry::Instance().RegisterComponent<PropTable>();
        Engine::TypeRegistry::Instance().RegisterComponent<Engine::MeshRenderer>();
        // A template whose own pose is not the identity, so that a row is seen to
        // replace the pose rather than add to it.
        assets.Write("props/Rock.json", R"j({ "name": "Rock", "position": [0, 5, 0], "rotation": [10, 20, 30],
            "scale": [2, 3, 4], "components": [{ "type": "MeshRenderer", "Mesh": "Sphere" }] })j");
        assets.Write("props/Tree.json", R"j({ "name": "Tree", "components": [{ "type": "MeshRenderer", "Mesh": "Cone" }] })j");
    }

    // Builds the text as a root object of the scene. Work that the build puts off is done by
    // RunDeferred, so the object may be looked at only after that call. The path given to the
    // context need not exist on disk; it is the name that error lines carry.
    GameObject* Build(const std::string& text) {
        Engine::LoadContext context("scenes/Test.json");
        context.SetScene(&scene);
        GameObject* built = Engine::BuildObject(Engine::Json::parse(text), scene, nullptr, context);
        context.RunDeferred();
        return built;
    }

    // Lists direct children in sibling order, so comparing the result checks names, number and
    // order at once.
    static std::vector<std::string> ChildNames(const GameObject& object) {
        std::vector<std::string> names;
        for (int i = 0; i < object.GetTransform().ChildCount(); ++i)
            names.push_back(object.GetTransform().GetChild(i).GetGameObject().Name());
        return names;
    }

    // Declared above scene and so destroyed after it. The constructor's body can write templates
    // because members are ready before it runs.
    OmbraskTests::TempAssets assets{"ombrask-proptable"};
    Engine::Scene scene{"Test", "", false};
};

// The scenes' walls were whole objects before they were rows; a row must build the
// very same prop, to the bit, or the tribe's routes would shift.
TEST_F(PropTableTest, ARowBuildsThePropAWrittenObjectWouldToTheBit) {
    struct Case {
        const char* Row;
        const char* Written;  // the same prop as a whole object
    };
    // A row is kind, x, z and yaw, then the scale. So "[0, 7.005, -42.791, 227.4, 1.239]" stands
    // at x 7.005, y 0, z -42.791, turned 227.4 about y. One scale number serves all three axes;
    // two are width and height, so 1.209 and 0.747 give (1.209, 0.747, 1.209); three are x, y and
    // z. Where a row has no scale, its written twin leaves it out too.
    const Case cases[] = {
        {"[0, -44.338, 44.181, 113.6]", R"j("position": [-44.338, 0, 44.181], "rotation": [0, 113.6, 0])j"},
        {"[0, 7.005, -42.791, 227.4, 1.239]",
         R"j("position": [7.005, 0, -42.791], "rotation": [0, 227.4, 0], "scale": [1.239, 1.239, 1.239])j"},
        {"[0, 0.768, -1.143, 11.2, 1.209, 0.747]",
         R"j("position": [0.768, 0, -1.143], "rotation": [0, 11.2, 0], "scale": [1.209, 0.747, 1.209])j"},
        {"[0, 15, -22, 247.4, 2.398, 1.686, 2.163]",
         R"j("position": [15, 0, -22], "rotation": [0, 247.4, 0], "scale": [2.398, 1.686, 2.163])j"},
        {"[0, 0, 0, 0]", R"j("position": [0, 0, 0], "rotation": [0, 0, 0])j"},
        {"[0, 1e-3, -0.5, 359.9, 0.01]",
         R"j("position": [0.001, 0, -0.5], "rotation": [0, 359.9, 0], "scale": [0.01, 0.01, 0.01])j"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Row);
        // Both parents stand at (3, 0, 4) rather than at the origin, so that comparing world
        // positions also tests how the parent's place is added: the first row ends at about x
        // -41.338, z 48.181.
        GameObject& table = *Build(std::string(R"j({ "name": "Table", "position": [3, 0, 4], "components": [{
            "type": "PropTable", "Kinds": [{ "Template": "props/Rock.json" }], "Rows": [)j") + c.Row + "] }] }");
        GameObject& written = *Build(std::string(R"j({ "name": "Written", "position": [3, 0, 4], "children": [{
            "template": "props/Rock.json", "name": "Rock (0)", )j") + c.Written + " }] }");
        // An assertion that ends the test, because the child is fetched by index just below.
        ASSERT_EQ(table.GetTransform().ChildCount(), 1);
        const Engine::Transform& fromRow = table.GetTransform().GetChild(0);
        const Engine::Transform& fromObject = written.GetTransform().GetChild(0);
        // Neither the table nor the kind has a name here, so the template's is used, numbered from
        // 0. The written twin has to be given the same name by hand.
        EXPECT_EQ(fromRow.GetGameObject().Name(), "Rock (0)");
        // Compared without a stated tolerance: a row must go through the same arithmetic as a
        // written object, and not merely come near it.
        EXPECT_EQ(fromRow.LocalPosition(), fromObject.LocalPosition());
        EXPECT_EQ(fromRow.LocalRotation(), fromObject.LocalRotation());
        EXPECT_EQ(fromRow.LocalScale(), fromObject.LocalScale());
        EXPECT_EQ(fromRow.Position(), fromObject.Position());
        // The template's mesh on the copy shows that a row brings the components along and not the
        // pose alone.
        const auto* renderer = fromRow.GetGameObject().GetComponent<Engine::MeshRenderer>();
        ASSERT_NE(renderer, nullptr);
        EXPECT_EQ(renderer->Mesh, Engine::PrimitiveType::Sphere);
    }
}

TEST_F(PropTableTest, PropsFollowTheWrittenChildrenInRowOrderAndNumberEachNameOnItsOwn) {
    // A prop is named by its kind's Name, failing that by the table's Name, and failing that by
    // the template. The rows' kinds 0, 1, 2, 0, 1 thus give the bases Rock, Shade Tree, Rock,
    // Rock, Shade Tree, and the numbers 0, 0, 1, 2, 1. "Great Rock" is a written child and takes
    // no number.
    GameObject& outcrop = *Build(R"j({ "name": "Outcrop", "children": [{ "template": "props/Rock.json", "name": "Great Rock" }],
        "components": [{ "type": "PropTable", "Name": "Rock",
            "Kinds": [{ "Template": "props/Rock.json" }, { "Template": "props/Tree.json", "Name": "Shade Tree" },
                      { "Template": "props/Tree.json" }],
            "Rows": [[0, 1, 1, 0], [1, 2, 2, 0], [2, 3, 3, 0], [0, 4, 4, 0], [1, 5, 5, 0]] }] })j");
    // Kinds 0 and 2 both take the table's name, so they share its count.
    const std::vector<std::string> expected = {"Great Rock", "Rock (0)", "Shade Tree (0)", "Rock (1)", "Rock (2)",
                                               "Shade Tree (1)"};
    EXPECT_EQ(ChildNames(outcrop), expected);
    // Starts at 1 to pass over the written child. Row n of the table stands at x and z both n, and
    // rows keep their order, so child i must be at (i, 0, i).
    for (int i = 1; i < outcrop.GetTransform().ChildCount(); ++i)
        EXPECT_EQ(outcrop.GetTransform().GetChild(i).LocalPosition(), Vector3(static_cast<float>(i), 0, static_cast<float>(i)));

    // With no name at all, the template's own names the props.
    GameObject& plain = *Build(R"j({ "name": "Plain", "components": [{ "type": "PropTable",
        "Kinds": [{ "Template": "props/Tree.json" }, { "Template": "props/Rock.json" }],
        "Rows": [[0, 0, 0, 0], [1, 0, 0, 0], [0, 0, 0, 0]] }] })j");
    EXPECT_EQ(ChildNames(plain), (std::vector<std::string>{"Tree (0)", "Rock (0)", "Tree (1)"}));
}

TEST_F(PropTableTest, ATemplateHoldingATableGivesEachCopyItsPropsOnce) {
    // The table sits inside the template, so it could take effect both when the template is loaded
    // and again for each copy; that would give four trees instead of two.
    assets.Write("Grove.json", R"j({ "name": "Grove", "components": [{ "type": "PropTable",
        "Kinds": [{ "Template": "props/Tree.json" }], "Rows": [[0, 1, 0, 0], [0, -1, 0, 90, 2]] }] })j");
    GameObject& first = *Build(R"j({ "template": "Grove.json", "name": "Grove (0)", "position": [10, 0, 0] })j");
    // A second copy of the same template, whose numbering must begin at 0 again and not go on from
    // the first copy's.
    GameObject& second = *Build(R"j({ "template": "Grove.json", "name": "Grove (1)", "position": [-10, 0, 0] })j");
    EXPECT_EQ(ChildNames(first), (std::vector<std::string>{"Tree (0)", "Tree (1)"}));
    EXPECT_EQ(ChildNames(second), (std::vector<std::string>{"Tree (0)", "Tree (1)"}));
    // Child 1 comes from the second row, whose fifth number, 2, is the scale for all axes.
    EXPECT_EQ(second.GetTransform().GetChild(1).LocalScale(), Vector3(2));
}

// Each bad row is told by file, object and row, and only that row is left out.
TEST_F(PropTableTest, BadRowsAreReportedByFileObjectAndRowAndTheGoodRowsArePlaced) {
    struct Case {
        const char* Row;
        const char* Error;  // what the line starts with after the file and object
    };
    // Three numbers are too few and eight too many, since the longest row has four and three of
    // scale. Numbers are counted from 1 with the kind as the first, so "east" at index 1 is number
    // 2. 1e39 is a valid number in the text but too large for a float. Kinds -1 and 0.5 cannot be
    // an index at all, whereas 2 can, but lies past the end of two Kinds. A scale of zero or below
    // is refused in any of its places.
    const Case cases[] = {
        {R"j("row")j", "field 'PropTable.Rows[1]': a row is [kind, x, z, yaw]"},
        {"[0, 1, 2]", "field 'PropTable.Rows[1]': a row is [kind, x, z, yaw]"},
        {"[0, 1, 2, 3, 1, 1, 1, 1]", "field 'PropTable.Rows[1]': a row is [kind, x, z, yaw]"},
        {R"j([0, "east", 2, 3])j", "field 'PropTable.Rows[1]': a row is [kind, x, z, yaw] and then none, 1, 2 or 3 "
                                 "numbers of scale; number 2 of"},
        {"[0, 1, null, 3]", "field 'PropTable.Rows[1]': a row is [kind, x, z, yaw] and then none, 1, 2 or 3 "
                            "numbers of scale; number 3 of"},
        {"[0, 1e39, 2, 3]", "field 'PropTable.Rows[1]': a row is [kind, x, z, yaw] and then none, 1, 2 or 3 "
                            "numbers of scale; number 2 of"},
        {"[-1, 1, 2, 3]", "field 'PropTable.Rows[1]': the kind of a row is the index of one of the table's Kinds"},
        {"[0.5, 1, 2, 3]", "field 'PropTable.Rows[1]': the kind of a row is the index of one of the table's Kinds"},
        {"[2, 1, 2, 3]", "field 'PropTable.Rows[1]': kind 2 is not in Kinds, which has 2 (0 to 1)"},
        {"[0, 1, 2, 3, 0]", "field 'PropTable.Rows[1]': a row's scale must be above zero"},
        {"[0, 1, 2, 3, 1, -2]", "field 'PropTable.Rows[1]': a row's scale must be above zero"},
        {"[0, 1, 2, 3, 1, 1, 0]", "field 'PropTable.Rows[1]': a row's scale must be above zero"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Row);
        // Made anew for each case, so the count below covers this case's errors alone.
        Engine::LogCapture capture;
        // The bad row always stands between two good ones, which makes it Rows[1] in each message
        // and shows that reading goes on after it. The table is on a child so that the message has
        // to give the path 'Walls/Wall'.
        GameObject& wall = *Build(std::string(R"j({ "name": "Walls", "children": [{ "name": "Wall", "components": [{
            "type": "PropTable", "Kinds": [{ "Template": "props/Rock.json" }, { "Template": "props/Tree.json" }],
            "Rows": [[0, 1, 1, 0], )j") + c.Row + ", [1, 3, 3, 0]] }] }] }");
        const std::string expected = std::string("assets/scenes/Test.json: object 'Walls/Wall', ") + c.Error;
        const std::vector<std::string> errors = capture.Lines(Engine::LogLevel::Error);
        // Exactly one: a bad row must not be reported twice or upset its neighbours. The test
        // stops here otherwise, as the next line reads errors[0].
        ASSERT_EQ(errors.size(), 1u) << testing::PrintToString(errors);
        // The beginning alone is compared, so the rest of the message may be reworded freely.
        EXPECT_EQ(errors[0].substr(0, expected.size()), expected) << errors[0];
        const GameObject& table = wall.GetTransform().GetChild(0).GetGameObject();
        EXPECT_EQ(ChildNames(table), (std::vector<std::string>{"Rock (0)", "Tree (0)"}));
    }
}

TEST_F(PropTableTest, AKindWhoseTemplateDoesNotLoadIsReportedOnceAndTheOtherKindsArePlaced) {
    Engine::LogCapture capture;
    // Two rows use the kind that cannot be loaded, yet one error is expected: it belongs to the
    // kind and not to the rows.
    GameObject& table = *Build(R"j({ "name": "Edge", "components": [{ "type": "PropTable",
        "Kinds": [{ "Template": "props/Rock.json" }, { "Template": "props/Absent.json" }],
        "Rows": [[1, 0, 0, 0], [0, 1, 0, 0], [1, 2, 0, 0]] }] })j");
    // An empty list of Kinds is an error even with no rows to place.
    Build(R"j({ "name": "Bare", "components": [{ "type": "PropTable", "Kinds": [], "Rows": [] }] })j");
    // With Kinds left out, the row's kind 0 does not exist either, but the missing field is the
    // one thing reported.
    Build(R"j({ "name": "Kindless", "components": [{ "type": "PropTable", "Rows": [[0, 0, 0, 0]] }] })j");
    const std::vector<std::string> expected = {
        "assets/scenes/Test.json: object 'Edge', field 'PropTable.Kinds[1].Template': cannot open 'props/Absent.json'",
        "assets/scenes/Test.json: object 'Bare', field 'PropTable.Kinds'",
        "assets/scenes/Test.json: object 'Kindless', field 'PropTable.Kinds'",
    };
    const std::vector<std::string> errors = capture.Lines(Engine::LogLevel::Error);
    ASSERT_EQ(errors.size(), expected.size()) << testing::PrintToString(errors);
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(errors[i].substr(0, expected[i].size()), expected[i]) << errors[i];
    EXPECT_EQ(ChildNames(table), std::vector<std::string>{"Rock (0)"});
}

TEST_F(PropTableTest, ATableThatIsTooLongPlacesItsFirstRowsAndSaysSo) {
    std::string rows;
    // The loop includes MaxRows itself, so it writes one row more than fits: 4097 with the limit
    // of 4096 that the message gives. The test for i keeps a comma from coming before the first
    // row.
    for (int i = 0; i <= PropTable::MaxRows; ++i) rows += std::string(i ? ", " : "") + "[0, " + std::to_string(i) + ", 0, 0]";
    Engine::LogCapture capture;
    GameObject& table = *Build(R"j({ "name": "Long", "components": [{ "type": "PropTable",
        "Kinds": [{ "Template": "props/Tree.json" }], "Rows": [)j" + rows + "] }] }");
    EXPECT_EQ(table.GetTransform().ChildCount(), PropTable::MaxRows);
    // The number is written out here, so a change of MaxRows needs this text changed too.
    EXPECT_TRUE(capture.Contains("a table holds at most 4096"));
}

}  // namespace
