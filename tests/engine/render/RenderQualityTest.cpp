// The drawing quality levels: their names read back, each level spends less than
// the one above it, the chosen level survives a restart, and a stored level that
// is none of the three falls back to medium with a warning naming the allowed ones.
#include "engine/render/RenderQuality.h"

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/render/Window.h"
#include "tests/support/TempDataDir.h"

namespace {

using Engine::PlayerPrefs;
using Engine::RenderQuality;

TEST(RenderQuality, NamesReadBackAndOthersAreRefused) {
    for (RenderQuality quality : {RenderQuality::Low, RenderQuality::Medium, RenderQuality::High})
        EXPECT_EQ(Engine::ParseQuality(Engine::QualityName(quality)), quality);
    for (const char* wrong : {"", "Low", "ultra", "medium ", "2"}) EXPECT_FALSE(Engine::ParseQuality(wrong)) << wrong;
}

TEST(RenderQuality, EachLevelSpendsLessThanTheOneAbove) {
    const Engine::RenderQualitySettings low = Engine::QualitySettings(RenderQuality::Low);
    const Engine::RenderQualitySettings medium = Engine::QualitySettings(RenderQuality::Medium);
    const Engine::RenderQualitySettings high = Engine::QualitySettings(RenderQuality::High);
    // Medium is the look the game is drawn with by default.
    EXPECT_EQ(medium.Renderer.ShadowMapSize, Engine::RendererSettings{}.ShadowMapSize);
    EXPECT_EQ(medium.Multisample, Engine::WindowSettings{}.Multisample);
    const Engine::RenderQualitySettings* levels[] = {&low, &medium, &high};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const auto& lower = *levels[i];
        const auto& higher = *levels[i + 1];
        EXPECT_LT(lower.Renderer.ShadowMapSize, higher.Renderer.ShadowMapSize);
        EXPECT_LE(lower.Multisample, higher.Multisample);
        EXPECT_LT(lower.Renderer.ShadowDistanceScale, higher.Renderer.ShadowDistanceScale);
        EXPECT_LE(lower.PropDensity, higher.PropDensity);
        // Coarser meshes for more of the screen (0: never coarse).
        const float lowerShare = lower.Renderer.CoarseBelowScreenShare,
                    higherShare = higher.Renderer.CoarseBelowScreenShare;
        EXPECT_TRUE(higherShare == 0 || lowerShare > higherShare) << lowerShare << " vs " << higherShare;
    }
    EXPECT_LT(low.PropDensity, 1.0f);
    EXPECT_EQ(low.Multisample, 0);
}

class StoredQualityTest : public ::testing::Test {
protected:
    StoredQualityTest() { PlayerPrefs::Reload(); }
    ~StoredQualityTest() override { PlayerPrefs::Reload(); }
    OmbraskTests::TempDataDir dir{"ombrask-quality-test"};
};

TEST_F(StoredQualityTest, TheChosenLevelSurvivesARestart) {
    EXPECT_EQ(Engine::StoredQuality(), RenderQuality::Medium) << "nothing stored yet";
    for (RenderQuality quality : {RenderQuality::Low, RenderQuality::High, RenderQuality::Medium}) {
        SCOPED_TRACE(std::string(Engine::QualityName(quality)));
        ASSERT_TRUE(Engine::StoreQuality(quality));
        PlayerPrefs::Reload();  // as after a restart
        EXPECT_EQ(Engine::StoredQuality(), quality);
    }
}

TEST_F(StoredQualityTest, AStoredLevelOfAnotherNameFallsBackToMediumWithAWarning) {
    for (const char* stored : {"ultra", ""}) {
        SCOPED_TRACE(stored);
        PlayerPrefs::SetString(Engine::kRenderQualityKey, stored);
        Engine::LogCapture log;
        EXPECT_EQ(Engine::StoredQuality(), RenderQuality::Medium);
        ASSERT_EQ(log.Lines(Engine::LogLevel::Warning).size(), 1u);
        const std::string warning = log.Lines(Engine::LogLevel::Warning).front();
        EXPECT_NE(warning.find("low, medium, high"), std::string::npos) << warning;
        EXPECT_NE(warning.find("RenderQuality"), std::string::npos) << warning;
    }
    // A number where a name belongs reads as no name at all.
    PlayerPrefs::SetInt(Engine::kRenderQualityKey, 2);
    Engine::LogCapture log;
    EXPECT_EQ(Engine::StoredQuality(), RenderQuality::Medium);
    EXPECT_FALSE(log.Lines(Engine::LogLevel::Warning).empty());
}

}  // namespace
