// Recording and replaying runs of the game as a player's bug report would: a drag
// of the stick through the camp is recorded, replayed twice from fresh data
// directories with the same seed and start time, and must end in the same save,
// byte for byte. The start time reaches the saved closing time; bad logs and bad
// options stop the run with a message. A bot's run, recorded, replays the same way.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/input/InputLog.h"
#include "tests/app/RunGame.h"

namespace {

namespace fs = std::filesystem;

using OmbraskTests::GameRun;
using OmbraskTests::RunGame;

std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A directory of its own for each test, with a fresh data directory per run inside.
class Replay : public ::testing::Test {
protected:
    Replay() {
        std::string pattern = (fs::temp_directory_path() / "ombrask-replay-test-XXXXXX").string();
        if (::mkdtemp(pattern.data())) root = pattern;
    }
    ~Replay() override {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    fs::path Write(const std::string& name, const std::string& text) const {
        std::ofstream(root / name, std::ios::binary) << text;
        return root / name;
    }

    // A headless camp run with the game's save in root/<data>.
    GameRun Camp(const std::string& data, const std::string& arguments) const {
        return RunGame("--headless --scene CampScene --data-dir " + (root / data).string() + " " + arguments);
    }

    fs::path Save(const std::string& data) const { return root / data / "saves_DataGameState"; }

    nlohmann::json Exported(const std::string& data) const {
        const GameRun exported = RunGame("--data-dir " + (root / data).string() + " save export", false);
        EXPECT_EQ(exported.Exit, 0);
        return nlohmann::json::parse(exported.Output, nullptr, false);
    }

    fs::path root;
};

// The chief's stick held down at the screen's centre once the camp has loaded,
// pushed along the stepping stones in five directions, then let go.
constexpr const char* kDrag =
    "# a walk along the stepping stones\n"
    "1 screen 1080 1920\n"
    "120 down 0 540 960\n"
    "121 move 0 459 777\n"
    "252 move 0 677 814\n"
    "398 move 0 414 805\n"
    "535 move 0 669 807\n"
    "648 move 0 477 770\n"
    "753 up 0 540 960\n"
    "900 end\n";

constexpr const char* kSeedAndClock = "--seed 7 --start-time 2026-12-23T10:00:00";

TEST_F(Replay, ARecordedDragReplaysToTheSameSaveByteForByte) {
    const fs::path drag = Write("drag.log", kDrag);
    const fs::path recorded = root / "recorded.log";

    // The drag is fed by a replay and recorded where it enters the engine.
    const GameRun recording =
        Camp("first", std::string(kSeedAndClock) + " --replay " + drag.string() + " --record " + recorded.string());
    ASSERT_EQ(recording.Exit, 0) << recording.Output;
    EXPECT_NE(recording.Output.find("recorded 8 input events over 900 frames"), std::string::npos) << recording.Output;
    Engine::InputLog fed, written;
    std::string error;
    ASSERT_TRUE(Engine::InputLog::Read(drag, fed, error)) << error;
    ASSERT_TRUE(Engine::InputLog::Read(recorded, written, error)) << error;
    EXPECT_EQ(written.Entries, fed.Entries);
    EXPECT_EQ(written.EndFrame, 900);

    // Without --frames the replays last as long as the recorded run.
    for (const char* data : {"second", "third"}) {
        SCOPED_TRACE(data);
        const GameRun replay = Camp(data, std::string(kSeedAndClock) + " --replay " + recorded.string());
        ASSERT_EQ(replay.Exit, 0) << replay.Output;
        EXPECT_NE(replay.Output.find("ran 900 frames"), std::string::npos) << replay.Output;
        EXPECT_NE(replay.Output.find("replayed 8 input events"), std::string::npos) << replay.Output;
    }
    const std::string saved = Slurp(Save("second"));
    ASSERT_FALSE(saved.empty());
    EXPECT_TRUE(saved == Slurp(Save("third"))) << "two replays of one recording saved different bytes";
    EXPECT_TRUE(saved == Slurp(Save("first"))) << "the replay saved other bytes than the recorded run";

    // The drag reached the game: standing still for as long saves something else.
    ASSERT_EQ(Camp("idle", std::string(kSeedAndClock) + " --frames 900").Exit, 0);
    EXPECT_EQ(Exported("idle")["AppClosedDateTime"], Exported("second")["AppClosedDateTime"]);
    EXPECT_FALSE(Slurp(Save("idle")) == saved) << "the replayed drag changed nothing";
}

// The same walk with the pause panel opened by Escape under the finger, closed
// again, then the focus lost (the panel opens, the game saves) and regained, and the
// panel closed by Escape: recorded as fed, and two replays save the same bytes.
TEST_F(Replay, APauseAndAFocusLossReplayToTheSameSave) {
    const fs::path walk = Write("pause.log",
                                "1 screen 1080 1920\n"
                                "120 down 0 540 960\n"
                                "121 move 0 459 777\n"
                                "200 key Escape down\n"
                                "200 key Escape up\n"
                                "252 move 0 677 814\n"
                                "300 key Escape down\n"
                                "302 key Escape up\n"
                                "398 move 0 414 805\n"
                                "450 focus lost\n"
                                "520 focus gained\n"
                                "600 key Escape down\n"
                                "601 key Escape up\n"
                                "610 down 0 540 960\n"
                                "648 move 0 477 770\n"
                                "753 up 0 540 960\n"
                                "900 end\n");
    const fs::path recorded = root / "recorded.log";
    const GameRun recording =
        Camp("first", std::string(kSeedAndClock) + " --replay " + walk.string() + " --record " + recorded.string());
    ASSERT_EQ(recording.Exit, 0) << recording.Output;
    Engine::InputLog fed, written;
    std::string error;
    ASSERT_TRUE(Engine::InputLog::Read(walk, fed, error)) << error;
    ASSERT_TRUE(Engine::InputLog::Read(recorded, written, error)) << error;
    EXPECT_EQ(written.Entries, fed.Entries) << "the keys and the focus did not enter the game as fed";

    for (const char* data : {"second", "third"}) {
        SCOPED_TRACE(data);
        const GameRun replay = Camp(data, std::string(kSeedAndClock) + " --replay " + recorded.string());
        ASSERT_EQ(replay.Exit, 0) << replay.Output;
        EXPECT_NE(replay.Output.find("replayed 16 input events"), std::string::npos) << replay.Output;
        EXPECT_EQ(replay.Output.find("OnApplicationPause True"), replay.Output.rfind("OnApplicationPause True"))
            << "the focus loss paused the game once: " << replay.Output;
        EXPECT_NE(replay.Output.find("OnApplicationPause True"), std::string::npos) << replay.Output;
    }
    const std::string saved = Slurp(Save("second"));
    ASSERT_FALSE(saved.empty());
    EXPECT_TRUE(saved == Slurp(Save("third"))) << "two replays of one recording saved different bytes";
    EXPECT_TRUE(saved == Slurp(Save("first"))) << "the replay saved other bytes than the recorded run";
}

// The bot's three minutes of play from a fresh start take in three missions, their
// scene changes and dialogs, and an ad closed by a tap: recorded and replayed
// without the bot, the game ends in the same save and the same analytics.
TEST_F(Replay, ARecordedBotRunReplaysToTheSameSaveByteForByte) {
    const fs::path recorded = root / "bot.log";
    const GameRun bot = RunGame("--headless --bot --minutes 3 " + std::string(kSeedAndClock) + " --data-dir " +
                                (root / "bot").string() + " --record " + recorded.string() + " --report " +
                                (root / "report").string());
    ASSERT_EQ(bot.Exit, 0) << bot.Output.substr(bot.Output.size() > 4000 ? bot.Output.size() - 4000 : 0);
    EXPECT_NE(bot.Output.find("over 10800 frames"), std::string::npos) << bot.Output;
    const nlohmann::json report = nlohmann::json::parse(Slurp(root / "report" / "report.json"), nullptr, false);
    ASSERT_FALSE(report.is_discarded());
    EXPECT_GE(report["missions"]["list"].size(), 2u) << "the run should cross scenes";
    EXPECT_GE(report["ads"]["interstitial"]["watched"].get<int>(), 1) << "the run should close an ad";

    const GameRun replay = Camp("replay", std::string(kSeedAndClock) + " --replay " + recorded.string());
    ASSERT_EQ(replay.Exit, 0) << replay.Output;
    EXPECT_NE(replay.Output.find("ran 10800 frames"), std::string::npos) << replay.Output;
    for (const char* file : {"saves_DataGameState", "analytics.jsonl"}) {
        SCOPED_TRACE(file);
        const std::string saved = Slurp(root / "bot" / file);
        ASSERT_FALSE(saved.empty());
        EXPECT_TRUE(saved == Slurp(root / "replay" / file)) << "the replay of the bot's run wrote other bytes";
    }
    EXPECT_GE(Exported("replay")["CurrentMission"].get<int>(), 2);
}

TEST_F(Replay, AReplayThatDoesNotReadStopsTheRunNamingItsLine) {
    const fs::path bad = Write("bad.log", "1 screen 1080 1920\n120 down 0 540 960\n121 drag 0 459 777\n753 up 0 540 960\n");
    const GameRun run = Camp("data", "--replay " + bad.string());
    EXPECT_NE(run.Exit, 0) << run.Output;
    EXPECT_NE(run.Output.find(bad.string() + ":3: unknown event 'drag'"), std::string::npos) << run.Output;
    EXPECT_FALSE(fs::exists(Save("data"))) << "the run went on";
}

// A hand-made log past what a replay takes (a run of days, an eleventh finger)
// stops before the run starts, naming its line.
TEST_F(Replay, AReplayPastItsLimitsStopsTheRunNamingItsLine) {
    std::string elevenFingers = "1 screen 1080 1920\n";
    for (int finger = 0; finger < 11; ++finger) elevenFingers += "120 down " + std::to_string(finger) + " 540 960\n";
    struct Case {
        const char* name;
        std::string Text;
        const char* Says;  // after "<file>:<line>: "
    };
    const Case cases[] = {
        {"an end in days", "1 screen 1080 1920\n9223372036854775807 end\n", ":2: frame 9223372036854775807 is past"},
        {"eleven fingers", elevenFingers + "300 end\n", ":12: finger 10 goes down while 10 fingers are down"},
        {"a screen larger than any", "1 screen 1080 99999\n60 end\n", ":1: the screen size '1080 99999' is larger"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path log = Write("limits.log", c.Text);
        const GameRun run = Camp("data", "--replay " + log.string());
        EXPECT_NE(run.Exit, 0) << run.Output;
        EXPECT_NE(run.Output.find(log.string() + c.Says), std::string::npos) << run.Output;
        EXPECT_FALSE(fs::exists(Save("data"))) << "the run went on";
    }
}

TEST_F(Replay, TheStartTimeIsTheClockTheSaveIsStampedWith) {
    struct Case {
        const char* Start;
        std::int64_t Ticks;  // the start plus the 60 frames' second, counted apart
    };
    const Case cases[] = {
        {"2026-12-23T10:00:00", 639'336'168'000'000'000 + 10'000'000},
        {"2028-02-29T23:59:59.5", 639'710'783'995'000'000 + 10'000'000},  // a leap day rolls over into March
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Start);
        const std::string data = std::string("data-") + c.Start;
        const GameRun run = Camp(data, std::string("--frames 60 --start-time ") + c.Start);
        ASSERT_EQ(run.Exit, 0) << run.Output;
        const nlohmann::json closed = Exported(data)["AppClosedDateTime"];
        EXPECT_EQ(closed["Ticks"], c.Ticks) << closed;
        EXPECT_EQ(closed["Kind"], "Local");
    }
}

TEST_F(Replay, BadOptionsStopWithAMessage) {
    struct Case {
        std::string Arguments;
        const char* Says;
    };
    const Case cases[] = {
        {"--scene CampScene --frames 1 --start-time 2026-12-23T10:00:00", "--start-time needs --headless"},
        {"--headless --frames 1 --start-time 2027-02-29T10:00:00", "expected a local date and time"},
        {"--headless --frames 1 --start-time 2026-12-23T10:00:00Z", "no zone"},
        {"--headless --frames 1 --start-time 2026-12-23T24:00:00", "expected a local date and time"},
        {"--headless --frames 1 --start-time tomorrow", "expected a local date and time"},
        // The clock would run past the calendar's end, into a save no reader takes.
        {"--headless --frames 120 --start-time 9999-12-31T23:59:59.9", "no later than 9999-12-30T23:59:59"},
        {"--headless --frames 1 --start-time 9999-12-31T00:00:00", "no later than 9999-12-30T23:59:59"},
        {"--headless --frames 1 --replay " + (root / "missing.log").string(), "missing.log: cannot open"},
        {"--headless --frames 1 --record " + (root / "no-such-dir" / "run.log").string(), "cannot record"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Arguments);
        const GameRun run = RunGame("--data-dir " + (root / "data").string() + " " + c.Arguments);
        EXPECT_NE(run.Exit, 0) << run.Output;
        EXPECT_NE(run.Output.find(c.Says), std::string::npos) << run.Output;
        EXPECT_FALSE(fs::exists(Save("data"))) << "the run went on";
    }
}

}  // namespace
