// The save file against an independent peer: SaveInterop.exe (tests/interop),
// a small C# program whose classes mirror the game's and whose saves are
// written and read by Mono's own BinaryFormatter.
//
// Each test process builds the peer once into a temporary folder with build.sh
// and lets it write its fixture saves there (NAME.bin, and NAME.json with the
// same state in the peer's JSON form). Without mono or mcs the tests are
// skipped on a developer's machine and fail under CI (the CI variable set).
//
// To check a save against the peer: FixturePath(name, ".bin") is a save the
// peer wrote, LoadJson(FixturePath(name, ".json")) the state it holds, and
// RunPeer("read " + Quote(path)) prints the state of any save as that JSON.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "engine/data/LoadContext.h"
#include "engine/data/Reflect.h"
#include "state/GameStateFormat.h"

namespace {

namespace fs = std::filesystem;

// Every save the peer's "write" command produces.
const std::vector<std::string> kPeerFixtures = {
    "typical", "large", "shared", "nulls", "empty", "capacity",
    "utc", "unspecified", "minimum", "unicode", "libraries",
};

struct PeerResult {
    int Exit = -1;
    std::string Output; // standard output
    std::string Errors; // standard error
};

// Quotes text for /bin/sh.
std::string Quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'') quoted += "'\\''";
        else quoted += c;
    }
    return quoted + "'";
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs a shell command; standard error goes to errorsFile when one is given.
PeerResult RunShell(const std::string& command, const fs::path& errorsFile = {}) {
    PeerResult result;
    const std::string full =
        command + (errorsFile.empty() ? std::string(" 2>&1") : " 2>" + Quote(errorsFile.string()));
    FILE* pipe = popen(full.c_str(), "r");
    if (!pipe) {
        result.Errors = "popen failed for: " + full;
        return result;
    }
    std::array<char, 8192> buffer{};
    while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) result.Output.append(buffer.data(), n);
    const int status = pclose(pipe);
    result.Exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (!errorsFile.empty()) {
        result.Errors = ReadFile(errorsFile);
        fs::remove(errorsFile);
    }
    return result;
}

bool IsInstalled(const char* tool) {
    return RunShell(std::string("command -v ") + tool + " >/dev/null").Exit == 0;
}

// The peer built once per process: its folder, and what went wrong if it could
// not be built or could not write its fixtures. The folder is removed at exit.
struct BuiltPeer {
    fs::path Dir;
    std::string Failure;

    BuiltPeer() {
        std::string pattern = (fs::temp_directory_path() / "ombrask-interop-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            Failure = "cannot create a temporary folder from " + pattern;
            return;
        }
        Dir = pattern;
        const fs::path script = fs::path(OMBRASK_TEST_ASSETS_DIR).parent_path() / "interop" / "build.sh";
        const PeerResult build = RunShell("bash " + Quote(script.string()) + " " + Quote(Dir.string()));
        if (build.Exit != 0) {
            Failure = "building the peer with " + script.string() + " failed:\n" + build.Output;
            return;
        }
        const PeerResult write =
            RunShell("mono " + Quote((Dir / "SaveInterop.exe").string()) + " write " + Quote((Dir / "fixtures").string()));
        if (write.Exit != 0) Failure = "the peer could not write its fixtures:\n" + write.Output;
    }

    ~BuiltPeer() {
        std::error_code ignored;
        if (!Dir.empty()) fs::remove_all(Dir, ignored);
    }
};

const BuiltPeer& Peer() {
    static const BuiltPeer peer;
    return peer;
}

class InteropPeer : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* tool : {"mono", "mcs"}) {
            if (IsInstalled(tool)) continue;
            const std::string message = std::string(tool) +
                " is not installed; the save interoperability tests need the Debian packages "
                "mono-mcs mono-runtime libmono-corlib4.5-cil";
            if (std::getenv("CI")) GTEST_FAIL() << message;
            GTEST_SKIP() << message;
        }
        if (!Peer().Failure.empty()) GTEST_FAIL() << Peer().Failure;
    }

    // The folder holding SaveInterop.exe.
    static const fs::path& PeerDir() { return Peer().Dir; }

    // The folder holding the peer's fixture saves.
    static fs::path FixtureDir() { return PeerDir() / "fixtures"; }

    // A fixture file: FixturePath("typical", ".bin").
    static fs::path FixturePath(const std::string& name, const char* extension) {
        return FixtureDir() / (name + extension);
    }

    // Runs "mono SaveInterop.exe ARGS"; arguments must be quoted by the caller.
    static PeerResult RunPeer(const std::string& arguments) {
        static int calls = 0;
        const fs::path errors = PeerDir() / ("stderr-" + std::to_string(++calls) + ".txt");
        return RunShell("mono " + Quote((PeerDir() / "SaveInterop.exe").string()) + " " + arguments, errors);
    }

    // Parses a JSON file; a failure names the file.
    static nlohmann::json LoadJson(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        if (!in) throw std::runtime_error("cannot open " + path.string());
        try {
            return nlohmann::json::parse(in);
        } catch (const nlohmann::json::exception& e) {
            throw std::runtime_error(path.string() + ": " + e.what());
        }
    }

    // The peer's "read" of a save, parsed; the test fails when it does not exit 0.
    static nlohmann::json PeerRead(const fs::path& save) {
        const PeerResult read = RunPeer("read " + Quote(save.string()));
        EXPECT_EQ(read.Exit, 0) << "the peer could not read " << save << ": " << read.Errors;
        if (read.Exit != 0) return nullptr;
        try {
            return nlohmann::json::parse(read.Output);
        } catch (const nlohmann::json::exception& e) {
            ADD_FAILURE() << "the peer's JSON for " << save << " does not parse: " << e.what() << "\n" << read.Output;
            return nullptr;
        }
    }
};

// One test per fixture save.
class InteropPeerFixture : public InteropPeer, public ::testing::WithParamInterface<std::string> {};

TEST_P(InteropPeerFixture, WritesTheSaveAndItsJson) {
    const std::string save = ReadFile(FixturePath(GetParam(), ".bin"));
    ASSERT_GE(save.size(), 18u) << FixturePath(GetParam(), ".bin") << " is missing or too short";
    EXPECT_EQ(save.front(), '\x00') << "a save starts with the serialisation header record";
    EXPECT_EQ(save.back(), '\x0b') << "a save ends with the end-of-message record";
    EXPECT_NO_THROW(LoadJson(FixturePath(GetParam(), ".json")));
}

TEST_P(InteropPeerFixture, ReadsBackTheStateItWrote) {
    const nlohmann::json expected = LoadJson(FixturePath(GetParam(), ".json"));
    const nlohmann::json read = PeerRead(FixturePath(GetParam(), ".bin"));
    EXPECT_EQ(read, expected) << "read:\n" << read.dump(1) << "\nexpected:\n" << expected.dump(1);
}

INSTANTIATE_TEST_SUITE_P(Interop, InteropPeerFixture, ::testing::ValuesIn(kPeerFixtures),
                         [](const ::testing::TestParamInfo<std::string>& fixture) { return fixture.param; });

// The JSON must say what the fixtures are meant to hold, or a fault shared by
// the peer's writer and reader would go unseen.
TEST_F(InteropPeer, TheFixturesHoldTheStatesTheyAreNamedFor) {
    const nlohmann::json typical = LoadJson(FixturePath("typical", ".json"));
    ASSERT_EQ(typical["BuildingStates"].size(), 4u);
    EXPECT_EQ(typical["BuildingStates"][2]["LoadedResources"]["BuildAfter"],
              (nlohmann::json{{"BuildingId", "House_1"}, {"Level", 1}}));
    EXPECT_TRUE(typical["BuildingStates"][3]["LoadedResources"].is_null());
    EXPECT_EQ(typical["Crowd"], (nlohmann::json{0, 1, 3, 2, 1}));
    EXPECT_EQ(typical["NeutralUnitsState"], (nlohmann::json{true, false, true}));
    EXPECT_EQ(typical["ResSkins"], -3);
    EXPECT_EQ(typical["AppClosedDateTime"]["Kind"], "Local");
    EXPECT_EQ(typical["AppClosedDateTime"]["Ticks"], 638515597271234567LL);

    const nlohmann::json large = LoadJson(FixturePath("large", ".json"));
    EXPECT_EQ(large["BuildingStates"].size(), 200u);
    EXPECT_EQ(large["Crowd"].size(), 100u);
    EXPECT_EQ(large["ResWood"], 2147483647);
    EXPECT_EQ(large["ResFood"], -2147483648LL);

    const nlohmann::json shared = LoadJson(FixturePath("shared", ".json"));
    EXPECT_EQ(shared["BuildingStates"][0]["BuildingId"], shared["BuildingStates"][2]["BuildingId"]);
    EXPECT_EQ(shared["BuildingStates"][0]["LoadedResources"], shared["BuildingStates"][2]["LoadedResources"]);

    const nlohmann::json nulls = LoadJson(FixturePath("nulls", ".json"));
    EXPECT_TRUE(nulls["Crowd"].is_null());
    EXPECT_TRUE(nulls["NeutralUnitsState"].is_null());
    EXPECT_TRUE(nulls["BuildingStates"][0]["BuildingId"].is_null());
    EXPECT_TRUE(nulls["BuildingStates"][0]["LoadedResources"]["BuildAfter"].is_null());
    EXPECT_TRUE(nulls["BuildingStates"][1].is_null());
    EXPECT_TRUE(nulls["BuildingStates"][2]["LoadedResources"]["BuildAfter"]["BuildingId"].is_null());

    const nlohmann::json empty = LoadJson(FixturePath("empty", ".json"));
    EXPECT_EQ(empty["BuildingStates"], nlohmann::json::array());
    EXPECT_EQ(empty["Crowd"], nlohmann::json::array());
    EXPECT_EQ(empty["NeutralUnitsState"], nlohmann::json::array());

    // Only the entries are listed, not the unused capacity behind them.
    const nlohmann::json capacity = LoadJson(FixturePath("capacity", ".json"));
    EXPECT_EQ(capacity["BuildingStates"].size(), 3u);
    EXPECT_EQ(capacity["Crowd"], (nlohmann::json{0, 5, 2}));

    EXPECT_EQ(LoadJson(FixturePath("utc", ".json"))["AppClosedDateTime"]["Kind"], "Utc");
    EXPECT_EQ(LoadJson(FixturePath("unspecified", ".json"))["AppClosedDateTime"]["Kind"], "Unspecified");

    const nlohmann::json minimum = LoadJson(FixturePath("minimum", ".json"));
    EXPECT_EQ(minimum["AppClosedDateTime"], (nlohmann::json{{"Ticks", 0}, {"Kind", "Unspecified"}}));
    EXPECT_TRUE(minimum["BuildingStates"].is_null());
    EXPECT_EQ(minimum["CurrentMission"], 0);

    const nlohmann::json unicode = LoadJson(FixturePath("unicode", ".json"));
    ASSERT_EQ(unicode["BuildingStates"].size(), 6u);
    EXPECT_EQ(unicode["BuildingStates"][0]["BuildingId"], "H\u00fctte");
    EXPECT_EQ(unicode["BuildingStates"][1]["BuildingId"], "\u5c0f\u5c4b");
    EXPECT_EQ(unicode["BuildingStates"][2]["BuildingId"], "Feuer \U0001F525 \"quoted\" back\\slash\ttab\x01");
    EXPECT_EQ(unicode["BuildingStates"][3]["BuildingId"].get<std::string>().size(), 2000u);

    EXPECT_EQ(LoadJson(FixturePath("libraries", ".json")), typical);
}

TEST_F(InteropPeer, NamesTheGameLibraryInItsSaves) {
    const std::string library = "Ombrask, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";
    EXPECT_NE(ReadFile(FixturePath("typical", ".bin")).find(library), std::string::npos);
    EXPECT_NE(ReadFile(FixturePath("libraries", ".bin")).find("OmbraskGame, Version=2.3.0.0"), std::string::npos);
}

// A save written over a longer one keeps the old tail behind its end record.
TEST_F(InteropPeer, IgnoresWhatFollowsTheEndRecord) {
    const fs::path save = PeerDir() / "with-tail.bin";
    std::ofstream(save, std::ios::binary) << ReadFile(FixturePath("typical", ".bin"))
                                          << ReadFile(FixturePath("large", ".bin")).substr(0, 500);
    EXPECT_EQ(PeerRead(save), LoadJson(FixturePath("typical", ".json")));
}

TEST_F(InteropPeer, RejectsACutOffSaveWithAMessage) {
    const fs::path save = PeerDir() / "cut-off.bin";
    const std::string whole = ReadFile(FixturePath("typical", ".bin"));
    std::ofstream(save, std::ios::binary) << whole.substr(0, whole.size() / 2);
    const PeerResult read = RunPeer("read " + Quote(save.string()));
    EXPECT_NE(read.Exit, 0);
    EXPECT_NE(read.Errors.find("SaveInterop:"), std::string::npos) << read.Errors;
    EXPECT_EQ(read.Output, "");
}

TEST_F(InteropPeer, RejectsAMissingSaveWithAMessage) {
    const PeerResult read = RunPeer("read " + Quote((PeerDir() / "no-such-save.bin").string()));
    EXPECT_NE(read.Exit, 0);
    EXPECT_NE(read.Errors.find("no-such-save.bin"), std::string::npos) << read.Errors;
}

TEST_F(InteropPeer, BenchPrintsOneLinePerState) {
    const PeerResult bench = RunPeer("bench 1");
    ASSERT_EQ(bench.Exit, 0) << bench.Errors;
    std::istringstream lines(bench.Output);
    std::vector<std::string> names;
    std::string name;
    double microseconds = 0;
    while (lines >> name >> microseconds) {
        names.push_back(name);
        EXPECT_GT(microseconds, 0.0) << name;
    }
    EXPECT_TRUE(lines.eof()) << bench.Output;
    EXPECT_EQ(names, (std::vector<std::string>{"typical", "large", "typical-file", "large-file"})) << bench.Output;
}

// ---------------------------------------------------------------------------
// The game against the peer, both ways.

using Template::Data::DataGameState;

// The game keeps no null lists and no null texts: a null list is read as empty and
// a null text as "". This applies the same to the peer's JSON before comparing.
nlohmann::json AsTheGameKeepsIt(nlohmann::json state) {
    for (const char* list : {"BuildingStates", "Crowd", "NeutralUnitsState"})
        if (state[list].is_null()) state[list] = nlohmann::json::array();
    for (auto& building : state["BuildingStates"]) {
        if (building.is_null()) continue;
        if (building["BuildingId"].is_null()) building["BuildingId"] = "";
        auto& loaded = building["LoadedResources"];
        if (loaded.is_object() && loaded["BuildAfter"].is_object() && loaded["BuildAfter"]["BuildingId"].is_null())
            loaded["BuildAfter"]["BuildingId"] = "";
    }
    return state;
}

nlohmann::json ToJson(const DataGameState& state) {
    nlohmann::json out = nlohmann::json::object();
    Engine::WriteFields(Engine::Reflect<DataGameState>(), &state, out);
    return out;
}

std::shared_ptr<DataGameState> FromJson(const nlohmann::json& json) {
    auto state = std::make_shared<DataGameState>();
    Engine::LoadContext context("(peer json)");
    Engine::ReadFields(Engine::Reflect<DataGameState>(), state.get(), json, context);
    return context.ErrorCount() == 0 ? state : nullptr;
}

class GameAndPeer : public InteropPeerFixture {};

TEST_P(GameAndPeer, TheGameReadsThePeersSave) {
    const std::string save = ReadFile(FixturePath(GetParam(), ".bin"));
    std::string error;
    auto state = Template::Data::DecodeGameState(reinterpret_cast<const std::uint8_t*>(save.data()), save.size(), error);
    ASSERT_TRUE(state) << error;
    EXPECT_EQ(ToJson(*state), AsTheGameKeepsIt(LoadJson(FixturePath(GetParam(), ".json"))));
}

TEST_P(GameAndPeer, ThePeerReadsTheGamesSave) {
    const nlohmann::json expected = AsTheGameKeepsIt(LoadJson(FixturePath(GetParam(), ".json")));
    auto state = FromJson(expected);
    ASSERT_TRUE(state);
    const fs::path save = PeerDir() / ("game-" + GetParam() + ".bin");
    std::ofstream(save, std::ios::binary) << Template::Data::EncodeGameState(*state);
    EXPECT_EQ(PeerRead(save), expected);
}

INSTANTIATE_TEST_SUITE_P(Interop, GameAndPeer, ::testing::ValuesIn(kPeerFixtures),
                         [](const ::testing::TestParamInfo<std::string>& param) { return param.param; });

TEST_F(InteropPeer, ObjectsThePeerSharesStaySharedInTheGame) {
    const std::string save = ReadFile(FixturePath("shared", ".bin"));
    std::string error;
    auto state = Template::Data::DecodeGameState(reinterpret_cast<const std::uint8_t*>(save.data()), save.size(), error);
    ASSERT_TRUE(state) << error;
    ASSERT_GE(state->BuildingStates.size(), 2u);
    ASSERT_GE(state->BuildingStates.size(), 3u);
    EXPECT_EQ(state->BuildingStates[0]->LoadedResources, state->BuildingStates[2]->LoadedResources);
    EXPECT_NE(state->BuildingStates[0]->LoadedResources, state->BuildingStates[1]->LoadedResources);
}

} // namespace
