// The preference store: values keep their kind, survive a restart, and a damaged
// file is reported once and read as empty without losing the next save; a number
// that does not fit its kind is a damaged value, and the store stays within the
// size its file may have.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Log.h"
#include "engine/platform/DataDirectory.h"
#include "engine/platform/PlayerPrefs.h"

namespace {

using Engine::PlayerPrefs;

// The store is static and outlives a single test, so the fixture gives each test an empty
// directory and makes the store forget what it holds. Tests write prefs.json by hand after SetUp
// and still get it read, because the store opens the file at the first access after Reload, not in
// Reload itself.
class PlayerPrefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        Engine::DataDirectory::SetOverride(dir);
        // Comes after SetOverride, so that the next access looks in the fresh directory and finds
        // no values of the test before.
        PlayerPrefs::Reload();
    }
    void TearDown() override {
        PlayerPrefs::Reload();
        Engine::DataDirectory::SetOverride({});
        std::filesystem::remove_all(dir);
    }
    // The process id keeps test processes that run at the same time out of each other's directory.
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("ombrask-prefs-test-" + std::to_string(::getpid()));
};

TEST_F(PlayerPrefsTest, ValuesKeepTheirKindAndSurviveARestart) {
    PlayerPrefs::SetInt("isVibroOn", 1);
    // 0.25 is a power of two, so it is exact in binary and can be compared with EXPECT_EQ after
    // its trip through the text file.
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
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // first read. The JSON breaks off after the colon and cannot be parsed.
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

TEST_F(PlayerPrefsTest, ANumberThatDoesNotFitItsKindIsReadAsTheFallbackWithOneWarning) {
    struct Case {
        const char* Kind;
        const char* Value;  // as written in the file
        bool Fits;
        double Read;  // when it fits
    };
    // The int rows sit on both sides of the limits. The fraction is dropped before the range is
    // checked: 2147483647.5 becomes 2147483647 and fits, while 2147483648.0 stays one too large.
    // 18446744073709551615 cut down to 32 bits would give -1, the same as the fallback, so only
    // the warning shows that it was refused.
    const Case cases[] = {
        {"int", "1e30", false, 0},
        {"int", "-1e30", false, 0},
        {"int", "2147483648", false, 0},
        {"int", "-2147483649", false, 0},
        {"int", "18446744073709551615", false, 0},
        {"int", "2147483648.0", false, 0},
        {"int", "2147483647.5", true, 2147483647.0},
        {"int", "2147483647", true, 2147483647.0},
        {"int", "-2147483648", true, -2147483648.0},
        {"int", "-2147483648.9", true, -2147483648.0},  // truncated toward zero, as any fraction
        {"int", "7.9", true, 7},
        {"float", "1e300", false, 0},
        {"float", "-3.5e38", false, 0},
        {"float", "18446744073709551615", true, 18446744073709551615.0},
        {"float", "3.4e38", true, 3.4e38},
        {"float", "-0.25", true, -0.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Kind) + " " + c.Value);
        // Forgets the values of the case before; the file written next is then read by the first
        // getter below.
        PlayerPrefs::Reload();
        std::ofstream(dir / "prefs.json", std::ios::trunc)
            << R"({ "number": { "kind": ")" << c.Kind << R"(", "value": )" << c.Value
            << R"( }, "isVibroOn": { "kind": "int", "value": 0 } })";
        Engine::LogCapture capture;
        for (int read = 0; read < 2; ++read) {
            if (std::string(c.Kind) == "int") {
                EXPECT_EQ(PlayerPrefs::GetInt("number", -1), c.Fits ? static_cast<int>(c.Read) : -1);
            } else {
                EXPECT_EQ(PlayerPrefs::GetFloat("number", -1), c.Fits ? static_cast<float>(c.Read) : -1.0f);
            }
        }
        EXPECT_EQ(PlayerPrefs::GetInt("isVibroOn", 1), 0) << "the other values still read";
        const auto warnings = capture.Lines(Engine::LogLevel::Warning);
        if (c.Fits) {
            // GoogleTest evaluates the streamed part only when the check fails, so front() is not
            // called on an empty list.
            EXPECT_TRUE(warnings.empty()) << warnings.front();
        } else {
            ASSERT_EQ(warnings.size(), 1u) << "one warning per damaged value";
            EXPECT_NE(warnings[0].find("'number'"), std::string::npos) << warnings[0];
            EXPECT_NE(warnings[0].find("prefs.json"), std::string::npos) << warnings[0];
        }
    }
}

TEST_F(PlayerPrefsTest, AFileLargerThanTheStoreMayBeIsDamagedAndASetterNeverGrowsTheStorePastIt) {
    {
        std::ofstream file(dir / "prefs.json");
        file << R"({ "isVibroOn": { "kind": "int", "value": 0 }, "padding": { "kind": "string", "value": ")";
        // The padding text alone is as long as the cap, so the JSON around it puts the file over.
        // The block closes the file before the store reads it.
        file << std::string(PlayerPrefs::MaxFileBytes, 'x') << R"(" } })";
    }
    Engine::LogCapture capture;
    EXPECT_EQ(PlayerPrefs::GetInt("isVibroOn", 7), 7);
    EXPECT_FALSE(PlayerPrefs::HasKey("padding"));
    ASSERT_EQ(capture.Lines(Engine::LogLevel::Warning).size(), 1u);
    EXPECT_NE(capture.Lines(Engine::LogLevel::Warning)[0].find("larger"), std::string::npos);

    capture.Clear();
    PlayerPrefs::SetString("note", "short");
    // Key, kind and quotes come on top of a text that already fills the cap, so the setter refuses
    // it.
    PlayerPrefs::SetString("note", std::string(PlayerPrefs::MaxFileBytes, 'y'));
    EXPECT_EQ(PlayerPrefs::GetString("note"), "short") << "the old value is kept";
    ASSERT_EQ(capture.Lines(Engine::LogLevel::Warning).size(), 1u);
    EXPECT_NE(capture.Lines(Engine::LogLevel::Warning)[0].find("'note'"), std::string::npos);
    // What is saved within the cap reads back.
    PlayerPrefs::SetInt("isVibroOn", 1);
    ASSERT_TRUE(PlayerPrefs::Save());
    EXPECT_LE(std::filesystem::file_size(dir / "prefs.json"), PlayerPrefs::MaxFileBytes);
    PlayerPrefs::Reload();
    EXPECT_EQ(PlayerPrefs::GetString("note"), "short");
    EXPECT_EQ(PlayerPrefs::GetInt("isVibroOn"), 1);
}

TEST_F(PlayerPrefsTest, ATextThatIsNotUtf8IsSavedWithItsBadBytesReplaced) {
    // 0xff and 0xfe occur nowhere in UTF-8. Each becomes U+FFFD, three bytes long, so the 5-byte
    // text reads back as 9 bytes.
    PlayerPrefs::SetString("name", "Gr\xff\xfek");
    PlayerPrefs::SetInt("isVibroOn", 0);
    ASSERT_TRUE(PlayerPrefs::Save());
    PlayerPrefs::Reload();
    EXPECT_EQ(PlayerPrefs::GetString("name"), "Gr\xef\xbf\xbd\xef\xbf\xbdk");
    EXPECT_EQ(PlayerPrefs::GetInt("isVibroOn", 1), 0);
}

}  // namespace
