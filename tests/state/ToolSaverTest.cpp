// The record saver with the game's one record, the game state: where the files
// are, what reads back, what a missing, damaged or unwritable save does, the
// backup of the last good save, how a save that does not read is moved aside, the
// JSON form, the cache, and the settings' command that clears the save.
#include <gtest/gtest.h>

#include "tests/support/FailingDisk.h"
#include "tests/support/TempDataDir.h"
#include <nlohmann/json.hpp>

#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/nrbf/NrbfWriter.h"
#include "engine/platform/DataDirectory.h"
#include "framework/ToolSaver.h"
#include "state/GameSettings.h"
#include "state/GameStateFormat.h"

// A record whose binary form cannot be read back: its decoder gives up with an exception.
namespace ToolSaverTests {
// It lives in a named namespace so that the specialization below, which stands outside the unnamed
// one, can refer to it.
struct Fragile {};
}  // namespace ToolSaverTests

// Has to come before the first Save or Load of Fragile, because the saver picks the format when
// those templates are instantiated.
template <>
struct Velkor::Common::SaveFormat<ToolSaverTests::Fragile> {
    static std::string Encode(const ToolSaverTests::Fragile&) { return "fragile"; }
    static std::shared_ptr<ToolSaverTests::Fragile> Decode(const std::uint8_t*, std::size_t, std::string&) {
        // Encoding works, so there is a file to load and the failure happens while decoding. It
        // throws where a decoder would otherwise return null and fill in the error.
        throw std::length_error("the decoder gave up");
    }
};

namespace {

namespace fs = std::filesystem;
using Engine::LogLevel;
using Ombrask::Controllers::BuildingRequirements;
using Template::Data::BuildingState;
using Template::Data::DataGameState;
using Velkor::Common::ToolSaver;

// The leading slash does not mean the root of the file system. The saver turns the stem into
// saves_DataGameState inside the data directory, as the first test checks.
const std::string kStem = "/saves";  // the settings' default

using OmbraskTests::TempDataDir;

// A missing file gives an empty string, just like an empty one. Tests for which the difference
// matters ask fs::exists or the list of files instead.
std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement. The
    // saver can open the file on the next line and find all the bytes.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::shared_ptr<BuildingState> Building(std::string id, int level, int wood) {
    auto building = std::make_shared<BuildingState>();
    building->BuildingId = std::move(id);
    building->BuildingLevel = level;
    building->LoadedResources = std::make_shared<BuildingRequirements>();
    building->LoadedResources->ResWood = wood;
    return building;
}

// The number is far above 2 to the 53rd power, where a double can no longer hold every whole
// number. A JSON form that passed it through a double would change its last digits.
constexpr std::int64_t kClosedTicks = 638'800'000'001'234'567;  // a spring day in 2025, local time

// Two buildings and a house; the house waits for the campfire, the others for nothing.
std::shared_ptr<DataGameState> SmallCamp() {
    // Every value here is repeated in ExpectSmallCamp, so the two must change together. Wood, food
    // and skins are 12, 40 and 3, so fields that were mixed up would show.
    auto state = std::make_shared<DataGameState>();
    state->BuildingStates = {Building("Campfire", 2, 1), Building("Armory", 0, 0), Building("House1", 1, 3)};
    // A reference to the pointer inside the third building, so the assignment below fills the
    // building and not a local copy.
    auto& after = state->BuildingStates[2]->LoadedResources->BuildAfter;
    after = std::make_shared<BuildingRequirements::BuildDependency>();
    after->BuildingId = "Campfire";
    after->Level = 1;
    state->ResWood = 12;
    state->ResFood = 40;
    state->ResSkins = 3;
    state->Crowd = {0, 2, 1};
    state->NeedToShowRevive = true;
    state->LostUnits = 2;
    state->NeutralUnitsState = {true, false, true, false};
    state->AppClosedDateTime = {kClosedTicks, Engine::DateTimeKind::Local};
    state->CurrentMission = 4;
    return state;
}

// A bigger camp whose save is longer than the small one's.
std::shared_ptr<DataGameState> BigCamp() {
    // Differs from the small camp in its flags as well as its lengths: FirstRaidShown is set and
    // NeedToShowRevive is left alone. Anything that survived from a big save would show in the
    // small camp's checks.
    auto state = std::make_shared<DataGameState>();
    for (int i = 0; i < 12; ++i) state->BuildingStates.push_back(Building("Building" + std::to_string(i), i, i));
    state->Crowd.assign(40, 1);
    state->NeutralUnitsState.assign(30, true);
    state->FirstRaidShown = true;
    state->ResWood = 999;
    return state;
}

// A failed ASSERT leaves only this function and the calling test goes on. The list's length and
// each pointer are therefore asserted before anything behind them is used.
void ExpectSmallCamp(const DataGameState& read) {
    ASSERT_EQ(read.BuildingStates.size(), 3u);
    EXPECT_EQ(read.BuildingStates[0]->BuildingId, "Campfire");
    EXPECT_EQ(read.BuildingStates[0]->BuildingLevel, 2);
    ASSERT_TRUE(read.BuildingStates[0]->LoadedResources);
    EXPECT_EQ(read.BuildingStates[0]->LoadedResources->ResWood, 1);
    EXPECT_FALSE(read.BuildingStates[0]->LoadedResources->BuildAfter) << "no dependency reads back as none";
    EXPECT_FALSE(read.BuildingStates[1]->LoadedResources->BuildAfter);
    ASSERT_TRUE(read.BuildingStates[2]->LoadedResources->BuildAfter);
    EXPECT_EQ(read.BuildingStates[2]->LoadedResources->BuildAfter->BuildingId, "Campfire");
    EXPECT_EQ(read.BuildingStates[2]->LoadedResources->BuildAfter->Level, 1);
    EXPECT_EQ(read.ResWood, 12);
    EXPECT_EQ(read.ResFood, 40);
    EXPECT_EQ(read.ResSkins, 3);
    EXPECT_EQ(read.Crowd, (std::vector<int>{0, 2, 1}));
    EXPECT_FALSE(read.FirstRaidShown);
    EXPECT_TRUE(read.NeedToShowRevive);
    EXPECT_EQ(read.LostUnits, 2);
    EXPECT_EQ(read.NeutralUnitsState, (std::vector<bool>{true, false, true, false}));
    EXPECT_EQ(read.AppClosedDateTime.Ticks, kClosedTicks);
    EXPECT_EQ(read.AppClosedDateTime.Kind, Engine::DateTimeKind::Local);
    EXPECT_EQ(read.CurrentMission, 4);
}

class ToolSaverTest : public ::testing::Test {
protected:
    // The saver is one object for the whole process, so the cache flag and the cached records
    // would carry over from test to test. They are cleared on both sides, which also protects
    // tests outside this class.
    void SetUp() override { ResetCache(); }
    void TearDown() override { ResetCache(); }
    void ResetCache() {
        saver.IsUseCash = false;
        saver.cash.clear();
    }
    fs::path SavePath() const { return ToolSaver::PathFor<DataGameState>(kStem); }
    fs::path JsonPath() const { return ToolSaver::JsonPathFor<DataGameState>(kStem); }

    TempDataDir dir;
    ToolSaver& saver = ToolSaver::Instance();
};

TEST_F(ToolSaverTest, TheDefaultStemNamesAFileDirectlyInTheDataDirectory) {
    // Takes the stem from the real settings and not from kStem, so a changed default fails here
    // first and not as a puzzle in the tests below.
    const std::string stem = Template::Configs::GameSettings{}.PathSaves;
    EXPECT_EQ(ToolSaver::PathFor<DataGameState>(stem), dir.Root / "saves_DataGameState");
    EXPECT_EQ(ToolSaver::JsonPathFor<DataGameState>(stem), dir.Root / "saves_DataGameState.json");

    saver.Save(stem, SmallCamp());
    EXPECT_EQ(dir.Files(), (std::set<std::string>{"saves_DataGameState"})) << "no folder, no temporary file left";
}

TEST_F(ToolSaverTest, ASavedStateReadsBackWhole) {
    const auto saved = SmallCamp();
    saver.Save(kStem, saved);
    const auto read = saver.Load<DataGameState>(kStem);
    ASSERT_TRUE(read);
    // The pointers must differ, or the checks that follow would only compare the saved object with
    // itself and say nothing about the file.
    EXPECT_NE(read, saved) << "without the cache a load builds a new record";
    ExpectSmallCamp(*read);
}

TEST_F(ToolSaverTest, ASmallerStateSavedOverALargerOneReadsBackSmaller) {
    saver.Save(kStem, BigCamp());
    const auto bigSize = fs::file_size(SavePath());
    saver.Save(kStem, SmallCamp());
    EXPECT_LT(fs::file_size(SavePath()), bigSize) << "the file is replaced, not overwritten in place";
    const auto read = saver.Load<DataGameState>(kStem);
    ASSERT_TRUE(read);
    ExpectSmallCamp(*read);
}

TEST_F(ToolSaverTest, BytesBehindTheEndOfTheMessageAreIgnored) {
    // What a save written over a longer one without shortening the file looks like.
    const std::string small = Template::Data::EncodeGameState(*SmallCamp());
    const std::string big = Template::Data::EncodeGameState(*BigCamp());
    ASSERT_GT(big.size(), small.size());
    // The first bytes are the whole small save and the rest is the big one's own tail, so the file
    // is exactly as long as the big save. The reader has to stop at the small one's end record.
    WriteBytes(SavePath(), small + big.substr(small.size()));
    const auto read = saver.Load<DataGameState>(kStem);
    ASSERT_TRUE(read);
    ExpectSmallCamp(*read);
}

TEST_F(ToolSaverTest, LoadWithoutASaveLogsOneLineAndCreatesNothing) {
    // The second directory does not exist. A load must treat it like an empty one and must not
    // create it, which the checks after the loop confirm.
    for (const fs::path& dataDir : {dir.Root, dir.Root / "never-made"}) {
        SCOPED_TRACE(dataDir.string());
        Engine::DataDirectory::SetOverride(dataDir);
        Engine::LogCapture log;
        EXPECT_FALSE(saver.Load<DataGameState>(kStem));
        ASSERT_EQ(log.Entries().size(), 1u);
        EXPECT_EQ(log.Entries()[0].Level, LogLevel::Info);
        EXPECT_NE(log.Entries()[0].Text.find("saves_DataGameState"), std::string::npos) << log.Entries()[0].Text;
    }
    EXPECT_FALSE(fs::exists(dir.Root / "never-made"));
    EXPECT_TRUE(dir.Files().empty());
}

TEST_F(ToolSaverTest, DamagedOrForeignContentLoadsAsNothingAfterOneLine) {
    const std::string valid = Template::Data::EncodeGameState(*SmallCamp());
    // Built by hand because the game's own encoder always writes a state as the root. The message
    // is complete, so the root's class is the only reason to refuse it.
    Engine::Nrbf::Writer foreign;  // a well-formed message whose root is a building, not a state
    foreign.Header(1);
    foreign.Library(2, Template::Data::kSaveLibraryName);
    const std::vector<Engine::Nrbf::MemberType> members{
        {"BuildingLevel", Engine::Nrbf::BinaryType::Primitive, Engine::Nrbf::PrimitiveType::Int32}};
    foreign.ClassWithMembersAndTypes(1, "Template.Data.BuildingState", members, 2);
    foreign.Int32(3);
    foreign.End();

    const std::vector<std::pair<const char*, std::string>> cases{
        {"an empty file", ""},
        {"text", "{\"ResWood\": 12}"},
        {"the first half of a save", valid.substr(0, valid.size() / 2)},
        {"a save without its end", valid.substr(0, valid.size() - 1)},
        {"another record", foreign.Bytes()},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        WriteBytes(SavePath(), bytes);
        Engine::LogCapture log;
        EXPECT_FALSE(saver.Load<DataGameState>(kStem));
        // One line for one failed load, whatever the damage was. A second line would mean that two
        // layers both reported the same failure.
        ASSERT_EQ(log.Entries().size(), 1u);
        EXPECT_EQ(log.Entries()[0].Level, LogLevel::Info);
    }
}

TEST_F(ToolSaverTest, ADecoderThatThrowsIsAFailedLoadLikeAnyOther) {
    // Saving goes through the specialization's Encode and succeeds. The load must then turn the
    // exception into a null result and one log line that keeps the exception's text.
    saver.Save(kStem, std::make_shared<ToolSaverTests::Fragile>());
    Engine::LogCapture log;
    EXPECT_FALSE(saver.Load<ToolSaverTests::Fragile>(kStem));
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].Level, LogLevel::Info);
    EXPECT_NE(log.Entries()[0].Text.find("the decoder gave up"), std::string::npos) << log.Entries()[0].Text;
}

TEST_F(ToolSaverTest, AnEmptyRecordIsRefusedBeforeAnyFileIsTouched) {
    saver.IsUseCash = true;
    const auto saved = SmallCamp();
    saver.Save(kStem, saved);
    EXPECT_THROW(saver.Save(kStem, std::shared_ptr<DataGameState>()), std::invalid_argument);
    EXPECT_THROW(saver.SaveToJson(kStem, std::shared_ptr<DataGameState>()), std::invalid_argument);
    // With the cache on, this shows that the refused saves did not replace the cached record.
    // Turning the cache off below makes the next load read the file, so both copies are checked.
    EXPECT_EQ(saver.Load<DataGameState>(kStem), saved);
    saver.IsUseCash = false;
    // SaveToJson normally removes the binary save. That the binary is still here shows that the
    // null record was refused before that step.
    EXPECT_EQ(dir.Files(), (std::set<std::string>{"saves_DataGameState"})) << "SaveToJson deleted nothing";
    const auto read = saver.Load<DataGameState>(kStem);
    ASSERT_TRUE(read);
    ExpectSmallCamp(*read);
}

// A state whose save the reader would refuse (a crowd beyond the value budget, a
// closing time past the calendar) is refused before the file is touched: the game
// keeps its last good save.
TEST_F(ToolSaverTest, AStateThatWouldNotLoadAgainIsRefusedAndTheOldSaveStays) {
    saver.IsUseCash = true;
    const auto old = SmallCamp();
    saver.Save(kStem, old);
    const std::string oldBytes = ReadBytes(SavePath());
    struct Case {
        const char* Name;
        void (*Change)(DataGameState&);
        const char* Field;
    };
    // The second case adds 10,000,000 ticks, one second past the last moment of the calendar. The
    // first is a list far beyond the number of values a save may hold.
    const Case cases[] = {
        {"a crowd of a million members", [](DataGameState& s) { s.Crowd.assign(1'000'000, 1); }, "Crowd"},
        {"a closing time past the calendar",
         [](DataGameState& s) { s.AppClosedDateTime.Ticks = Engine::DateTime::MaxTicks + 10'000'000; },
         "AppClosedDateTime"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto state = SmallCamp();
        c.Change(*state);
        try {
            saver.Save(kStem, state);
            ADD_FAILURE() << "saved";
        } catch (const std::invalid_argument& refused) {
            EXPECT_NE(std::string(refused.what()).find(c.Field), std::string::npos) << refused.what();
        }
        EXPECT_EQ(ReadBytes(SavePath()), oldBytes);
        // There is no backup either. A state is refused before the old save is kept aside, unlike
        // a save that fails while writing, which leaves a .bak file behind.
        EXPECT_EQ(dir.Files(), (std::set<std::string>{"saves_DataGameState"}));
        EXPECT_EQ(saver.Load<DataGameState>(kStem), old) << "the cache keeps the last record that was saved";
    }
    saver.IsUseCash = false;
    const auto read = saver.Load<DataGameState>(kStem);
    ASSERT_TRUE(read);
    ExpectSmallCamp(*read);
}

TEST_F(ToolSaverTest, SaveToJsonReplacesTheBinaryWithTheFieldsByName) {
    saver.Save(kStem, BigCamp());
    // Begins with a different state in the binary form, so what LoadJson returns below can only
    // have come from the JSON file.
    saver.SaveToJson(kStem, SmallCamp());
    EXPECT_EQ(dir.Files(), (std::set<std::string>{"saves_DataGameState.json"}));

    const std::string text = ReadBytes(JsonPath());
    EXPECT_FALSE(text.starts_with("\xEF\xBB\xBF")) << "UTF-8 without a byte-order mark";
    const auto json = nlohmann::json::parse(text);
    EXPECT_EQ(json["ResWood"], 12);
    EXPECT_EQ(json["Crowd"], nlohmann::json::parse("[0, 2, 1]"));
    EXPECT_EQ(json["AppClosedDateTime"], (nlohmann::json{{"Ticks", kClosedTicks}, {"Kind", "Local"}}));
    EXPECT_EQ(json["BuildingStates"][1]["BuildingId"], "Armory");
    EXPECT_TRUE(json["BuildingStates"][0]["LoadedResources"]["BuildAfter"].is_null());

    const auto read = saver.LoadJson<DataGameState>(kStem);
    ASSERT_TRUE(read);
    ExpectSmallCamp(*read);

    // The same text with the three bytes of the mark in front. The saver does not write them, but
    // an editor may add them when someone changes the file by hand.
    WriteBytes(JsonPath(), "\xEF\xBB\xBF" + text);
    const auto withMark = saver.LoadJson<DataGameState>(kStem);
    ASSERT_TRUE(withMark) << "a leading byte-order mark is accepted";
    ExpectSmallCamp(*withMark);
}

TEST_F(ToolSaverTest, TheCacheHandsBackTheSavedObjectItselfEvenAfterDelete) {
    saver.IsUseCash = true;
    saver.Save(kStem, BigCamp());  // a second save replaces the cached entry
    const auto saved = SmallCamp();
    saver.Save(kStem, saved);
    EXPECT_EQ(saver.Load<DataGameState>(kStem), saved);

    saver.Delete<DataGameState>(kStem);
    // The first Delete removed the file, so this one meets nothing. Neither call touches the
    // cache, and the load below still gets its record from there.
    saver.Delete<DataGameState>(kStem);  // missing files are fine
    EXPECT_TRUE(dir.Files().empty());
    // Changed after the save and after the file is gone. Seeing 77 through the cache proves that
    // the cache holds the caller's own object, so later changes to a saved record show there as
    // well.
    saved->ResWood = 77;
    const auto cached = saver.Load<DataGameState>(kStem);
    ASSERT_EQ(cached, saved);
    EXPECT_EQ(cached->ResWood, 77) << "the very object, not a copy";

    // The entry stays in the cache but is no longer consulted, so the load goes to the deleted
    // file and finds nothing.
    saver.IsUseCash = false;
    Engine::LogCapture log;
    EXPECT_FALSE(saver.Load<DataGameState>(kStem));
    EXPECT_EQ(log.Entries().size(), 1u);
}

TEST_F(ToolSaverTest, ALoadFromTheFileDoesNotFillTheCache) {
    // Saved while the cache is off, so this save leaves no entry. If a load added one, the check
    // for an empty cache below would fail.
    saver.Save(kStem, SmallCamp());
    saver.IsUseCash = true;
    const auto first = saver.Load<DataGameState>(kStem);
    ASSERT_TRUE(first);
    EXPECT_TRUE(saver.cash.empty());
    // The first record is still held while the second is made, so the two cannot happen to share
    // an address.
    EXPECT_NE(saver.Load<DataGameState>(kStem), first);
}

TEST_F(ToolSaverTest, ASaveUnderADataDirectoryThatCannotExistThrows) {
    WriteBytes(dir.Root / "blocker", "a file, not a folder");
    // A directory cannot be made below a regular file, whoever runs the test. Taking away
    // permissions instead would not stop root.
    Engine::DataDirectory::SetOverride(dir.Root / "blocker" / "data");
    EXPECT_THROW(saver.Save(kStem, SmallCamp()), std::runtime_error);
    EXPECT_THROW(saver.SaveToJson(kStem, SmallCamp()), std::runtime_error);
    EXPECT_EQ(ReadBytes(dir.Root / "blocker"), "a file, not a folder");
}

// Lets no file of this process grow beyond `bytes` while it lives (root included).
class FileSizeLimit {
public:
    // Works through the life of the object: the limit holds from here to the end of the enclosing
    // block, even if an exception leaves it early. It covers every file the process writes, not
    // just the save.
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &_old);
        // By default this signal ends the process. It has to be ignored before the limit is
        // lowered, so that there is no moment at which a long write could end the test run.
        _oldHandler = std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails with EFBIG
        // Starts from the old values and lowers only the soft limit. The hard one stays, which is
        // what allows an ordinary user to raise the soft limit again afterwards.
        rlimit limit = _old;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Undoes the steps in reverse. The limit is lifted before the old handler returns, so the
    // signal cannot arrive while it would still be fatal.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &_old);
        std::signal(SIGXFSZ, _oldHandler);
    }

private:
    rlimit _old{};
    void (*_oldHandler)(int) = SIG_DFL;
};

TEST_F(ToolSaverTest, ASaveThatFailsHalfwayLeavesTheOldSaveAndTheCacheAsTheyWere) {
    saver.IsUseCash = true;
    const auto old = SmallCamp();
    saver.Save(kStem, old);
    const std::string oldBytes = ReadBytes(SavePath());

    int threw = 0;
    {
        // The new save is longer than the old one and may not grow past it. Nothing
        // may write output while the limit holds. Twice, as a game retries.
        FileSizeLimit limit(oldBytes.size());
        // A file as long as the old save still fits under the limit, while the big camp does not.
        // The second attempt starts with a backup already present and must not spoil it.
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                saver.Save(kStem, BigCamp());
            } catch (const std::runtime_error&) {
                ++threw;
            }
        }
    }
    EXPECT_EQ(threw, 2);
    EXPECT_EQ(ReadBytes(SavePath()), oldBytes);
    // The attempts got as far as keeping the old save as the backup and then failed to write the
    // new one. The save itself must still be in its place, so both files hold the old bytes.
    EXPECT_EQ(dir.Files(), (std::set<std::string>{"saves_DataGameState", "saves_DataGameState.bak"}))
        << "the temporary file is removed";
    EXPECT_EQ(ReadBytes(ToolSaver::BackupPathFor<DataGameState>(kStem)), oldBytes);
    EXPECT_EQ(saver.Load<DataGameState>(kStem), old) << "the cache keeps the last record that was saved";
    saver.IsUseCash = false;
    const auto read = saver.Load<DataGameState>(kStem);
    ASSERT_TRUE(read);
    ExpectSmallCamp(*read);
}

TEST_F(ToolSaverTest, ClearSavesDeletesOnlyTheBinarySaveAndSaysDone) {
    // The order matters. SaveToJson removes the binary save, so the binary has to be written
    // second for both files to exist when the saves are cleared.
    saver.SaveToJson(kStem, SmallCamp());
    saver.Save(kStem, SmallCamp());
    Template::Configs::GameSettings settings;
    Engine::LogCapture log;
    settings.ClearSaves();
    EXPECT_EQ(dir.Files(), (std::set<std::string>{"saves_DataGameState.json"}));
    EXPECT_EQ(log.Lines(LogLevel::Info), (std::vector<std::string>{"DONE!"}));

    settings.ClearSaves();  // nothing left to delete: no error
    // Asks for lines of all levels this time, so a warning about the missing file would show next
    // to the two DONE! lines.
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"DONE!", "DONE!"}));

    // Two saves are needed to get a backup, because the first has no file to keep.
    saver.Save(kStem, SmallCamp());
    saver.Save(kStem, BigCamp());
    ASSERT_TRUE(fs::exists(ToolSaver::BackupPathFor<DataGameState>(kStem)));
    settings.ClearSaves();
    EXPECT_EQ(dir.Files(), (std::set<std::string>{"saves_DataGameState.json"})) << "a cleared game has no backup either";
}

// ---------------------------------------------------------------------------
// The backup, reading with its outcome, and moving a save aside

TEST_F(ToolSaverTest, ASaveKeepsTheFileItReplacesAsTheBackup) {
    const fs::path backup = ToolSaver::BackupPathFor<DataGameState>(kStem);
    EXPECT_EQ(backup, dir.Root / "saves_DataGameState.bak");
    saver.Save(kStem, SmallCamp());
    EXPECT_FALSE(fs::exists(backup)) << "the first save has nothing to keep";
    const std::string small = ReadBytes(SavePath());

    saver.Save(kStem, BigCamp());
    EXPECT_EQ(ReadBytes(backup), small);
    const std::string big = ReadBytes(SavePath());
    // The saves so far are small, big, small. The backup moves one step behind them: small after
    // the second save, big after the third. Equal states give equal bytes, so the files can be
    // compared directly.
    saver.Save(kStem, SmallCamp());
    EXPECT_EQ(ReadBytes(backup), big) << "always the one before the newest";
    EXPECT_EQ(ReadBytes(SavePath()), small) << "the save itself is written as before";
    EXPECT_EQ(dir.Files(), (std::set<std::string>{"saves_DataGameState", "saves_DataGameState.bak"}));

    // Makes the small camp the backup again, so reading it gives a different state from the save
    // itself and a mix-up of the two paths would be noticed.
    saver.Save(kStem, BigCamp());
    const auto read = saver.ReadBackup<DataGameState>(kStem);
    EXPECT_EQ(read.Outcome, Velkor::Common::SaveRead::Read);
    ASSERT_TRUE(read.Record);
    ExpectSmallCamp(*read.Record);
}

TEST_F(ToolSaverTest, ASaveThatDoesNotReadNeverBecomesTheBackup) {
    const std::string valid = Template::Data::EncodeGameState(*SmallCamp());
    std::string flipped = valid;
    // Changes the first byte of the header, so the message cannot be recognised from its start.
    flipped[0] = static_cast<char>(flipped[0] ^ 0x5A);
    const std::vector<std::pair<const char*, std::string>> damages{
        {"one byte changed", flipped},
        {"cut short", valid.substr(0, valid.size() - 3)},
        {"empty", ""},
    };
    const fs::path backup = ToolSaver::BackupPathFor<DataGameState>(kStem);
    for (const auto& [name, bytes] : damages) {
        SCOPED_TRACE(name);
        // Clears the save and the backup of the round before. The two saves that follow then leave
        // the big camp as the backup and the small one as the save that is about to be damaged.
        saver.Delete<DataGameState>(kStem);
        saver.Save(kStem, BigCamp());
        saver.Save(kStem, SmallCamp());
        const std::string good = ReadBytes(backup);
        WriteBytes(SavePath(), bytes);
        // This save replaces a file that does not read. Keeping that file would throw away the
        // only good copy, so the saver has to test the old save first and leave the backup alone
        // if it fails.
        saver.Save(kStem, BigCamp());
        EXPECT_EQ(ReadBytes(backup), good);
    }
}

TEST_F(ToolSaverTest, ReadTellsAFirstStartFromADamagedSaveAndFromOneThatCannotBeOpened) {
    using Velkor::Common::SaveRead;
    struct Case {
        const char* name;
        // These lambdas capture the fixture, which a plain function pointer cannot hold, so the
        // table uses std::function.
        std::function<void()> make;
        SaveRead outcome;
    };
    const std::vector<Case> cases{
        {"no file", [] {}, SaveRead::Missing},
        {"a save", [&] { saver.Save(kStem, SmallCamp()); }, SaveRead::Read},
        {"damaged", [&] { WriteBytes(SavePath(), "not a save"); }, SaveRead::Unreadable},
        {"a folder in its place", [&] { fs::create_directory(SavePath()); }, SaveRead::Unreadable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes whatever the case before left, be it a file or a folder, so each outcome depends
        // on its own setup alone.
        fs::remove_all(SavePath());
        c.make();
        Engine::LogCapture log;
        const auto read = saver.Read<DataGameState>(kStem);
        EXPECT_EQ(read.Outcome, c.outcome);
        // A record comes with the outcome Read and with no other. The error text is the reverse:
        // it is filled for the other outcomes, a missing file included.
        EXPECT_EQ(static_cast<bool>(read.Record), c.outcome == SaveRead::Read);
        EXPECT_EQ(read.Error.empty(), c.outcome == SaveRead::Read) << read.Error;
        EXPECT_TRUE(log.Entries().empty()) << "Read writes no line";
    }

    fs::remove_all(SavePath());
    saver.Save(kStem, SmallCamp());
    fs::permissions(SavePath(), fs::perms::none);
    // The folder is opened to everyone so that the other user can reach the file inside. The
    // refusal then comes from the file's own permissions and not from the way to it.
    fs::permissions(dir.Root, fs::perms::all);
    // Root may open a file whatever its permissions say, so a test run as root would see an
    // ordinary read here. Another user gets the refusal.
    OmbraskTests::RunAsAnotherUser([&] {
        const auto read = saver.Read<DataGameState>(kStem);
        EXPECT_EQ(read.Outcome, SaveRead::CannotOpen) << read.Error;
        EXPECT_NE(read.Error.find("saves_DataGameState"), std::string::npos) << read.Error;
        EXPECT_NE(read.Error.find("Permission denied"), std::string::npos) << read.Error;
    });
}

TEST_F(ToolSaverTest, ASaveMovedAsideNeverTakesTheNameOfAnEarlierOne) {
    std::set<std::string> kept;
    // The contents are not saves at all. SetAside moves the file without reading it, and the
    // distinct texts show that each new name holds the file that was moved in that round.
    for (const char* content : {"first", "second", "third"}) {
        WriteBytes(SavePath(), content);
        std::string error;
        const fs::path aside = ToolSaver::SetAside<DataGameState>(kStem, error);
        ASSERT_FALSE(aside.empty()) << error;
        EXPECT_EQ(aside.parent_path(), dir.Root);
        EXPECT_TRUE(aside.filename().string().starts_with("saves_DataGameState.unreadable-")) << aside;
        EXPECT_EQ(ReadBytes(aside), content);
        EXPECT_FALSE(fs::exists(SavePath()));
        kept.insert(aside.filename().string());
    }
    // The rounds follow each other so quickly that a name made from the time alone could repeat. A
    // set drops repeats, so three entries mean three different names.
    EXPECT_EQ(kept.size(), 3u) << "three names, even within one second";
    for (const std::string& name : kept) EXPECT_TRUE(fs::exists(dir.Root / name)) << name;

    std::string error;
    // The last round moved the save away, so there is none left. An empty path together with an
    // error text is how SetAside reports that nothing was moved.
    EXPECT_TRUE(ToolSaver::SetAside<DataGameState>(kStem, error).empty()) << "no save to move";
    EXPECT_FALSE(error.empty());
}

}  // namespace
