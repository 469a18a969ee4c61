// The tagged logger: line format, the scene prefix read per line, the on/off
// switch, and exceptions.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "framework/VelkorLogger.h"

namespace VelkorLoggerTests {

using Engine::LogLevel;
using Velkor::Common::VelkorLogger;
using Lines = std::vector<std::string>;

// Builds a logger from a tag and a scene flag, writes through it, and compares what an
// Engine::LogCapture recorded with the exact level and text expected. The case table drives the
// parameterised test, where one lambda makes one log call. The two plain tests follow a logger
// over a longer life: the scene changing under it, the runtime going away, and logging switched
// off. The capture is created after the scenes and the logger, so it holds just the lines written
// from then on.
struct FormatCase {
    const char* Name;
    const char* Tag;
    bool ShowScene;
    // Must make exactly one log call: the test body asserts a single captured entry and then
    // compares entry 0.
    std::function<void(VelkorLogger&)> Write;
    LogLevel Level;
    const char* Line;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FormatCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const FormatCase& format, std::ostream* out) { *out << format.Name; }

class VelkorLoggerFormatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(VelkorLoggerFormatTest, ALineIsTheScenePrefixTheBracketedTagAndTheMessage) {
    Engine::Runtime runtime;
    runtime.CreateScene("CampScene");
    VelkorLogger logger(GetParam().Tag, GetParam().ShowScene);
    Engine::LogCapture capture;
    GetParam().Write(logger);
    // ASSERT ends the test here on a wrong count, since reading entry 0 of an empty list would be
    // out of range.
    ASSERT_EQ(capture.Entries().size(), 1u);
    EXPECT_EQ(capture.Entries()[0].Level, GetParam().Level);
    EXPECT_EQ(capture.Entries()[0].Text, GetParam().Line);
}

INSTANTIATE_TEST_SUITE_P(
    VelkorLogger, VelkorLoggerFormatTest,
    ::testing::Values(
        FormatCase{"DebugWithScene", "ToolSignals", true, [](VelkorLogger& l) { l.LogDebug("print receivers START"); },
                   LogLevel::Info, "[CampScene]-[ToolSignals] : print receivers START"},
        FormatCase{"DebugWithoutScene", "Analytics", false, [](VelkorLogger& l) { l.LogDebug("level_start"); },
                   LogLevel::Info, "[Analytics] : level_start"},
        FormatCase{"Error", "GameController", true, [](VelkorLogger& l) { l.LogError("no state"); }, LogLevel::Error,
                   "[CampScene]-[GameController] : no state"},
        FormatCase{"Number", "Analytics", false, [](VelkorLogger& l) { l.LogDebug(42); }, LogLevel::Info,
                   "[Analytics] : 42"},
        FormatCase{"EmptyMessage", "EntitySoldier", true, [](VelkorLogger& l) { l.LogDebug(std::string()); },
                   LogLevel::Info, "[CampScene]-[EntitySoldier] : "},
        FormatCase{"NullText", "EntitySoldier", false,
                   [](VelkorLogger& l) {
                       // The variable gives the null its const char* type, so LogError receives
                       // null text and not a std::nullptr_t. The line then ends after the
                       // separator, as it does for an empty message.
                       const char* missing = nullptr;
                       l.LogError(missing);
                   },
                   LogLevel::Error, "[EntitySoldier] : "},
        FormatCase{"BracesAreText", "{0}", false, [](VelkorLogger& l) { l.LogDebug("{} {1} %s"); }, LogLevel::Info,
                   "[{0}] : {} {1} %s"}),
    [](const ::testing::TestParamInfo<FormatCase>& caseInfo) { return std::string(caseInfo.param.Name); });

TEST(VelkorLogger, EachLineNamesTheSceneActiveWhenItIsWritten) {
    {
        VelkorLogger logger("Analytics", true);  // before any scene: "unknown"
        Engine::LogCapture capture;
        logger.LogDebug("a");
        EXPECT_EQ(capture.Lines(), (Lines{"[unknown]-[Analytics] : a"}));
    }
    // Held by pointer so that the runtime can be destroyed halfway while the logger lives on.
    auto runtime = std::make_unique<Engine::Runtime>();
    runtime->CreateScene("CampScene");
    VelkorLogger logger("Analytics", true);
    // Makes HuntingScene the active one after the logger was built under CampScene. Line "b" names
    // HuntingScene, so the prefix cannot have been fixed in the constructor.
    runtime->CreateScene("HuntingScene");

    Engine::LogCapture capture;
    logger.LogDebug("b");
    runtime.reset();  // the name cannot be read any more: the last one read stays
    logger.LogDebug("c");
    logger.SetTag("Ads");
    logger.LogError("d");
    EXPECT_EQ(capture.Lines(),
              (Lines{"[HuntingScene]-[Analytics] : b", "[HuntingScene]-[Analytics] : c", "[HuntingScene]-[Ads] : d"}));
}

TEST(VelkorLogger, ADisabledLoggerStillWritesExceptions) {
    Engine::Runtime runtime;
    runtime.CreateScene("CampScene");
    VelkorLogger logger("GameController", true);
    logger.Enabled = false;

    Engine::LogCapture capture;
    logger.LogDebug("quiet");
    logger.LogError("quiet");
    // One call gives two entries: an Error line with prefix and tag, then an Exception entry with
    // the bare what() text. The two quiet calls add nothing, hence the count of 2.
    logger.LogException(std::runtime_error("save failed"));
    ASSERT_EQ(capture.Entries().size(), 2u);
    EXPECT_EQ(capture.Entries()[0].Level, LogLevel::Error);
    EXPECT_EQ(capture.Entries()[0].Text, "[CampScene]-[GameController] : save failed");
    EXPECT_EQ(capture.Entries()[1].Level, LogLevel::Exception);
    EXPECT_EQ(capture.Entries()[1].Text, "save failed");
}

}  // namespace VelkorLoggerTests
