// Loading designer data: scenes, templates and configuration assets from JSON
// through the type registry, reporting bad data by file, object and field, and
// copying templates with their internal references re-pointed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/Instantiate.h"
#include "engine/data/SceneFiles.h"
#include "engine/data/TypeRegistry.h"

namespace {

using Engine::GameObject;

// The order counts: the names given to ENGINE_ENUM_NAMES further down are matched by position.
enum class BalanceKind { First, Second };

// A plain struct with no engine base class. Describe is all it needs to be read and written as a
// nested field of TestBalance.
struct InnerRecord {
    int Weight = 0;
    // std::vector<bool> packs its elements into bits and hands out proxies, not bool references,
    // so code that reads a list element by element has to treat it differently from other vectors.
    std::vector<bool> Flags;
    template <class B>
    static void Describe(B& type) {
        type.Field("Weight", &InnerRecord::Weight).Field("Flags", &InnerRecord::Flags);
    }
};

class TestBalance : public Engine::ScriptableObject {
public:
    float Speed = 1;
    int Count = 0;
    BalanceKind Kind = BalanceKind::First;
    std::vector<std::string> Names;
    InnerRecord Inner;
    // A reference to another asset, kept as a path in JSON. Copies of this record share the asset
    // it points to.
    std::shared_ptr<TestBalance> Next;
    template <class B>
    static void Describe(B& type) {
        type.Field("Speed", &TestBalance::Speed)
            .Field("Count", &TestBalance::Count)
            .Field("Kind", &TestBalance::Kind)
            .Field("Names", &TestBalance::Names)
            .Field("Inner", &TestBalance::Inner)
            .Field("Next", &TestBalance::Next);
    }
};

class TestHolder : public Engine::Component {
public:
    int Count = 0;
    // Partner refers to an object and Self to a component, so both kinds of reference are followed
    // when a template is copied.
    Engine::Ref<GameObject> Partner;
    Engine::Ref<TestHolder> Self;
    std::shared_ptr<TestBalance> Balance;
    Engine::Color Tint;
    // Not listed in Describe, so it is no field for files to set; it only counts the calls of
    // Press.
    int Pressed = 0;
    void Press() { ++Pressed; }
    template <class B>
    static void Describe(B& type) {
        // These names are the keys used in the files and in errors, such as 'TestHolder.Count'.
        // Press is registered as an operation, which lets CallMethod and InvokeMethod reach it by
        // its text name.
        type.Field("Count", &TestHolder::Count)
            .Field("Partner", &TestHolder::Partner)
            .Field("Self", &TestHolder::Self)
            .Field("Balance", &TestHolder::Balance)
            .Field("Tint", &TestHolder::Tint)
            .Method("Press", &TestHolder::Press);
    }
};

}  // namespace

// Stands outside the unnamed namespace, which is closed above and opened again below for it.
// "First" belongs to value 0 and "Second" to value 1, so a new enumerator needs its name in the
// same place.
ENGINE_ENUM_NAMES(BalanceKind, "First", "Second");

namespace {

// Points the asset database at the test assets for one test.
struct TestAssets {
    TestAssets() {
        Engine::TypeRegistry::Instance().RegisterAsset<TestBalance>();
        Engine::TypeRegistry::Instance().RegisterComponent<TestHolder>();
        Engine::AssetDatabase::Instance().SetRoot(OMBRASK_TEST_ASSETS_DIR);
        // Assets are kept by path, so anything loaded under an earlier root has to go, or the same
        // path could return the old file's contents.
        Engine::AssetDatabase::Instance().Clear();
    }
    // The database is a single shared instance that outlives the test, so the root must be put
    // back for the tests that run afterwards.
    ~TestAssets() { Engine::AssetDatabase::Instance().SetRoot(OMBRASK_DEFAULT_ASSETS_DIR); }
};

class DataLoadingTest : public ::testing::Test {
protected:
    void SetUp() override { runtime.SetSceneSource(&files); }

    // Declared first so that the asset root already points at the test folder when the scene list
    // is built.
    TestAssets assets;
    Engine::Runtime runtime;
    Engine::SceneFiles files;
};

TEST_F(DataLoadingTest, AScenePlacesObjectsWithTheirFieldsReferencesAndTemplateCopies) {
    ASSERT_TRUE(runtime.LoadScene("Good"));
    Engine::Scene& scene = *runtime.ActiveScene();
    GameObject& root = *scene.Find("Root");
    EXPECT_EQ(root.Tag(), "root");
    // The direction is computed from a rotation, so it is compared with a tolerance and not
    // exactly.
    EXPECT_NEAR(root.GetTransform().Forward().x, 1.0f, 1e-5f);
    auto& holder = *root.GetComponent<TestHolder>();
    EXPECT_EQ(holder.Count, 2);
    EXPECT_EQ(holder.Partner.Get(), scene.Find("Root/Kid"));
    EXPECT_FALSE(scene.Find("Root/Kid")->ActiveSelf());
    EXPECT_FALSE(scene.Find("Root/Kid")->GetComponent<TestHolder>()->Enabled());
    // The green channel is 128 of 255, about 0.502. The float literal matters: 128 / 255 in whole
    // numbers would be 0.
    EXPECT_EQ(holder.Tint, (Engine::Color{1, 128.0f / 255, 0, 1}));

    ASSERT_TRUE(holder.Balance);
    const TestBalance& balance = *holder.Balance;
    EXPECT_EQ(balance.Speed, 2.5f);
    EXPECT_EQ(balance.Kind, BalanceKind::Second);
    EXPECT_EQ(balance.Names, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(balance.Inner.Flags, (std::vector<bool>{true, false, true}));
    ASSERT_TRUE(balance.Next);
    EXPECT_EQ(balance.Next->Count, 1);

    // The template copy got its overrides, and its references point into the copy.
    GameObject& copy = *scene.Find("Copy");
    EXPECT_EQ(copy.Tag(), "pair");
    auto& copyHolder = *copy.GetComponent<TestHolder>();
    EXPECT_EQ(copyHolder.Count, 9);
    // A reference left as it was in the template would give the template's own child here, and not
    // the one found in the scene.
    EXPECT_EQ(copyHolder.Partner.Get(), scene.Find("Copy/Half"));
    EXPECT_EQ(copyHolder.Self.Get(), &copyHolder);
    EXPECT_EQ(scene.Find("Copy/Half")->GetComponent<TestHolder>()->Count, 8);
    EXPECT_EQ(scene.Find("Copy/Half")->GetTransform().Position(), Engine::Vector3(5, 1, 0));
}

TEST_F(DataLoadingTest, BadDataIsReportedByFileObjectAndFieldAndTheRestStillLoads) {
    Engine::LogCapture capture;
    ASSERT_TRUE(runtime.LoadScene("scenes/Broken"));
    // The lines are compared by index, so their order is part of the test. B's Partner comes last,
    // after the lines for C, D and E: a path to another object is looked up once the objects are
    // there, so it may name one placed later.
    const std::vector<std::string> expected = {
        "assets/scenes/Broken.json: object 'A', field 'NoSuchType': unknown component type 'NoSuchType'",
        "assets/scenes/Broken.json: object 'B', field 'TestHolder.Count': expected a whole number, found a text",
        "assets/scenes/Broken.json: object 'B', field 'TestHolder.Nope': TestHolder has no such field",
        "assets/scenes/Broken.json: object 'C', field 'TestHolder.Balance': cannot open 'configs/Absent.json'",
        "assets/scenes/Broken.json: object 'D', field 'colour': objects have no such key",
        "assets/scenes/Broken.json: object 'GameObject', field 'template': cannot open 'templates/Absent.json'",
        "assets/scenes/Broken.json: object 'E', field 'TestHolder.Balance': '../outside.json' is not a path inside "
        "assets/",
        "assets/scenes/Broken.json: object 'B', field 'TestHolder.Partner': no object at path 'Nowhere'",
    };
    const std::vector<std::string> errors = capture.Lines(Engine::LogLevel::Error);
    // Must hold before the loop, which indexes errors by the size of the expected list.
    ASSERT_EQ(errors.size(), expected.size()) << testing::PrintToString(errors);
    // Only the start of each line is compared, so a message may add further detail after the
    // expected text.
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(errors[i].substr(0, expected[i].size()), expected[i]) << errors[i];
    // Everything well formed is there: D's holder, B's holder with its defaults.
    Engine::Scene& scene = *runtime.ActiveScene();
    // D had an unknown key and still got its component with the value from the file, while B's
    // text for Count was refused and left the default 0.
    EXPECT_EQ(scene.Find("D")->GetComponent<TestHolder>()->Count, 5);
    EXPECT_EQ(scene.Find("B")->GetComponent<TestHolder>()->Count, 0);
    EXPECT_EQ(scene.Find("A")->ComponentCount(), 0);
}

TEST_F(DataLoadingTest, AMissingOrUnparsableSceneFailsToLoadWithAClearMessage) {
    struct Case {
        const char* Scene;
        const char* Message;
    };
    // Three different failures: a listed file that can't be parsed, a listed file that doesn't
    // exist, and a name that isn't listed.
    const Case cases[] = {
        {"NotJson", "is not valid JSON"},
        {"Missing", "cannot open 'scenes/Missing.json'"},
        {"Unlisted", "couldn't be loaded because it is not in the scene list"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Scene);
        // Made inside the loop, so each case sees only its own messages.
        Engine::LogCapture capture;
        EXPECT_FALSE(runtime.LoadScene(c.Scene));
        EXPECT_TRUE(capture.Contains(c.Message)) << testing::PrintToString(capture.Lines());
    }
}

// A player names a scene by its name, its path in the list, or its file as a shell
// completes it; anything else is no scene.
TEST_F(DataLoadingTest, ASceneIsFoundByItsNameItsPathOrItsFile) {
    const std::filesystem::path good = std::filesystem::path(OMBRASK_TEST_ASSETS_DIR) / "scenes" / "Good.json";
    struct Case {
        std::string Given;
        const char* Found;  // the scene's name; null: none
    };
    // The extension is optional only for a path as the list writes it: "scenes/Good" is found,
    // while the full path on disk without ".json" is not.
    const Case cases[] = {
        {"Good", "Good"},
        {"scenes/Good", "Good"},
        {"scenes/Good.json", "Good"},
        {good.string(), "Good"},
        {std::filesystem::relative(good).string(), "Good"},  // from the working directory
        {(good.parent_path() / ".." / "scenes" / "Good.json").string(), "Good"},
        {"scenes/Missing.json", "Missing"},  // listed; its file is missing, as with "scenes/Missing"
        {"Good.json", nullptr},
        {"scenes/Good.js", nullptr},
        {(good.parent_path() / "Good").string(), nullptr},
        {(good.parent_path().parent_path() / "scenes.json").string(), nullptr},  // a file, but not a listed scene's
        {"scenes/Unlisted.json", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Given);
        Engine::SceneSource::Entry entry;
        EXPECT_EQ(files.Resolve(c.Given, entry), c.Found != nullptr);
        // The name is compared only for scenes that should be found, because a std::string must
        // not be compared with a null pointer.
        if (c.Found) {
            EXPECT_EQ(entry.Name, c.Found);
        }
    }
    ASSERT_TRUE(runtime.LoadScene(std::filesystem::relative(good).string()));
    EXPECT_EQ(runtime.ActiveScene()->Name(), "Good");
    // Broken, NotJson and Missing are named as well, so the names come from the list and don't
    // depend on the scene files being readable or present.
    EXPECT_EQ(files.Names(), "Good, Broken, NotJson, Missing, RenderCheck");
}

TEST_F(DataLoadingTest, InstantiateCopiesFieldsAndRepointsOnlyReferencesInsideTheCopy) {
    runtime.CreateScene("Play");
    GameObject* original = Engine::AssetDatabase::Instance().LoadTemplate("templates/Pair.json");
    ASSERT_TRUE(original);
    GameObject& outsider = GameObject::Create("outsider");
    // This changes the template itself before it is copied, so the copy has to bring the outside
    // reference along as it is.
    original->GetComponent<TestHolder>()->Partner = outsider;  // a reference out of the tree stays

    GameObject& copy = Engine::Instantiate(*original, {1, 0, 0}, Engine::Math::Identity());
    EXPECT_EQ(copy.Name(), "Pair(Clone)");
    EXPECT_TRUE(copy.ActiveInHierarchy());
    auto& holder = *copy.GetComponent<TestHolder>();
    EXPECT_EQ(holder.Count, 4);
    EXPECT_EQ(holder.Partner.Get(), &outsider);
    // Self pointed at the template's own component, which lies inside the copied tree, so it must
    // now point at the copy's.
    EXPECT_EQ(holder.Self.Get(), &holder);
    // The template itself never runs and is untouched by changes to the copy.
    holder.Count = 100;
    // Would read 100 if the copy shared its fields with the template.
    EXPECT_EQ(original->GetComponent<TestHolder>()->Count, 4);
    EXPECT_FALSE(original->GetComponent<TestHolder>()->IsActiveAndEnabled());
}

TEST_F(DataLoadingTest, AnAssetCopyHasTheSameValuesAndChangesOnItsOwn) {
    auto balance = Engine::AssetDatabase::Instance().Load<TestBalance>("configs/Balance.json");
    ASSERT_TRUE(balance);
    EXPECT_EQ(balance->Name(), "Balance");
    // CloneAsset works on the base type, so the result is cast back. A copy that lost its real
    // type would give null and stop at the next line.
    auto copy = std::dynamic_pointer_cast<TestBalance>(Engine::TypeRegistry::Instance().CloneAsset(*balance));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->Count, 7);
    EXPECT_EQ(copy->Next, balance->Next);  // a referenced asset is shared, not copied
    copy->Count = 70;
    EXPECT_EQ(balance->Count, 7);
    // The same file gives the same shared asset.
    EXPECT_EQ(Engine::AssetDatabase::Instance().Load<TestBalance>("configs/Balance.json"), balance);
}

TEST_F(DataLoadingTest, RegisteredOperationsAreCalledByName) {
    runtime.CreateScene("Play");
    TestHolder& holder = GameObject::Create("button target").AddComponent<TestHolder>();
    EXPECT_TRUE(Engine::CallMethod(holder, "Press"));
    // Queues a second call 0.05 seconds ahead. The four frames run below have to cover that delay,
    // and the expected 2 is the direct call plus this one.
    Engine::InvokeMethod(holder, "Press", 0.05f);
    runtime.RunFrames(4);
    EXPECT_EQ(holder.Pressed, 2);
    Engine::LogCapture capture;
    EXPECT_FALSE(Engine::CallMethod(holder, "Missing"));
    EXPECT_TRUE(capture.Contains("has no operation 'Missing'"));
}

TEST_F(DataLoadingTest, WrittenFieldsReadBackToTheSameValues) {
    auto balance = Engine::AssetDatabase::Instance().Load<TestBalance>("configs/Balance.json");
    // Starts as an object because the fields are written into it by key.
    Engine::Json out = Engine::Json::object();
    Engine::WriteFields(Engine::Reflect<TestBalance>(), balance.get(), out);
    // An enumeration is written by its name and a referenced asset by its path, so the output has
    // the same form as a hand-written file.
    EXPECT_EQ(out["Kind"], "Second");
    EXPECT_EQ(out["Next"], "configs/Other.json");
    // A new record with the class defaults, so any value that matches below must have come through
    // the written JSON.
    TestBalance again;
    // Only a label for error lines; no file of that name is opened.
    Engine::LoadContext context("(written)");
    Engine::ReadFields(Engine::Reflect<TestBalance>(), &again, out, context);
    EXPECT_EQ(context.ErrorCount(), 0);
    EXPECT_EQ(again.Inner.Flags, balance->Inner.Flags);
    EXPECT_EQ(again.Names, balance->Names);
    // Reading the path back gives the very same shared asset, so comparing the pointers is enough.
    EXPECT_EQ(again.Next, balance->Next);
}

}  // namespace
