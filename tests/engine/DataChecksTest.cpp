// Designer data that would break the game is stopped at the door: numbers outside
// the values a field declares, lists that must not be empty, texts a field refuses,
// numbers too large to hold, files nested too deep and paths out of assets/. Each
// is one error line naming the file, the object and the field, and the rest loads.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/ObjectBuilder.h"
#include "engine/data/SceneFiles.h"
#include "engine/data/TypeRegistry.h"
#include "engine/render/Mesh.h"
#include "tests/support/TempAssets.h"

namespace {

namespace fs = std::filesystem;
using Engine::GameObject;

// Returns true for a text to be accepted: "two words" has a space at index 3 and fails, while
// "single" finds none and passes. An empty text passes too.
bool NoSpaces(const std::string& text) { return text.find(' ') == std::string::npos; }

// Holds one field for each kind of check under test. Every default satisfies its own check, so a
// field that a case leaves out raises no error, and an error count in a test stems only from the
// values the test gives.
class CheckedBalance : public Engine::ScriptableObject {
public:
    // The defaults appear word for word in the expected errors ("it stays 3", "it stays 2.5"), so
    // changing one here means changing the tables below as well.
    int Count = 3;
    float Seconds = 2.5f;
    double Precise = 1;
    // The range applies to each component in turn, but the field is accepted or refused as a
    // whole.
    Engine::Vector3 Size{1, 1, 1};
    // One element keeps the NotEmpty check quiet in the tests that don't mention Levels. With an
    // empty default, those that expect exactly one error would find a second.
    std::vector<int> Levels{1};
    std::string Label = "plain";
    float Loose = 0;  // no range: anything a float holds
    Engine::PrimitiveType Mesh = Engine::PrimitiveType::Box;
    template <class B>
    static void Describe(B& type) {
        // A check belongs to the Field call just before it. Loose and Mesh have none, so an error
        // about them comes from their type alone: what a float can hold, or which enumerators
        // exist.
        type.Field("Count", &CheckedBalance::Count).Range(1, 100)
            .Field("Seconds", &CheckedBalance::Seconds).Range(0, 60)
            .Field("Precise", &CheckedBalance::Precise).Range(-1, 1)
            .Field("Size", &CheckedBalance::Size).Range(0, 10)
            .Field("Levels", &CheckedBalance::Levels).NotEmpty()
            .Field("Label", &CheckedBalance::Label).Require(&NoSpaces, "one word")
            .Field("Loose", &CheckedBalance::Loose)
            .Field("Mesh", &CheckedBalance::Mesh);
    }
};

// The component counterpart of CheckedBalance, for data that arrives through a template and its
// overrides.
class CheckedHolder : public Engine::Component {
public:
    // Differs from the 7 that the template sets, so the test can tell a kept template value from a
    // fall back to the class default.
    int Count = 5;
    template <class B>
    static void Describe(B& type) {
        type.Field("Count", &CheckedHolder::Count).Range(0, 10);
    }
};

// The test's own assets folder, which knows the two checked types above.
class CheckedAssets : public OmbraskTests::TempAssets {
public:
    // Runs after TempAssets is built and again for each test, because gtest makes a new fixture
    // every time. The registry is shared by the whole process, so registering the same type
    // repeatedly has to be acceptable.
    CheckedAssets() {
        Engine::TypeRegistry::Instance().RegisterAsset<CheckedBalance>();
        Engine::TypeRegistry::Instance().RegisterComponent<CheckedHolder>();
    }
};

// `depth` objects, each the only child of the one before; the innermost is named "Bottom".
std::string Nested(int depth) {
    // Nested(3) gives {"name": "L1", "children": [{"name": "L2", "children": [{"name":
    // "Bottom"}]}]}. Both loops run depth - 1 times, so each opened list and object is closed
    // again, and Nested(1) is Bottom alone.
    std::string text;
    for (int i = 1; i < depth; ++i) text += "{\"name\": \"L" + std::to_string(i) + "\", \"children\": [";
    text += "{\"name\": \"Bottom\"}";
    for (int i = 1; i < depth; ++i) text += "]}";
    return text;
}

class DataChecksTest : public ::testing::Test {
protected:
    // Gives a snapshot, so a test that reads more data has to call it again. Lines of other levels
    // are left out, which lets the tests check the exact number of errors.
    std::vector<std::string> Errors() const { return capture.Lines(Engine::LogLevel::Error); }
    // Reads `fields` into a fresh record, as an asset file would give them.
    CheckedBalance ReadBalance(const std::string& fields, CheckedBalance balance = {}) {
        // The path only labels the error lines, which then start with
        // "assets/configs/Checked.json: ". No such file is written; the fields are parsed straight
        // from the text.
        Engine::LoadContext context("configs/Checked.json");
        // The caller's record was passed by value, so a test can hand in prepared starting values
        // and get the outcome back without its own copy changing.
        Engine::ReadFields(Engine::Reflect<CheckedBalance>(), &balance, Engine::Json::parse(fields), context);
        return balance;
    }

    // Declared before the capture, so the folder is set up before capturing begins and outlives it
    // at the end of the test.
    CheckedAssets assets;
    Engine::LogCapture capture;
};

TEST_F(DataChecksTest, AValueOutsideItsDeclaredRangeIsReportedAndTheFieldKeepsItsDefault) {
    // Count and Seconds are the values expected after reading. A case that names just one of them
    // thereby also checks that the other kept its default.
    struct Case {
        const char* Fields;
        const char* Error;  // empty: accepted
        int Count;
        float Seconds;
    };
    // Values just past an end, such as 101 for a range up to 100, pin down the limits. 1e30 still
    // fits a float, whose largest value is about 3.4e38, so it is the range that refuses it and
    // not the field's size.
    const std::vector<Case> cases{
        {R"({"Count": 1, "Seconds": 0})", "", 1, 0},  // both ends belong to the range
        {R"({"Count": 100, "Seconds": 60})", "", 100, 60},
        {R"({"Count": -5})", "field 'Count': expected a whole number from 1 to 100, found -5; it stays 3", 3, 2.5f},
        {R"({"Count": 101})", "field 'Count': expected a whole number from 1 to 100, found 101; it stays 3", 3, 2.5f},
        {R"({"Seconds": -30})", "field 'Seconds': expected a number from 0 to 60, found -30; it stays 2.5", 3, 2.5f},
        {R"({"Seconds": 60.5})", "found 60.5; it stays 2.5", 3, 2.5f},
        {R"({"Seconds": 1e30})", "found 1e+30; it stays 2.5", 3, 2.5f},
        {R"({"Count": 100000000, "Seconds": 5})", "found 100000000; it stays 3", 3, 5},  // the good one still lands
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Fields);
        // All cases share the fixture's capture, so without this the errors of earlier cases would
        // be counted again.
        capture.Clear();
        const CheckedBalance balance = ReadBalance(c.Fields);
        EXPECT_EQ(balance.Count, c.Count);
        // Exact comparison works because 0, 60, 5 and 2.5 all have an exact binary form.
        EXPECT_EQ(balance.Seconds, c.Seconds);
        const auto errors = Errors();
        if (std::string(c.Error).empty()) {
            EXPECT_TRUE(errors.empty()) << testing::PrintToString(errors);
        } else {
            // An ASSERT and not an EXPECT, since the lines below index errors[0], which must not
            // happen on an empty list.
            ASSERT_EQ(errors.size(), 1u) << testing::PrintToString(errors);
            // The file is checked apart from c.Error because several cases give only the tail of
            // the message.
            EXPECT_NE(errors[0].find("assets/configs/Checked.json: "), std::string::npos) << errors[0];
            EXPECT_NE(errors[0].find(c.Error), std::string::npos) << errors[0];
        }
    }
}

TEST_F(DataChecksTest, DoublesAndVectorsAreCheckedToo) {
    // The vector has 0 and 10 among its components, so both ends of Size's range are covered here
    // too.
    const CheckedBalance inside = ReadBalance(R"({"Precise": -0.25, "Size": [0, 10, 2]})");
    EXPECT_EQ(inside.Precise, -0.25);
    EXPECT_EQ(inside.Size, Engine::Vector3(0, 10, 2));
    EXPECT_TRUE(Errors().empty()) << testing::PrintToString(Errors());

    // Both fields are wrong at once: the first must not stop the second from being checked, and
    // the indexes below rely on Precise being reported before Size.
    const CheckedBalance outside = ReadBalance(R"({"Precise": 2, "Size": [1, -1, 1]})");
    EXPECT_EQ(outside.Precise, 1);
    EXPECT_EQ(outside.Size, Engine::Vector3(1, 1, 1)) << "one bad component refuses the whole vector";
    const auto errors = Errors();
    ASSERT_EQ(errors.size(), 2u) << testing::PrintToString(errors);
    EXPECT_NE(errors[0].find("field 'Precise': expected a number from -1 to 1, found 2"), std::string::npos);
    // The message quotes the vector as the file gave it, and not just the component -1 that broke
    // the range.
    EXPECT_NE(errors[1].find("field 'Size': expected a number from 0 to 10, found [1, -1, 1]; it stays [1, 1, 1]"),
              std::string::npos)
        << errors[1];
}

TEST_F(DataChecksTest, ANumberTooLargeForAFloatIsReportedNotTurnedIntoInfinity) {
    // 1e300 is a valid double (the limit is about 1.8e308) but far beyond a float, so it parses
    // and has to be caught when it is narrowed.
    const CheckedBalance balance = ReadBalance(R"({"Loose": 1e300, "Size": [1, 1e300, 1]})");
    EXPECT_EQ(balance.Loose, 0);
    EXPECT_EQ(balance.Size, Engine::Vector3(1, 1, 1));
    const auto errors = Errors();
    ASSERT_EQ(errors.size(), 2u) << testing::PrintToString(errors);
    EXPECT_NE(errors[0].find("field 'Loose': number 1e+300 is too large for this field"), std::string::npos)
        << errors[0];
    // Size also has a range of 0 to 10, yet the expected message is the one about magnitude, so
    // that check has to come before the range.
    EXPECT_NE(errors[1].find("field 'Size': number 1e+300 is too large"), std::string::npos) << errors[1];
}

TEST_F(DataChecksTest, AnEnumerationNumberWithoutANameIsReportedAndTheDefaultStays) {
    struct Case {
        const char* Fields;
        Engine::PrimitiveType Mesh;
        const char* Error;  // empty: accepted
    };
    // The names count from 0, so Box is 0, Plane is 5, and 6 is the first number past the end. 257
    // is 256 + 1, which a single byte would store as 1.
    const std::vector<Case> cases{
        {R"({"Mesh": "Cone"})", Engine::PrimitiveType::Cone, ""},
        {R"({"Mesh": 5})", Engine::PrimitiveType::Plane, ""},
        {R"({"Mesh": 6})", Engine::PrimitiveType::Sphere,
         "field 'Mesh': expected one of Box, Sphere, Capsule, Cylinder, Cone, Plane (or 0 to 5), found 6"},
        {R"({"Mesh": -1})", Engine::PrimitiveType::Sphere, "found -1"},
        {R"({"Mesh": 257})", Engine::PrimitiveType::Sphere, "found 257"},  // would wrap round to Sphere's 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Fields);
        capture.Clear();
        CheckedBalance balance;
        // Starts from Sphere and not from the class default Box, so a refused value that reset the
        // field to 0 would show. For 257 the value can't tell, as a wrapped number would be Sphere
        // too; there the required error line decides.
        balance.Mesh = Engine::PrimitiveType::Sphere;
        EXPECT_EQ(ReadBalance(c.Fields, balance).Mesh, c.Mesh);
        const auto errors = Errors();
        if (std::string(c.Error).empty()) {
            EXPECT_TRUE(errors.empty()) << testing::PrintToString(errors);
        } else {
            ASSERT_EQ(errors.size(), 1u) << testing::PrintToString(errors);
            EXPECT_NE(errors[0].find(c.Error), std::string::npos) << errors[0];
        }
    }
}

TEST_F(DataChecksTest, AListThatMustNotBeEmptyIsReportedWhenEmptyOrLeftOut) {
    struct Case {
        const char* Fields;
        bool Reported;
    };
    // Covers a filled list, a list emptied by the file, and a file that doesn't mention the field
    // at all.
    const std::vector<Case> cases{{R"({"Levels": [4, 5]})", false}, {R"({"Levels": []})", true}, {R"({})", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Fields);
        capture.Clear();
        CheckedBalance noLevels;  // like a list whose default is empty
        // The class default holds one element, so without this the case {} would keep a filled
        // list and have nothing to report.
        noLevels.Levels.clear();
        // The returned record is ignored, since this test is about the log line alone.
        ReadBalance(c.Fields, noLevels);
        EXPECT_EQ(capture.Count("assets/configs/Checked.json: field 'Levels': is empty or missing"), c.Reported ? 1 : 0)
            << testing::PrintToString(capture.Lines());
    }
}

TEST_F(DataChecksTest, ATextTheFieldRefusesIsReportedAndTheDefaultStays) {
    EXPECT_EQ(ReadBalance(R"({"Label": "two words"})").Label, "plain");
    // The words given to Require complete the sentence "the field must be ...", so they have to
    // read well after it.
    EXPECT_EQ(capture.Count("field 'Label': \"two words\" is refused: the field must be one word; it stays \"plain\""),
              1)
        << testing::PrintToString(capture.Lines());
    // A good value must still replace the default, which shows that the check refuses single
    // values and doesn't lock the field.
    EXPECT_EQ(ReadBalance(R"({"Label": "single"})").Label, "single");
}

TEST_F(DataChecksTest, AnOverrideOutsideTheRangeKeepsTheTemplatesValueAndNamesTheObject) {
    assets.Write("templates/Holder.json",
                 R"({"name": "Holder", "components": [{"type": "CheckedHolder", "Count": 7}]})");
    // A scene has to be listed here before LoadScene can find it by name.
    assets.Write("scenes.json", R"({"scenes": ["scenes/Play"]})");
    // The same template is placed twice, once with an override past the limit of 10 and once with
    // one inside it, so the refused 11 can be seen not to affect the other copy.
    assets.Write("scenes/Play.json", R"({"name": "Play", "objects": [
        {"template": "templates/Holder.json", "name": "Far", "set": {"CheckedHolder.Count": 11}},
        {"template": "templates/Holder.json", "name": "Near", "set": {"CheckedHolder.Count": 9}}]})");
    // Created after the files are written, so the scene list exists by the time it is read.
    Engine::SceneFiles files;
    Engine::Runtime runtime;
    runtime.SetSceneSource(&files);
    ASSERT_TRUE(runtime.LoadScene("Play"));
    EXPECT_EQ(runtime.ActiveScene()->Find("Far")->GetComponent<CheckedHolder>()->Count, 7);
    EXPECT_EQ(runtime.ActiveScene()->Find("Near")->GetComponent<CheckedHolder>()->Count, 9);
    // The field is named with its component type, as the key under "set" is, and the value that
    // stays is the template's 7.
    EXPECT_EQ(capture.Count("assets/scenes/Play.json: object 'Far', field 'CheckedHolder.Count': expected a whole "
                            "number from 0 to 10, found 11; it stays 7"),
              1)
        << testing::PrintToString(capture.Lines());
}

TEST_F(DataChecksTest, ANumberBeyondAnyDoubleIsReportedWithItsFileInsteadOfEscapingTheLoader) {
    // 1e999 lies beyond the largest double, about 1.8e308, so the file already fails while being
    // parsed. That is why the error expected below speaks of invalid JSON and not of the range of
    // Seconds.
    assets.Write("configs/Huge.json", R"({"type": "CheckedBalance", "Seconds": 1e999})");
    // Declared outside the macro because ASSERT_NO_THROW puts its statement in a block of its own,
    // where a variable declared inside would end.
    std::shared_ptr<Engine::ScriptableObject> asset;
    ASSERT_NO_THROW(asset = Engine::AssetDatabase::Instance().LoadAsset("configs/Huge.json"));
    EXPECT_FALSE(asset);
    EXPECT_EQ(capture.Count("'configs/Huge.json' is not valid JSON"), 1) << testing::PrintToString(capture.Lines());
}

TEST_F(DataChecksTest, AFileNestedTooDeepIsRefusedBeforeAnythingIsBuilt) {
    // Deep enough to overflow the stack of a recursive builder.
    assets.Write("templates/Abyss.json", Nested(20000));
    GameObject* root = nullptr;
    ASSERT_NO_THROW(root = Engine::AssetDatabase::Instance().LoadTemplate("templates/Abyss.json"));
    EXPECT_FALSE(root);
    EXPECT_EQ(capture.Count("'templates/Abyss.json' nests its values deeper than 256 levels"), 1)
        << testing::PrintToString(capture.Lines());
}

TEST_F(DataChecksTest, ObjectsNestedPastTheLimitAreNotBuiltAndTheRestOfTheSceneIs) {
    assets.Write("scenes.json", R"({"scenes": ["scenes/Deep"]})");
    // The second tree is 65 objects deep, which makes 129 levels of JSON and 131 with the scene
    // around it. That stays below the file limit of 256, so the limit on objects is the one that
    // acts here.
    assets.Write("scenes/Deep.json", "{\"name\": \"Deep\", \"objects\": [" + Nested(Engine::MaxObjectDepth) + ", " +
                                         Nested(Engine::MaxObjectDepth + 1) + ", {\"name\": \"After\"}]}");
    Engine::SceneFiles files;
    Engine::Runtime runtime;
    runtime.SetSceneSource(&files);
    ASSERT_TRUE(runtime.LoadScene("Deep"));
    const Engine::Scene& scene = *runtime.ActiveScene();
    EXPECT_TRUE(scene.Find("After"));
    // The roots are the two trees, in file order, and After. The indexes used below depend on that
    // order.
    ASSERT_EQ(scene.RootCount(), 3);
    // The first tree is exactly at the limit and whole; the second loses its innermost object.
    auto depthOf = [](const GameObject& top) {
        // Starts at 1 to count the top object itself. The walk follows first children only, which
        // is enough because no object in these trees has more than one.
        int depth = 1;
        for (const Engine::Transform* at = &top.GetTransform(); at->ChildCount() > 0; at = &at->GetChild(0)) ++depth;
        return depth;
    };
    EXPECT_EQ(depthOf(scene.GetRoot(0)), Engine::MaxObjectDepth);
    EXPECT_EQ(depthOf(scene.GetRoot(1)), Engine::MaxObjectDepth);
    const auto errors = Errors();
    // One line for the tree that was cut, and none for the tree that ends exactly at the limit.
    ASSERT_EQ(errors.size(), 1u) << testing::PrintToString(errors);
    EXPECT_NE(errors[0].find("assets/scenes/Deep.json: object 'L1/L2/"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("nests deeper than 64 levels"), std::string::npos) << errors[0];
}

TEST_F(DataChecksTest, TemplatesWithinTemplatesCountTowardsTheSameLimit) {
    // Each template holds one object that places the next template: a chain of files.
    const int chain = Engine::MaxObjectDepth + 6;
    for (int i = 0; i < chain; ++i) {
        // T0 becomes {"name": "T0", "children": [{"template": "templates/T1.json"}]}. The last
        // file gets no children, so the chain ends and doesn't point at a file that was never
        // written.
        const std::string next = i + 1 < chain ? R"(, "children": [{"template": "templates/T)" + std::to_string(i + 1) +
                                                     R"(.json"}])"
                                               : "";
        assets.Write("templates/T" + std::to_string(i) + ".json", "{\"name\": \"T" + std::to_string(i) + "\"" + next + "}");
    }
    GameObject* root = nullptr;
    ASSERT_NO_THROW(root = Engine::AssetDatabase::Instance().LoadTemplate("templates/T0.json"));
    ASSERT_TRUE(root) << "the outer templates are built";
    // At least one error is required; the test leaves open whether the cut is reported more than
    // once.
    EXPECT_GE(capture.Count("nests deeper than 64 levels"), 1) << testing::PrintToString(capture.Lines());
}

TEST_F(DataChecksTest, PathsOutOfTheAssetFolderAreRefused) {
    // The three bad entries climb out with "..", start at the root of the disk, and use
    // backslashes: the doubled ones are JSON escapes, so the last path reads a\..\..\b.
    assets.Write("scenes.json", R"({"scenes": ["scenes/Fine", "../../etc/passwd", "/etc/passwd", "a\\..\\..\\b"]})");
    assets.Write("scenes/Fine.json", R"({"name": "Fine", "objects": []})");
    Engine::SceneFiles files;
    ASSERT_EQ(files.Scenes().size(), 1u);
    EXPECT_EQ(files.Scenes()[0].Path, "scenes/Fine");
    // The two counts look for the start of the line and for its reason, so each of the three bad
    // entries must give both.
    EXPECT_EQ(capture.Count("assets/scenes.json: scene '"), 3) << testing::PrintToString(capture.Lines());
    EXPECT_EQ(capture.Count("is not a path inside assets/"), 3);

    std::string error;
    // "configs/../../outside.json" begins inside the folder, but its first ".." only undoes
    // configs and the second leaves assets/. The empty path must be refused with the same message.
    for (const char* path : {"../outside.json", "/etc/hostname", "configs/../../outside.json", ""}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(Engine::AssetDatabase::Instance().ReadJson(path, error));
        EXPECT_NE(error.find("is not a path inside assets/"), std::string::npos) << error;
    }
}

}  // namespace

// The scene list holds the game's scenes, then the demos; both are found by name or
// path, and a bad entry in either is reported without losing the rest.
TEST_F(DataChecksTest, TheSceneListReadsTheGamesScenesThenTheDemosAndReportsABadEntry) {
    // The list holds a // comment on purpose: the reader has to accept it, although plain JSON has
    // none.
    assets.Write("scenes.json", R"({
        // the game's own
        "scenes": ["play/Camp", 7],
        "demos": ["demos/Walk", "../Outside"]
    })");
    Engine::SceneFiles files;
    // A scene's name is the last part of its path, so play/Camp becomes Camp. The two bad entries
    // leave no gap in the list.
    EXPECT_EQ(files.Names(), "Camp, Walk");
    Engine::SceneSource::Entry entry;
    ASSERT_TRUE(files.Resolve("Walk", entry));
    EXPECT_EQ(entry.Path, "demos/Walk");
    EXPECT_TRUE(files.Resolve("demos/Walk.json", entry));
    EXPECT_EQ(capture.Count("assets/scenes.json: a scene is named by its path, found 7"), 1)
        << testing::PrintToString(capture.Lines());
    EXPECT_EQ(capture.Count("field 'demos': scene '../Outside' is not a path inside assets/"), 1)
        << testing::PrintToString(capture.Lines());

    // Replaces the list on disk; a new SceneFiles is made below to read it, as the one above was
    // built from the old text.
    assets.Write("scenes.json", R"({"scenes": ["play/Camp"], "demos": "demos/Walk"})");
    // A list that is no list is reported too, and the game's scenes stay.
    EXPECT_EQ(Engine::SceneFiles().Names(), "Camp");
    // The capture still holds the errors of the first list, but this message can't be among them,
    // because "demos" was a proper list there.
    EXPECT_EQ(capture.Count("field 'demos': expected a list of scene paths"), 1) << testing::PrintToString(capture.Lines());
}
