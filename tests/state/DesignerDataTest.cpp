// The game's own designer data refuses values that would break play: balance
// numbers out of their range in the configuration assets and in scene components,
// a save name that leaves the data directory, and a campaign without missions.
// Each is one error line naming the file, the object and the field, and the value
// the game then plays with is the field's default.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/ObjectBuilder.h"
#include "engine/data/SceneFiles.h"
#include "engine/data/TypeRegistry.h"
#include "app/GameTypes.h"
#include "framework/ToolSaver.h"
#include "state/ConfigMain.h"
#include "state/DataGameState.h"
#include "state/GameSettings.h"
#include "tests/support/TempAssets.h"
#include "tests/support/TempDataDir.h"

namespace {

namespace fs = std::filesystem;
using Template::Configs::ConfigMain;
using Template::Configs::GameSettings;
using Template::Data::DataGameState;
using Velkor::Common::ToolSaver;
using Engine::GameObject;

// The test's own assets folder, which knows every type of the game.
class GameAssets : public OmbraskTests::TempAssets {
public:
    // The constructor fills the type registry before a test writes or loads anything. The fixture
    // looks types up by name and by component, so a lookup made earlier would find nothing.
    GameAssets() : TempAssets("ombrask-designer") { Velkor::Common::RegisterGameTypes(); }
    // Hides the base's text version so that tests can hand over JSON directly. The call has to be
    // qualified: a plain Write would find this overload again, since a string converts to Json,
    // and would call itself without end.
    void Write(const std::string& path, const Engine::Json& json) const { TempAssets::Write(path, json.dump()); }
};

// Each test gets its own folder and its own log capture, so error lines and written files don't
// carry over from one test to the next.
class DesignerDataTest : public ::testing::Test {
protected:
    // The asset at `path` written with `fields` (and a one-mission campaign for ConfigMain).
    std::shared_ptr<Engine::ScriptableObject> LoadAsset(const std::string& path, const std::string& type,
                                                        Engine::Json fields) {
        // Set after the caller's fields, so the type argument wins over any "type" among them.
        fields["type"] = type;
        // A campaign without missions logs an error of its own, which would spoil tests that
        // expect exactly one. One empty mission object keeps it quiet, and a list the caller
        // supplied is left as it is.
        if (type == "ConfigMain" && !fields.contains("MissionsList"))
            fields["MissionsList"] = Engine::Json::array({Engine::Json::object()});
        assets.Write(path, fields);
        return Engine::AssetDatabase::Instance().LoadAsset(path);
    }
    // The written form of `field` of the first component of `object`.
    static Engine::Json WrittenField(Engine::Component& component, const std::string& field) {
        // typeid on a reference gives the type of the actual object, so the concrete component is
        // looked up and not its base.
        const Engine::ComponentType* type = Engine::TypeRegistry::Instance().FindComponent(typeid(component));
        Engine::Json out = Engine::Json::object();
        // Comparing values in their written JSON form lets one comparison serve whole numbers,
        // fractions and vectors alike.
        Engine::WriteFields(*type->Info, type->Self(&component), out);
        // A field that was not written comes back as null, because operator[] on a non-const
        // object adds the missing key.
        return out[field];
    }

    // Built before the capture, so anything logged while the types register stays out of the lines
    // the tests count.
    GameAssets assets;
    Engine::LogCapture capture;
};

// One row of the range table. Value is parsed as JSON, so the same column can hold -5, 1.5 or a
// vector such as [1, -2, 1]. Allowed is matched as text against the error line, so it has to
// follow the wording of the message exactly.
struct RangeCase {
    bool Asset;         // a configuration asset, else a component of a scene object
    const char* Type;
    const char* Field;
    const char* Value;  // JSON
    const char* Allowed;
};

// Values designers have typed by mistake; each would break play if it were taken.
const std::vector<RangeCase> kRangeCases{
    {true, "ConfigMain", "PeopleInOneHouse", "-5", "from 0 to 1000"},
    {true, "ConfigMain", "CavemenHP", "-1", "from 1 to 100000"},
    {true, "ConfigMain", "WheatGrowthTimeS", "-30", "from 0 to 86400"},
    {true, "ConfigMain", "PeopleStartPrice", "-50", "from 0 to 1000000"},
    {true, "ConfigMain", "PeoplePriceStep", "2000000000", "from 0 to 1000000"},
    {true, "ConfigMain", "PeopleStartMaxCount", "0", "from 1 to 1000"},
    {true, "ConfigMain", "WoodChopIntervalS", "-1", "from 0 to 3600"},
    {true, "ConfigMain", "WoodFindRadius", "-10", "from 0 to 1000"},
    {true, "ConfigMain", "SpearShotRadius", "1000000", "from 0 to 1000"},
    {true, "ConfigMain", "SpearShotIntervalS", "-2", "from 0 to 3600"},
    {true, "ConfigMain", "InterCooldownS", "-30", "from 0 to 86400"},
    {true, "ConfigMain", "RevivePercentage", "1.5", "from 0 to 1"},
    {true, "ConfigMain", "Multiplier", "-2", "from 0 to 1000"},
    {true, "ConfigMain", "LoseCollectTimerS", "-3", "from 0 to 3600"},
    {true, "ConfigMain", "NeutralUnitCatchRadius", "-3", "from 0 to 1000"},
    {true, "GameSettings", "TargetFrameRate", "100000", "from -1 to 1000"},
    {false, "MeshRenderer", "Segments", "100000000", "from 0 to 64"},
    {false, "MeshRenderer", "Size", "[1, -2, 1]", "from 0 to 10000"},
    {false, "TreeController", "WoodCapacity", "-20", "from 0 to 100000"},
    {false, "AnimalController", "TotalHealth", "0", "from 1 to 100000"},
    {false, "AnimalController", "ResMeat", "-1", "from 0 to 10000"},
    {false, "CollectablePool", "PreloadCapacity", "100000000", "from 0 to 10000"},
    {false, "SpearPool", "PreloadCapacity", "-1", "from 0 to 10000"},
    {false, "ParticleBurst", "Count", "1000000", "from 0 to 10000"},
    {false, "NavMeshSurface", "CellSize", "0", "from 0.05 to 2"},
    {false, "NavMeshAgent", "Speed", "-3.5", "from 0 to 1000"},
    {false, "Camera", "FieldOfView", "0", "from 1 to 179"},
    {false, "Rigidbody", "Mass", "0", "from 0.0001 to 1000000"},
};

// Both branches fill the same three results: the value played, the default expected and the start
// of the error line. The checks after them are then shared by assets and components.
TEST_F(DesignerDataTest, ANumberOutOfItsRangeIsReportedByFileObjectAndFieldAndTheDefaultIsPlayed) {
    for (const RangeCase& c : kRangeCases) {
        const std::string name = std::string(c.Type) + "." + c.Field;
        SCOPED_TRACE(name + " = " + c.Value);
        // Drops the lines of the previous row, because each row must produce exactly one error.
        capture.Clear();
        const Engine::Json value = Engine::Json::parse(c.Value);
        Engine::Json played, expected;
        std::string where;
        if (c.Asset) {
            // The asset rows all name different fields, so each gets its own file and never meets
            // an asset loaded for an earlier row.
            const std::string path = std::string("configs/") + c.Field + ".json";
            auto asset = LoadAsset(path, c.Type, {{c.Field, value}});
            ASSERT_TRUE(asset);
            const Engine::AssetType* type = Engine::TypeRegistry::Instance().FindAsset(c.Type);
            // A new instance that has read no file still holds the defaults set in code. Taking
            // the expected value from it means that a changed default needs no change in this
            // table.
            auto fresh = type->Make();
            Engine::Json out = Engine::Json::object(), defaults = Engine::Json::object();
            Engine::WriteFields(*type->Info, type->Self(asset.get()), out);
            Engine::WriteFields(*type->Info, type->Self(fresh.get()), defaults);
            played = out[c.Field];
            expected = defaults[c.Field];
            where = "assets/" + path + ": field '" + name + "': ";
        } else {
            Engine::Scene scene("Probe", "", false);
            // The description is built in memory and no scene file is written. The path given here
            // is what the error line must name, with "assets/" in front of it.
            Engine::LoadContext context("scenes/Probe.json");
            Engine::Json description = {{"name", "Probe"},
                                        {"components", Engine::Json::array({{{"type", c.Type}, {c.Field, value}}})}};
            GameObject* object = Engine::BuildObject(description, scene, nullptr, context);
            ASSERT_TRUE(object);
            // The component must still be built despite its bad value, and being the only one it
            // is the one at index 0.
            ASSERT_EQ(object->ComponentCount(), 1);
            played = WrittenField(object->GetComponentAt(0), c.Field);
            // The same component without the field shows the default. It is built before the error
            // lines are read, so a complaint about the default itself would push the count past
            // one.
            Engine::LoadContext plainContext("scenes/Plain.json");
            GameObject* plain = Engine::BuildObject(
                {{"name", "Plain"}, {"components", Engine::Json::array({{{"type", c.Type}}})}}, scene, nullptr,
                plainContext);
            expected = WrittenField(plain->GetComponentAt(0), c.Field);
            where = "assets/scenes/Probe.json: object 'Probe', field '" + name + "': ";
        }
        // The whole field is compared. For Size, given as [1, -2, 1], the good parts are not kept
        // either: the vector has to equal the default one.
        EXPECT_EQ(played, expected) << "the default is played";
        const auto errors = capture.Lines(Engine::LogLevel::Error);
        // Must be fatal, since the next checks read errors[0].
        ASSERT_EQ(errors.size(), 1u) << testing::PrintToString(errors);
        EXPECT_NE(errors[0].find(where), std::string::npos) << errors[0];
        // The range and the start of the found value are matched as one piece. For CavemenHP the
        // line has to contain "from 1 to 100000, found ".
        EXPECT_NE(errors[0].find(std::string(c.Allowed) + ", found "), std::string::npos) << errors[0];
    }
}

// The bad numbers sit at different depths: one directly in the second mission and two in records
// nested inside it. The first mission is in range throughout and shows that its neighbour's errors
// don't touch it.
TEST_F(DesignerDataTest, MissionRecordsCheckTheirNumbersInsideTheCampaignList) {
    auto asset = LoadAsset("configs/Campaign.json", "ConfigMain",
                           {{"MissionsList", Engine::Json::parse(R"([
                               {"MissionName": "fine", "IndexOnScene": 2, "MissionTask": {"Value": 30}},
                               {"MissionName": "odd", "IndexOnScene": -1, "Requirements": {"ResPeople": -4},
                                "MissionTask": {"Value": -30}}])")}});
    // LoadAsset returns the base type, and the cast also proves that the file produced a
    // ConfigMain.
    auto config = std::dynamic_pointer_cast<ConfigMain>(asset);
    ASSERT_TRUE(config);
    ASSERT_EQ(config->MissionsList.size(), 2u);
    EXPECT_EQ(config->MissionsList[0].IndexOnScene, 2);
    EXPECT_EQ(config->MissionsList[0].MissionTask.Value, 30);
    EXPECT_EQ(config->MissionsList[1].MissionName, "odd") << "the mission stays, with defaults for its bad numbers";
    EXPECT_EQ(config->MissionsList[1].IndexOnScene, 0);
    EXPECT_EQ(config->MissionsList[1].Requirements.ResPeople, 0);
    EXPECT_EQ(config->MissionsList[1].MissionTask.Value, 0);
    // The closing quote ends each field path, so a longer path that merely starts the same way
    // would not match. The index in the path tells a designer which mission to look at.
    for (const char* field : {"MissionsList[1].IndexOnScene'", "MissionsList[1].Requirements.ResPeople'",
                              "MissionsList[1].MissionTask.Value'"})
        EXPECT_EQ(capture.Count(std::string("assets/configs/Campaign.json: field 'ConfigMain.") + field), 1)
            << field << testing::PrintToString(capture.Lines());
}

TEST_F(DesignerDataTest, ACampaignWithoutMissionsIsReportedWhenItsConfigLoads) {
    struct Case {
        const char* Name;
        Engine::Json Fields;
    };
    // The null only marks the second case. It is erased before the file is written, so the loader
    // sees no MissionsList at all.
    const std::vector<Case> cases{{"Empty", {{"MissionsList", Engine::Json::array()}}},
                                  {"Missing", {{"MissionsList", nullptr}}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        capture.Clear();
        // Copied because the cases are const, while operator[] and erase need an object they can
        // change.
        Engine::Json fields = c.Fields;
        if (fields["MissionsList"].is_null()) fields.erase("MissionsList");
        const std::string path = std::string("configs/") + c.Name + ".json";
        // Written by hand: LoadAsset would supply a mission.
        fields["type"] = "ConfigMain";
        assets.Write(path, fields);
        auto config = Engine::AssetDatabase::Instance().Load<ConfigMain>(path);
        ASSERT_TRUE(config) << "the rest of the config is still there";
        EXPECT_EQ(capture.Count("assets/" + path + ": field 'ConfigMain.MissionsList': is empty or missing"), 1)
            << testing::PrintToString(capture.Lines());
        EXPECT_NO_THROW(config->GetMission(0)) << "play goes on without a mission rather than stopping";
    }
}

// The same names go through the asset loader and directly through ToolSaver::IsStem, so the two
// must agree on every one.
TEST_F(DesignerDataTest, ASaveNameThatLeavesTheDataDirectoryIsRefusedAndTheDefaultStays) {
    struct Case {
        const char* Stem;
        bool Accepted;
    };
    // One leading slash is accepted, and so is a folder below the data directory.
    // "/slot/../../evil" goes down one level and up two, so it ends outside. "//etc/evil" is still
    // absolute after its first slash, and joining an absolute path to a directory replaces the
    // directory. Backslashes are refused as a way up too.
    const std::vector<Case> cases{
        {"/saves", true},       {"saves", true},          {"/slot1/saves", true}, {"/../../evil", false},
        {"../evil", false},     {"/slot/../../evil", false}, {"", false},          {"/", false},
        {"//etc/evil", false},  {"/..\\..\\evil", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("PathSaves = \"") + c.Stem + "\"");
        capture.Clear();
        // The position in the list numbers the files, Settings0.json and so on, so each case loads
        // its own. This needs c to be a reference into the vector.
        auto settings = std::dynamic_pointer_cast<GameSettings>(
            LoadAsset("configs/Settings" + std::to_string(&c - cases.data()) + ".json", "GameSettings",
                      {{"PathSaves", c.Stem}}));
        ASSERT_TRUE(settings);
        // An accepted name is kept as typed: "saves" does not gain a slash.
        EXPECT_EQ(settings->PathSaves, c.Accepted ? c.Stem : "/saves");
        EXPECT_EQ(capture.Count("field 'GameSettings.PathSaves': \"" + std::string(c.Stem) + "\" is refused"),
                  c.Accepted ? 0 : 1)
            << testing::PrintToString(capture.Lines());
        EXPECT_EQ(ToolSaver::IsStem(c.Stem), c.Accepted);
    }
}

TEST_F(DesignerDataTest, SaveFilesAreNamedInsideTheDataDirectoryOrNotAtAll) {
    // Gives the save paths a known root to be compared with.
    OmbraskTests::TempDataDir dir;
    // The settings' form and the bare form name the same file.
    EXPECT_EQ(ToolSaver::PathFor<DataGameState>("/saves"), dir.Root / "saves_DataGameState");
    EXPECT_EQ(ToolSaver::PathFor<DataGameState>("saves"), dir.Root / "saves_DataGameState");
    // A slash inside the name becomes a folder, and the type's name is added to the last part.
    EXPECT_EQ(ToolSaver::JsonPathFor<DataGameState>("/slot1/saves"), dir.Root / "slot1" / "saves_DataGameState.json");
    for (const char* stem : {"/../../evil", "", "/", "//etc/evil"}) {
        SCOPED_TRACE(stem);
        EXPECT_THROW(ToolSaver::PathFor<DataGameState>(stem), std::invalid_argument);
    }
    // Clearing the saves with such a name deletes nothing, and says so.
    GameSettings settings;
    // Set directly on the object, so the check made while loading an asset is bypassed and
    // ClearSaves itself meets the name.
    settings.PathSaves = "/../evil";
    // This is where the name would lead if it were simply joined to the data directory, so a
    // deletion there would show.
    const fs::path outside = dir.Root.parent_path() / "evil_DataGameState";
    std::ofstream(outside) << "not the game's";
    EXPECT_NO_THROW(settings.ClearSaves());
    EXPECT_TRUE(fs::exists(outside));
    EXPECT_EQ(capture.Count("the save name '/../evil' does not stay inside the data directory"), 1);
    // The file lies beside the test's directory and not in it, so it is removed by hand.
    fs::remove(outside);
}

TEST_F(DesignerDataTest, TheShippedAssetsLoadWithoutReports) {
    Engine::AssetDatabase& database = Engine::AssetDatabase::Instance();
    // From here the shared database reads the shipped assets and no longer the fixture's own
    // folder.
    database.SetRoot(OMBRASK_DEFAULT_ASSETS_DIR);
    // Every configuration asset, then every scene built object by object, as a scene load builds it.
    for (const auto& entry : fs::recursive_directory_iterator(OMBRASK_DEFAULT_ASSETS_DIR)) {
        // The generic form uses forward slashes on every platform, which the prefix tests below
        // depend on.
        const std::string path = fs::relative(entry.path(), OMBRASK_DEFAULT_ASSETS_DIR).generic_string();
        if ((!path.starts_with("configs/") && !path.starts_with("items/")) || entry.path().extension() != ".json")
            continue;
        std::string error;
        const std::optional<Engine::Json> json = database.ReadJson(path, error);
        if (!json || !json->is_object() || !json->contains("type")) continue;  // models, animators: not assets
        EXPECT_TRUE(database.LoadAsset(path)) << path;
    }
    const Engine::SceneFiles files;
    // With an empty list the loop below would pass without having checked a scene.
    ASSERT_FALSE(files.Scenes().empty());
    for (const auto& listed : files.Scenes()) {
        SCOPED_TRACE(listed.Path);
        std::string error;
        // Listed paths carry no extension, so it is added here and again for the context.
        const std::optional<Engine::Json> json = database.ReadJson(listed.Path + ".json", error);
        ASSERT_TRUE(json) << error;
        Engine::Scene scene(listed.Name, listed.Path, false);
        Engine::LoadContext context(listed.Path + ".json");
        context.SetScene(&scene);
        // All objects of a scene share one context, so its deferred work and its error count cover
        // the scene as a whole.
        for (const Engine::Json& object : (*json)["objects"]) Engine::BuildObject(object, scene, nullptr, context);
        // Runs after the last object is built and before the count is read, so errors found in the
        // deferred work are counted too.
        context.RunDeferred();
        EXPECT_EQ(context.ErrorCount(), 0);
    }
    // The capture has been running since the fixture was built, so this covers the configuration
    // assets as well as the scenes.
    EXPECT_TRUE(capture.Lines(Engine::LogLevel::Error).empty())
        << testing::PrintToString(capture.Lines(Engine::LogLevel::Error));
}

}  // namespace
