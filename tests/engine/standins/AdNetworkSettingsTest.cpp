// The ad network's settings file: bad fields are reported with the file and the
// field and keep their defaults, a broken file gives the defaults, and a file in
// the data directory wins over the shipped one.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/data/AssetDatabase.h"
#include "engine/standins/AdNetwork.h"
#include "engine/standins/AdNetworkSettings.h"
#include "tests/engine/standins/VendorTestSupport.h"
#include "tests/support/TempDataDir.h"

namespace {

using Engine::LogLevel;
using Engine::Vendor::AdNetworkSettings;
using Engine::Vendor::ParseAdNetworkSettings;

class AdNetworkSettingsTest : public ::testing::Test {
protected:
    // The asset root belongs to a shared instance, so it is set for each test here and does not
    // depend on what an earlier test left behind.
    AdNetworkSettingsTest() { Engine::AssetDatabase::Instance().SetRoot(OMBRASK_DEFAULT_ASSETS_DIR); }
    void WriteLocal(const std::string& text) {
        // The stream is a temporary that closes at the end of the statement, so the text is on
        // disk before a loader reads it. Opening it replaces what an earlier call wrote.
        std::ofstream(dir.Root / Engine::Vendor::AdNetworkSettingsFileName) << text;
    }
    OmbraskTests::TempDataDir dir;
    Engine::LogCapture log;
};

TEST_F(AdNetworkSettingsTest, ABadFieldIsReportedWithTheFileAndTheFieldAndKeepsItsDefault) {
    struct Case {
        const char* name;
        const char* json;
        const char* field;
    };
    const std::vector<Case> cases{
        {"a rate above 1", R"({"FillRate": 2})", "FillRate"},
        {"a negative rate", R"({"LoadFailureRate": -0.1})", "LoadFailureRate"},
        {"a text for a number", R"({"LoadLatencySeconds": "slow"})", "LoadLatencySeconds"},
        {"a negative duration", R"({"RewardedSeconds": -4})", "RewardedSeconds"},
        {"a negative seed", R"({"Seed": -3})", "Seed"},
        {"a fractional seed", R"({"Seed": 1.5})", "Seed"},
        {"a misspelt field", R"({"Fillrate": 0.5})", "Fillrate"},
    };
    const AdNetworkSettings defaults;
    // Each text holds a single field, and that field is bad, so the result must equal the defaults
    // as a whole. The last case differs from FillRate only in one letter's case, which shows that
    // names are matched exactly.
    for (const Case& c : cases) {
        log.Clear();
        // The path is only a label for the messages: the JSON is already parsed and no such file
        // is opened.
        const AdNetworkSettings read = ParseAdNetworkSettings(nlohmann::json::parse(c.json), "some/AdNetwork.json");
        EXPECT_EQ(read, defaults) << c.name;
        const std::vector<std::string> errors = log.Lines(LogLevel::Error);
        // This has to stop the test on failure, because the lines after it index the first error.
        ASSERT_EQ(errors.size(), 1u) << c.name;
        EXPECT_NE(errors[0].find("some/AdNetwork.json"), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(std::string("field '") + c.field + "'"), std::string::npos) << errors[0];
    }
}

TEST_F(AdNetworkSettingsTest, GoodFieldsBesideABadOneAreKept) {
    // Only SkipDelaySeconds is bad here. The fields on both sides of it must be taken over, so
    // reading may not stop at the first error.
    const AdNetworkSettings read = ParseAdNetworkSettings(
        nlohmann::json::parse(R"({"Seed": 99, "FillRate": 0.25, "SkipDelaySeconds": "x", "HeadlessCloseAfterSeconds": 1})"),
        "AdNetwork.json");
    EXPECT_EQ(read.Seed, 99u);
    EXPECT_FLOAT_EQ(read.FillRate, 0.25f);
    EXPECT_FLOAT_EQ(read.SkipDelaySeconds, AdNetworkSettings{}.SkipDelaySeconds);
    EXPECT_FLOAT_EQ(read.HeadlessCloseAfterSeconds, 1.0f);
    EXPECT_EQ(log.Lines(LogLevel::Error).size(), 1u);
}

TEST_F(AdNetworkSettingsTest, AFileThatIsNotAJsonObjectGivesTheDefaultsAndNamesTheFile) {
    // The first text breaks off and is not valid JSON; the second is valid JSON but an array. Both
    // must end the same way, with one error.
    for (const char* text : {"{ \"FillRate\": ", "[1, 2]"}) {
        log.Clear();
        WriteLocal(text);
        EXPECT_EQ(Engine::Vendor::LoadAdNetworkSettings(), AdNetworkSettings{}) << text;
        ASSERT_EQ(log.Lines(LogLevel::Error).size(), 1u) << text;
        EXPECT_NE(log.Lines(LogLevel::Error)[0].find((dir.Root / "AdNetwork.json").string()), std::string::npos);
    }
}

TEST_F(AdNetworkSettingsTest, TheDataDirectorysFileWinsOverTheShippedOne) {
    // Nothing has been written to the data directory yet, so this load falls back to the shipped
    // file.
    const AdNetworkSettings shipped = Engine::Vendor::LoadAdNetworkSettings();
    EXPECT_TRUE(log.Lines(LogLevel::Error).empty());
    EXPECT_TRUE(log.Lines(LogLevel::Warning).empty()) << "assets/vendor/AdNetwork.json is shipped";
    EXPECT_NE(shipped, AdNetworkSettings{}) << "the shipped file sets values of its own";

    WriteLocal(R"({"FillRate": 0, "Seed": 5})");
    const AdNetworkSettings local = Engine::Vendor::LoadAdNetworkSettings();
    EXPECT_EQ(local.FillRate, 0.0f);
    EXPECT_EQ(local.Seed, 5u);
    // The two files are not merged: a field missing from the local one takes the built-in default.
    EXPECT_EQ(local.InterstitialSeconds, AdNetworkSettings{}.InterstitialSeconds) << "not the shipped file's";
}

TEST_F(AdNetworkSettingsTest, TheNetworkReadsTheFileWhenItInitialises) {
    // Zero seconds for start and loading let the answer arrive within the two frames run below,
    // and a fill rate of zero makes that answer certain. The file must be written before
    // InitializeSdk.
    WriteLocal(R"({"InitSeconds": 0, "LoadLatencySeconds": 0, "FillRate": 0})");
    Engine::Runtime runtime;
    runtime.CreateScene("Ads");
    std::string outcome;
    // The lambda writes to outcome by reference. As outcome is declared first, it outlives the
    // subscription handle held in failed.
    auto failed = Engine::Vendor::AdNetwork::Interstitial().OnLoadFailed.Subscribe(
        [&](const std::string&, const Engine::Vendor::AdError& error) { outcome = error.Message; });
    Engine::Vendor::AdNetwork::SetSdkKey(VendorTests::TestSdkKey());
    Engine::Vendor::AdNetwork::InitializeSdk();
    // The request is made straight after InitializeSdk, with no frame in between, and must still
    // be answered.
    Engine::Vendor::AdNetwork::LoadInterstitial("unit");
    runtime.RunFrames(2);
    EXPECT_EQ(outcome, "no ad to fill the request");
}

}  // namespace
