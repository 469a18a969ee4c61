// The analytics stand-in: events become JSON lines only when flushed, with their
// parameters in order; what is kept is written when the run ends; and a file that
// cannot be written is reported once while the game goes on.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/platform/DataDirectory.h"
#include "engine/core/DateTime.h"
#include "engine/standins/AnalyticsService.h"
#include "engine/standins/JsonLinesFile.h"
#include "tests/engine/standins/VendorTestSupport.h"
#include "tests/support/TempDataDir.h"

namespace {

namespace fs = std::filesystem;
using Engine::LogLevel;
using Engine::Vendor::AnalyticsService;
using Engine::Vendor::OrderedValues;
using VendorTests::KeysOf;
using VendorTests::ReadJsonLines;

// Drives AnalyticsService through its static calls and judges it by three things: the JSON lines
// left in a temporary data directory, the count of events still waiting, and the warnings captured
// from the log. An event goes from LogEvent into a waiting list and reaches the file at a Flush or
// when the runtime quits. The fixture holds the local clock still while a test runs, so written
// times can be compared exactly. The failure tests alternate between breaking and mending the
// target path, because warnings are counted per run of failures and a successful flush ends such a
// run.
class AnalyticsServiceTest : public ::testing::Test {
protected:
    AnalyticsServiceTest() {
        runtime.CreateScene("Analytics");
        // Pins the clock to the epoch, which the first test expects back as "1970-01-01
        // 00:00:00.0000000".
        Engine::LocalClock::Fix({Engine::DateTime::UnixEpochTicks, Engine::DateTimeKind::Local});
    }
    // The fixed clock is static state, so it would otherwise stay in force for whatever runs next
    // in this process.
    ~AnalyticsServiceTest() override { Engine::LocalClock::Release(); }
    fs::path File() const { return dir.Root / AnalyticsService::FileName; }

    // Declared before the runtime so that it is destroyed after it: the directory still stands
    // while the runtime shuts down.
    OmbraskTests::TempDataDir dir;
    Engine::Runtime runtime;
    Engine::LogCapture log;
};

TEST_F(AnalyticsServiceTest, EventsAreWrittenOnlyWhenFlushedAsOneLineEachWithParametersInOrder) {
    // The keys are deliberately out of alphabetical order, so a container that sorts them would
    // fail the order check below.
    AnalyticsService::LogEvent("zeta", OrderedValues{}.Set("b", 2).Set("a", "two").Set("c", true).Set("d", 0.5));
    AnalyticsService::LogEvent("alpha");
    EXPECT_FALSE(fs::exists(File()));
    EXPECT_EQ(AnalyticsService::PendingCount(), 2u);

    ASSERT_TRUE(AnalyticsService::Flush());
    const auto lines = ReadJsonLines(File());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(KeysOf(lines[0]), (std::vector<std::string>{"time", "name", "parameters"}));
    EXPECT_EQ(lines[0]["time"], "1970-01-01 00:00:00.0000000");
    EXPECT_EQ(lines[0]["name"], "zeta");
    EXPECT_EQ(KeysOf(lines[0]["parameters"]), (std::vector<std::string>{"b", "a", "c", "d"}));
    EXPECT_EQ(lines[0]["parameters"], nlohmann::ordered_json::parse(R"({"b":2,"a":"two","c":true,"d":0.5})"));
    EXPECT_EQ(lines[1]["name"], "alpha");
    EXPECT_TRUE(lines[1]["parameters"].empty());

    AnalyticsService::LogEvent("again");
    ASSERT_TRUE(AnalyticsService::Flush());
    EXPECT_EQ(ReadJsonLines(File()).size(), 3u) << "flushes append";
}

TEST_F(AnalyticsServiceTest, EventsKeptWhenTheRunEndsAreWritten) {
    AnalyticsService::LogEvent("last_words");
    // No Flush comes before this; quitting alone has to write the waiting event.
    runtime.Quit();
    const auto lines = ReadJsonLines(File());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["name"], "last_words");
}

TEST_F(AnalyticsServiceTest, AFailureToWriteIsLoggedOnceAndTheGameGoesOn) {
    struct Case {
        const char* name;
        std::function<void()> Break;
        std::function<void()> Mend;
    };
    const fs::path file = File();
    // The two cases fail at different points. A directory cannot be opened as a file, while
    // /dev/full opens normally and then refuses the data as a full disk does. Removing the symlink
    // in Mend leaves the device itself alone.
    const std::vector<Case> cases{
        {"a directory where the file should be", [&] { fs::create_directory(file); }, [&] { fs::remove(file); }},
        {"a full disk", [&] { fs::create_symlink("/dev/full", file); }, [&] { fs::remove(file); }},
    };
    for (const Case& c : cases) {
        // The previous case leaves two warnings behind, and the counts below are per case.
        log.Clear();
        c.Break();
        // Five failed flushes in a row must give one warning between them, not five.
        for (int i = 0; i < 5; ++i) {
            AnalyticsService::LogEvent("lost", OrderedValues{}.Set("i", i));
            EXPECT_FALSE(AnalyticsService::Flush()) << c.name;
        }
        const auto warnings = log.Lines(LogLevel::Warning);
        ASSERT_EQ(warnings.size(), 1u) << c.name;
        EXPECT_NE(warnings[0].find(file.string()), std::string::npos) << warnings[0];
        EXPECT_EQ(AnalyticsService::PendingCount(), 0u) << "dropped, not piling up";

        c.Mend();
        // The file must then hold this event alone, which shows that the five dropped ones are not
        // written late.
        AnalyticsService::LogEvent("kept");
        EXPECT_TRUE(AnalyticsService::Flush()) << c.name;
        const auto lines = ReadJsonLines(file);
        ASSERT_EQ(lines.size(), 1u) << c.name;
        EXPECT_EQ(lines[0]["name"], "kept");
        // Break needs the path free again before it can put a directory or a symlink there.
        fs::remove(file);

        c.Break();
        AnalyticsService::LogEvent("lost again");
        AnalyticsService::Flush();
        EXPECT_EQ(log.Lines(LogLevel::Warning).size(), 2u) << "a new run of failures is reported again: " << c.name;
        c.Mend();
        // This success closes the second run of failures. Without it the next case would begin
        // inside a run already reported, and its first failure would give no warning.
        AnalyticsService::LogEvent("ends the run of failures");
        EXPECT_TRUE(AnalyticsService::Flush());
        fs::remove(file);
    }
}

TEST_F(AnalyticsServiceTest, ADataDirectoryThatCannotBeMadeIsReportedOnce) {
    std::ofstream(dir.Root / "blocker") << "a file, not a directory";
    // A path below a regular file can never become a directory, so creating the data directory
    // fails on each flush.
    Engine::DataDirectory::SetOverride(dir.Root / "blocker" / "data");
    for (int i = 0; i < 3; ++i) {
        AnalyticsService::LogEvent("lost");
        EXPECT_FALSE(AnalyticsService::Flush());
    }
    EXPECT_EQ(log.Lines(LogLevel::Warning).size(), 1u);
    Engine::DataDirectory::SetOverride(dir.Root);
}

TEST_F(AnalyticsServiceTest, WithoutFlushesAtMostABoundedNumberOfEventsWait) {
    for (std::size_t i = 0; i < Engine::Vendor::JsonLinesFile::MaxPending + 10; ++i) AnalyticsService::LogEvent("many");
    EXPECT_LE(AnalyticsService::PendingCount(), Engine::Vendor::JsonLinesFile::MaxPending);
    ASSERT_TRUE(AnalyticsService::Flush());
    // All MaxPending + 10 events are in the file although no more than MaxPending were waiting, so
    // reaching the limit must write events out early and not discard them.
    EXPECT_EQ(ReadJsonLines(File()).size(), Engine::Vendor::JsonLinesFile::MaxPending + 10);
}

}  // namespace
