// The remote-configuration stand-in: a fetch completes on a later frame with the
// defaults overlaid by the data directory's remote_config.json; a broken file is a
// failed fetch that changes nothing.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/standins/RemoteConfig.h"
#include "tests/support/TempDataDir.h"

namespace {

using Engine::Vendor::ConfigValueSource;
using Engine::Vendor::OrderedValues;
using Engine::Vendor::RemoteConfig;

// Runs RemoteConfig fetches against a remote_config.json written into a temporary data directory,
// which plays the part of the server. Defaults are set first, a fetch is started, one frame is run
// to complete it, and the values are read back together with their source: Remote for keys from
// the file, Default for the rest, Static for unknown keys. Writing the file has no effect until a
// fetch completes, and a fetch that fails keeps the values of the last good one.
class RemoteConfigTest : public ::testing::Test {
protected:
    RemoteConfigTest() {
        runtime.CreateScene("Remote");
        RemoteConfig::SetDefaults(OrderedValues{}.Set("test_value", "default test value").Set("money_animation_speed", 1.0));
    }
    // The temporary stream closes at the end of the statement, so the whole text is on disk before
    // the next fetch. Each call replaces the earlier contents.
    void WriteServer(const std::string& text) { std::ofstream(dir.Root / RemoteConfig::FileName) << text; }
    // Checks the timing on every use: the task is still open when the call returns and is complete
    // one frame later, whether it succeeded or failed. Callers then look only at the outcome.
    Engine::Task<void> Fetch() {
        Engine::Task<void> task = RemoteConfig::FetchAsync();
        EXPECT_FALSE(task.IsCompleted()) << "a fetch is never answered inside the call";
        runtime.Frame();
        EXPECT_TRUE(task.IsCompleted());
        return task;
    }

    OmbraskTests::TempDataDir dir;
    Engine::Runtime runtime;
};

TEST_F(RemoteConfigTest, WithoutAServerFileAFetchSucceedsAndTheDefaultsStay) {
    const Engine::Task<void> task = Fetch();
    EXPECT_TRUE(task.IsCompletedSuccessfully());
    const auto value = RemoteConfig::GetValue("test_value");
    EXPECT_EQ(value.StringValue(), "default test value");
    EXPECT_EQ(value.Source, ConfigValueSource::Default);
    EXPECT_DOUBLE_EQ(RemoteConfig::GetValue("money_animation_speed").DoubleValue(), 1.0);
    EXPECT_EQ(RemoteConfig::GetValue("unknown").Source, ConfigValueSource::Static);
    EXPECT_EQ(RemoteConfig::GetValue("unknown").StringValue(), "");
}

TEST_F(RemoteConfigTest, TheServerFilesValuesWinOnceAFetchHasCompleted) {
    WriteServer(R"({"money_animation_speed": 1.5, "new_flag": true})");
    // The file already exists here, yet the default still answers because nothing has been
    // fetched.
    EXPECT_EQ(RemoteConfig::GetValue("money_animation_speed").Source, ConfigValueSource::Default);
    const Engine::Task<void> task = Fetch();
    EXPECT_TRUE(task.IsCompletedSuccessfully());
    EXPECT_DOUBLE_EQ(RemoteConfig::GetValue("money_animation_speed").DoubleValue(), 1.5);
    EXPECT_EQ(RemoteConfig::GetValue("money_animation_speed").Source, ConfigValueSource::Remote);
    EXPECT_TRUE(RemoteConfig::GetValue("new_flag").BooleanValue());
    // A key the file does not mention falls back to its default.
    EXPECT_EQ(RemoteConfig::GetValue("test_value").Source, ConfigValueSource::Default);
}

TEST_F(RemoteConfigTest, ABrokenServerFileFailsTheFetchAndChangesNothing) {
    // Fetches 3 first, so the check below can tell a kept remote value from a fall back to the
    // default of 1.0.
    WriteServer(R"({"money_animation_speed": 3})");
    EXPECT_TRUE(Fetch().IsCompletedSuccessfully());
    // The first text is not JSON at all; the second parses, but holds an array where a plain value
    // belongs.
    for (const char* text : {"{ not json", R"({"money_animation_speed": [1, 2]})"}) {
        WriteServer(text);
        // A new capture for each text keeps the warning counts apart.
        Engine::LogCapture log;
        const Engine::Task<void> task = Fetch();
        EXPECT_TRUE(task.IsFaulted()) << text;
        ASSERT_EQ(log.Lines(Engine::LogLevel::Warning).size(), 1u) << text;
        EXPECT_NE(log.Lines(Engine::LogLevel::Warning)[0].find("remote_config.json"), std::string::npos);
        EXPECT_DOUBLE_EQ(RemoteConfig::GetValue("money_animation_speed").DoubleValue(), 3.0) << text;
    }
}

}  // namespace
