// Every scene the game ships (the scene list in the assets) loads from its file
// headless, in a run of its own with a fresh data directory, and plays two seconds
// without an error line: a broken reference, a missing template or a component that
// fails at its start shows here first.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/SceneFiles.h"
#include "engine/platform/PlayerPrefs.h"
#include "app/GameTypes.h"
#include "framework/ToolBox.h"
#include "framework/ToolSaver.h"
#include "services/SocialSdkStart.h"
#include "tests/support/TempDataDir.h"

namespace {

class Smoke : public ::testing::Test {
protected:
    Smoke() {
        Engine::Debug::SetEchoToStderr(false);
        Velkor::Common::RegisterGameTypes();
        Engine::AssetDatabase::Instance().SetRoot(OMBRASK_DEFAULT_ASSETS_DIR);
        Velkor::Common::ToolSaver::Instance().IsUseCash = false;
    }
    ~Smoke() override {
        Velkor::Common::ToolBox::Clear();
        Engine::Debug::SetEchoToStderr(true);
    }
};

TEST_F(Smoke, EveryShippedSceneLoadsAndPlaysTwoSecondsWithoutAnErrorLine) {
    const std::vector<Engine::SceneSource::Entry> shipped = Engine::SceneFiles().Scenes();
    ASSERT_GE(shipped.size(), 4u);
    for (const auto& entry : shipped) {
        SCOPED_TRACE(entry.Path);
        OmbraskTests::TempDataDir dir;
        Engine::PlayerPrefs::Reload();
        Velkor::Helpers::SocialSdkStart::applicationIsQuitting = false;
        Engine::LogCapture log;
        {
            Engine::Runtime runtime;
            Engine::SceneFiles scenes;
            runtime.SetSceneSource(&scenes);
            Engine::Random::InitState(1);
            ASSERT_TRUE(runtime.LoadScene(entry.Path));
            runtime.RunFrames(120);
            EXPECT_EQ(Engine::SceneManager::GetActiveScene()->Name(), entry.Name) << "it stays";
        }
        EXPECT_EQ(log.Lines(Engine::LogLevel::Error), std::vector<std::string>{});
        EXPECT_EQ(log.Lines(Engine::LogLevel::Exception), std::vector<std::string>{});
        Velkor::Common::ToolBox::Clear();
    }
}

}  // namespace
