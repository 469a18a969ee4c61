// The preference store: values keep their kind, survive a restart, and a damaged
// file is reported once and read as empty without losing the next save.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/platform/DataDirectory.h"
#include "engine/platform/PlayerPrefs.h"

namespace {

using Engine::PlayerPrefs;

class PlayerPrefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        Engine::DataDirectory::SetOverride(dir);
        PlayerPrefs::Reload();
    }
    void TearDown() override {
        PlayerPrefs::Reload();
        Engine::DataDirectory::SetOverride({});
        std::filesystem::remove_all(dir);
    }
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("ombrask-prefs-test-" + std::to_string(::getpid()));
};

TEST_F(PlayerPrefsTest, ValuesKeepTheirKindAndSurviveARestart) {
    PlayerPrefs::SetInt("isVibroOn", 1);
    PlayerPrefs::SetFloat("volume", 0.25f);
    PlayerPrefs::SetString("cash_started_level", "First hunt");
    ASSERT_TRUE(PlayerPrefs::Save());
    PlayerPrefs::Reload();  // as after a restart
    EXPECT_EQ(PlayerPrefs::GetInt("isVibroOn"), 1);
    EXPECT_EQ(PlayerPrefs::GetFloat("volume"), 0.25f);
    EXPECT_EQ(PlayerPrefs::GetString("cash_started_level"), "First hunt");
    // Asking for another kind, or for a key never set, answers the fallback.
    EXPECT_EQ(PlayerPrefs::GetInt("cash_started_level", -1), -1);
    EXPECT_EQ(PlayerPrefs::GetString("missing", "none"), "none");
    PlayerPrefs::DeleteKey("volume");
    EXPECT_FALSE(PlayerPrefs::HasKey("volume"));
    EXPECT_TRUE(PlayerPrefs::HasKey("isVibroOn"));
}

TEST_F(PlayerPrefsTest, ADamagedStoreIsReportedOnceAndReadAsEmpty) {
    std::ofstream(dir / "prefs.json") << "{ \"isVibroOn\": ";
    Engine::LogCapture capture;
    EXPECT_EQ(PlayerPrefs::GetInt("isVibroOn", 7), 7);
    EXPECT_EQ(PlayerPrefs::GetInt("isVibroOn", 7), 7);
    EXPECT_EQ(capture.Lines(Engine::LogLevel::Warning).size(), 1u);
    PlayerPrefs::SetInt("isVibroOn", 0);
    ASSERT_TRUE(PlayerPrefs::Save());
    PlayerPrefs::Reload();
    EXPECT_EQ(PlayerPrefs::GetInt("isVibroOn", 7), 0);
}

}  // namespace
