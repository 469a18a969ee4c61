// The save tools as support would use them: export a real save made by the game,
// import it back, and refuse damaged or foreign input, or a state the game could
// not load, with a message and without touching a save; never crash on any input.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "tests/app/RunGame.h"

namespace {

namespace fs = std::filesystem;

using OmbraskTests::RunGame;

// Reads the bytes unchanged, whitespace and zero bytes included. A file that cannot be opened
// gives an empty string rather than an error, so a comparison means something only when the file
// is known to exist, as SetUp asserts for the save.
std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The temporary stream closes at the end of the statement, so the bytes are in the file before a
// following RunGame reads it. Truncation keeps a short input from ending in the tail of a longer
// one written before.
void Spill(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The start of a long output, for failure messages.
std::string Head(const std::string& text) { return text.substr(0, 600); }

// Gives each test a fresh directory with a save the game itself wrote. The directory name depends
// on the process id alone, so tests in one process reuse the same path and it must be emptied
// between them.
class SaveTool : public ::testing::Test {
protected:
    // A failed ASSERT here skips the test body but still runs TearDown. Clearing the directory
    // first also removes what a killed process with the same id may have left.
    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir);
        // A real save: the sample scene's game controller writes it when the scene ends.
        ASSERT_EQ(RunGame("--headless --frames 2 --data-dir " + dir.string()).Exit, 0);
        // Exit code 0 alone would not show that a save was written, and the tests compare against
        // this file.
        ASSERT_TRUE(fs::exists(save));
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir = fs::temp_directory_path() / ("ombrask-save-tool-test-" + std::to_string(::getpid()));
    // Members are initialised in the order they are declared, so this one has to stay below dir.
    fs::path save = dir / "saves_DataGameState";
};

TEST_F(SaveTool, ExportPrintsTheGamesSaveAndImportWritesTheSameBytes) {
    // Standard error is dropped so that log lines cannot mix with the JSON that is parsed next.
    const OmbraskTests::GameRun exported = RunGame("--data-dir " + dir.string() + " save export", false);
    ASSERT_EQ(exported.Exit, 0);
    const nlohmann::json state = nlohmann::json::parse(exported.Output);
    EXPECT_EQ(state["Crowd"], nlohmann::json::array({0}));
    EXPECT_EQ(state["AppClosedDateTime"]["Kind"], "Local");
    EXPECT_EQ(state["BuildingStates"][1]["BuildingId"], "House1");
    EXPECT_EQ(state["BuildingStates"][1]["LoadedResources"]["ResWood"], 0);
    EXPECT_TRUE(state["BuildingStates"][1]["LoadedResources"]["BuildAfter"].is_null());

    std::ofstream(dir / "state.json") << exported.Output;
    const fs::path copy = dir / "copy.bin";
    // Both paths are given, so this import needs no data directory. When the second path is left
    // out, as in the tests below, the target is the save in the data directory.
    ASSERT_EQ(RunGame("save import " + (dir / "state.json").string() + " " + copy.string()).Exit, 0);
    // Comparing whole files also covers the fields that the checks above do not name.
    EXPECT_EQ(Slurp(copy), Slurp(save));
}

// The imports name no target, so the game's own save is the file at risk in each of them. One
// comparison after the loop covers all the cases.
TEST_F(SaveTool, DamagedOrForeignInputFailsAndLeavesTheSaveAsItWas) {
    const std::string before = Slurp(save);
    std::ofstream(dir / "garbage.bin") << "not a save";
    // This one is valid JSON with the wrong type in a field, so it gets past the parser and must
    // be refused when the field is read. The next one already fails in the parser.
    std::ofstream(dir / "bad.json") << R"({"ResWood": "lots"})";
    std::ofstream(dir / "broken.json") << R"({"ResWood": )";
    const std::string cases[] = {
        "save export " + (dir / "garbage.bin").string(),
        "save export " + (dir / "missing.bin").string(),
        "--data-dir " + dir.string() + " save import " + (dir / "bad.json").string(),
        "--data-dir " + dir.string() + " save import " + (dir / "broken.json").string(),
        "--data-dir " + dir.string() + " save import " + (dir / "missing.json").string(),
    };
    for (const std::string& arguments : cases) {
        SCOPED_TRACE(arguments);
        EXPECT_NE(RunGame(arguments, false).Exit, 0);
    }
    EXPECT_EQ(Slurp(save), before);
}

// Every command against damaged input of every kind: each run ends with exit 0
// (the input still made sense) or 1 with a message; never a crash, an abort or an
// unexpected failure. An import that fails writes nothing; one that succeeds
// writes a save that exports again.
TEST_F(SaveTool, EveryCommandMeetsDamagedInputWithAMessageAndAnExitCode) {
    const std::string before = Slurp(save);
    const OmbraskTests::GameRun exported = RunGame("--data-dir " + dir.string() + " save export", false);
    ASSERT_EQ(exported.Exit, 0);
    const std::string json = exported.Output;

    struct Input {
        std::string Name;
        std::string Bytes;
    };
    std::vector<Input> saves;    // for export
    std::vector<Input> texts;    // for import
    // Flips the chosen bits of one byte and keeps the length. The mask must not be zero, or the
    // copy would equal the original.
    const auto changed = [](const std::string& bytes, std::size_t at, unsigned char flip) {
        std::string copy = bytes;
        copy[at] = static_cast<char>(copy[at] ^ flip);
        return copy;
    };
    // The masks invert all bits, the top bit, the lowest bit and the ASCII case bit. The last one
    // turns '{' (0x7B) into '[' (0x5B), which damages the structure of the JSON and not just a
    // value.
    const unsigned char flips[] = {0xFF, 0x80, 0x01, 0x20};
    // The masks take turns along the file: bytes 0, 13, 26 and 39 get the four in order, and byte
    // 52 starts again with 0xFF. Each step is one process run, so the stride sets how long the
    // test takes.
    for (std::size_t at = 0, n = 0; at < before.size(); at += 13, ++n)
        saves.push_back({"save byte " + std::to_string(at) + " changed", changed(before, at, flips[n % 4])});
    for (std::size_t at = 0, n = 0; at < json.size(); at += 41, ++n)
        texts.push_back({"JSON byte " + std::to_string(at) + " changed", changed(json, at, flips[n % 4])});
    for (const std::size_t length : {std::size_t{0}, std::size_t{1}, std::size_t{17}, before.size() / 2, before.size() - 1})
        saves.push_back({"the save cut at " + std::to_string(length), before.substr(0, length)});
    // Cutting three bytes reaches the closing brace even when the output ends in a newline; losing
    // just that newline would leave the JSON valid.
    for (const std::size_t length : {std::size_t{1}, json.size() / 2, json.size() - 3})
        texts.push_back({"the JSON cut at " + std::to_string(length), json.substr(0, length)});
    // The seed is fixed and the standard defines this generator's sequence, so a failure on the
    // noise can be repeated with the same bytes.
    std::mt19937 random(16);
    std::string noise(3000, '\0');
    for (char& byte : noise) byte = static_cast<char>(random());
    // The brackets balance, so this is valid JSON, and the depth itself is the test: code that
    // recurses once per level could run out of stack.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    // Both lists get both forms, so each command meets the other's format, and also its own
    // undamaged one, which takes the path of a successful run.
    for (std::vector<Input>* inputs : {&saves, &texts}) {
        inputs->push_back({"random bytes", noise});
        inputs->push_back({"a text file", "not a save\n"});
        inputs->push_back({"the JSON form", json});
        inputs->push_back({"the binary form", before});
    }
    texts.push_back({"a closing time nested 100000 deep", "{\"AppClosedDateTime\": " + deep + "}"});
    texts.push_back({"a crowd nested 100000 deep", "{\"Crowd\": " + deep + "}"});
    // 0xC3 opens a two-byte UTF-8 sequence that 't' cannot continue, and 0xFF occurs nowhere in
    // UTF-8.
    texts.push_back({"ill-formed UTF-8 in a text", "{\"BuildingStates\": [{\"BuildingId\": \"Hu\xC3t\xFF\"}]}"});
    texts.push_back({"a closing time past the calendar",
                     R"({"AppClosedDateTime": {"Ticks": 3155378976000000000, "Kind": "Local"}})"});

    const fs::path input = dir / "input";
    const fs::path written = dir / "written.bin";
    // Removes the target first, so that a file found afterwards comes from this run. A process
    // ended by a signal shows up as -1 or as a shell code above 128, so accepting just 0 and 1
    // rules out crashes.
    const auto check = [&](const std::string& arguments, bool writes) {
        fs::remove(written);
        const OmbraskTests::GameRun run = RunGame(arguments);
        EXPECT_TRUE(run.Exit == 0 || run.Exit == 1) << "exit " << run.Exit << ": " << Head(run.Output);
        if (run.Exit != 0) {
            EXPECT_NE(run.Output.find("ombrask save"), std::string::npos) << Head(run.Output);
            EXPECT_FALSE(fs::exists(written)) << "a failed import wrote nothing";
        } else if (writes) {
            EXPECT_EQ(RunGame("save export " + written.string(), false).Exit, 0) << "what was imported exports";
        }
    };
    for (const Input& damaged : saves) {
        SCOPED_TRACE("export: " + damaged.Name);
        Spill(input, damaged.Bytes);
        check("save export " + input.string(), false);
    }
    for (const Input& damaged : texts) {
        SCOPED_TRACE("import: " + damaged.Name);
        Spill(input, damaged.Bytes);
        check("save import " + input.string() + " " + written.string(), true);
    }
    SCOPED_TRACE("paths that are not files");
    Spill(input, json);
    // Passing true makes success impossible here: after an exit of 0 the check would export
    // written.bin, which was just removed and is not this import's target.
    check("save import " + input.string() + " " + dir.string(), true);  // a directory to write to
    check("save export " + dir.string(), false);
    check("save import " + dir.string() + " " + written.string(), true);
    EXPECT_EQ(Slurp(save), before);
}

TEST_F(SaveTool, ImportRefusesAStateTheGameCouldNotLoadAndWritesNothing) {
    const std::string before = Slurp(save);
    // Starts from a state that loads, so the one field a case replaces is the only reason for a
    // refusal.
    nlohmann::json state = nlohmann::json::parse(RunGame("--data-dir " + dir.string() + " save export", false).Output);
    struct Case {
        const char* Name;
        const char* Field;
        nlohmann::json Value;
        const char* Reason;
    };
    const Case cases[] = {
        {"a crowd of a million members", "Crowd", nlohmann::json(std::vector<int>(1'000'000, 1)),
         "Crowd has 1000000 entries"},
        {"a million neutral cavemen", "NeutralUnitsState", nlohmann::json(std::vector<bool>(1'000'000, true)),
         "NeutralUnitsState 1000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // A fresh copy for each case; otherwise the second would still carry the huge crowd and
        // could be refused for that instead.
        nlohmann::json changed = state;
        changed[c.Field] = c.Value;
        Spill(dir / "huge.json", changed.dump());
        // To a file of its own, and over the game's save.
        for (const std::string& target : {(dir / "huge.bin").string(), std::string()}) {
            // With an empty target the command ends in a space, which the shell drops, so the
            // import gets one path and aims at the save in the data directory.
            const OmbraskTests::GameRun run =
                RunGame("--data-dir " + dir.string() + " save import " + (dir / "huge.json").string() + " " + target);
            EXPECT_EQ(run.Exit, 1) << Head(run.Output);
            EXPECT_NE(run.Output.find(c.Reason), std::string::npos) << Head(run.Output);
            EXPECT_NE(run.Output.find("nothing was written"), std::string::npos) << Head(run.Output);
        }
        EXPECT_FALSE(fs::exists(dir / "huge.bin"));
        EXPECT_EQ(Slurp(save), before);
    }
}

// The binary save's reader takes a null list or text as an empty one; so does import.
TEST_F(SaveTool, ImportTakesNullListsAndTextsAsEmptyAsTheSaveReaderDoes) {
    nlohmann::json state = nlohmann::json::parse(RunGame("--data-dir " + dir.string() + " save export", false).Output);
    state["Crowd"] = nullptr;
    state["NeutralUnitsState"] = nullptr;
    state["BuildingStates"][1]["BuildingId"] = nullptr;
    // The braces form a JSON object because each inner pair starts with a string. The level beside
    // the null name shows that a null text does not discard the object around it.
    state["BuildingStates"][1]["LoadedResources"]["BuildAfter"] = {{"BuildingId", nullptr}, {"Level", 2}};
    Spill(dir / "nulls.json", state.dump());
    const OmbraskTests::GameRun run = RunGame("save import " + (dir / "nulls.json").string() + " " + (dir / "nulls.bin").string());
    ASSERT_EQ(run.Exit, 0) << run.Output;
    const nlohmann::json read = nlohmann::json::parse(RunGame("save export " + (dir / "nulls.bin").string(), false).Output);
    // An empty array and null are different values in this comparison, so the null must really
    // have become a list on the way through the binary form.
    EXPECT_EQ(read["Crowd"], nlohmann::json::array());
    EXPECT_EQ(read["NeutralUnitsState"], nlohmann::json::array());
    EXPECT_EQ(read["BuildingStates"][1]["BuildingId"], "");
    EXPECT_EQ(read["BuildingStates"][1]["LoadedResources"]["BuildAfter"]["BuildingId"], "");
    EXPECT_EQ(read["BuildingStates"][1]["LoadedResources"]["BuildAfter"]["Level"], 2);
    EXPECT_EQ(read["BuildingStates"][0]["BuildingId"], "Campfire");

    // The whole list is nulled in a second round because the checks above need its entries. This
    // import also writes over the nulls.bin of the first round.
    state["BuildingStates"] = nullptr;
    Spill(dir / "nulls.json", state.dump());
    ASSERT_EQ(RunGame("save import " + (dir / "nulls.json").string() + " " + (dir / "nulls.bin").string()).Exit, 0);
    EXPECT_EQ(nlohmann::json::parse(RunGame("save export " + (dir / "nulls.bin").string(), false).Output)["BuildingStates"],
              nlohmann::json::array());
}

TEST_F(SaveTool, ImportErrorLinesNameTheFileAsTheUserGaveIt) {
    const fs::path bad = dir / "bad.json";
    // Two fields are wrong, and the checks want both reported, so reading has to go on after the
    // first error. Indexes count from zero: entry 0 is valid and 'Crowd[1]' is the text.
    Spill(bad, R"({"ResWood": "lots", "Crowd": [0, "one"]})");
    const OmbraskTests::GameRun run = RunGame("save import " + bad.string() + " " + (dir / "out.bin").string());
    EXPECT_EQ(run.Exit, 1);
    EXPECT_NE(run.Output.find("Error: " + bad.string() + ": field 'ResWood': expected a whole number"), std::string::npos)
        << run.Output;
    EXPECT_NE(run.Output.find("Error: " + bad.string() + ": field 'Crowd[1]'"), std::string::npos) << run.Output;
    EXPECT_EQ(run.Output.find("assets/"), std::string::npos) << run.Output;
}

// A run whose clock would pass the calendar's end is refused before it starts (the
// writer refuses such a date too, see SaveFormat), so the last good save stays.
TEST_F(SaveTool, AClosingTimePastTheCalendarIsNotSavedAndTheOldSaveStays) {
    // 120 frames are 2 s, which would carry the clock from 23:59:59 into the year 10000. The limit
    // named in the message is a day before the calendar's end, and the longest run, 5184000 frames
    // at 60 a second, lasts exactly one day.
    const std::string before = Slurp(save);
    const OmbraskTests::GameRun run =
        RunGame("--headless --frames 120 --start-time 9999-12-31T23:59:59 --data-dir " + dir.string());
    EXPECT_NE(run.Exit, 0);
    EXPECT_NE(run.Output.find("no later than 9999-12-30T23:59:59"), std::string::npos) << run.Output;
    EXPECT_EQ(Slurp(save), before);
    EXPECT_EQ(RunGame("save export " + save.string(), false).Exit, 0);
}

}  // namespace
