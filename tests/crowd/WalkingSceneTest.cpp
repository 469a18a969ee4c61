// The walking test scene from the game's assets, headless, steered by scripted
// pointer events on the floating joystick: where the character ends up, what the
// path walker and the falling bodies do, and which contacts the triggers report.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "crowd/AbsoluteMovementController.h"
#include "crowd/FloatingJoystick.h"
#include "crowd/FollowPathController.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/SceneFiles.h"
#include "engine/input/Input.h"
#include "app/GameTypes.h"
#include "app/sample/ContactLogger.h"

namespace {

using Engine::GameObject;
using Engine::Input;
using Engine::Vector3;

class WalkingSceneTest : public ::testing::Test {
protected:
    WalkingSceneTest() {
        Engine::Debug::SetEchoToStderr(false);
        Velkor::Common::RegisterGameTypes();
        Engine::AssetDatabase::Instance().SetRoot(OMBRASK_DEFAULT_ASSETS_DIR);
        runtime.SetSceneSource(&scenes);
    }
    ~WalkingSceneTest() override { Engine::Debug::SetEchoToStderr(true); }

    static GameObject& Find(const char* name) {
        GameObject* found = Engine::SceneManager::GetActiveScene()->Find(name);
        if (!found) throw std::runtime_error(std::string("no object ") + name);
        return *found;
    }
    static Vector3 At(const char* name) { return Find(name).GetTransform().Position(); }

    Engine::LogCapture log;
    Engine::Runtime runtime;
    Engine::SceneFiles scenes;
};

TEST_F(WalkingSceneTest, JoystickWalksTheCharacterThroughTheGateAndTheBodiesFallAndBounce) {
    ASSERT_TRUE(runtime.LoadScene("WalkingScene"));
    EXPECT_TRUE(log.Lines(Engine::LogLevel::Error).empty()) << log.Lines(Engine::LogLevel::Error).front();
    runtime.Frame();
    const Vector3 walkerStart = At("Walker");

    // A finger goes down on the lower half of the screen and pushes straight up.
    Input::PointerDown(0, {640, 520});
    runtime.Frame();
    auto* stick = Find("Joystick").GetComponent<FloatingJoystick>();
    ASSERT_NE(stick, nullptr);
    EXPECT_TRUE(stick->BackgroundVisible());
    Input::PointerMove(0, {640, 400});
    runtime.RunFrames(5 * 60);
    EXPECT_NEAR(stick->Vertical(), 1.0f, 1e-5f);

    const Vector3 walked = At("Character");
    EXPECT_NEAR(walked.x, 0.0f, 0.05f);
    EXPECT_NEAR(walked.z, -6.0f + 3.0f * 5.0f, 0.1f);  // 3 units a second along world +z
    EXPECT_EQ(walked.y, 0.0f);
    EXPECT_EQ(log.Count("Gate touched by Character"), 1);
    EXPECT_EQ(log.Count("Gate left by Character"), 1);  // walked through and out

    Input::PointerUp(0, {640, 400});
    runtime.RunFrames(60);
    EXPECT_FALSE(stick->BackgroundVisible());
    EXPECT_EQ(At("Character"), walked);
    auto* mover = Find("Character").GetComponent<Velkor::Movement::AbsoluteMovementController>();
    EXPECT_EQ(mover->GetMoveState(), Velkor::Movement::MoveState::STOP);
    EXPECT_EQ(log.Count("MOVE -> STOP"), 1);

    // The patrol left its start for the first way point; the bodies fell onto the ground.
    EXPECT_GT(At("Walker").z, walkerStart.z + 5);
    for (const char* body : {"Ball A", "Ball B", "Crate"}) {
        EXPECT_LT(At(body).y, 1.5f) << body;
        EXPECT_GE(log.Count(std::string("Landing touched by ") + body), 1) << body;
    }
    EXPECT_GE(log.Count("Landing left by Ball A"), 1);  // bounced out of the landing zone
    EXPECT_EQ(log.Count("touched by Ground"), 0);
}

TEST_F(WalkingSceneTest, KeyboardSteersTheSameCharacter) {
    ASSERT_TRUE(runtime.LoadScene("WalkingScene"));
    Input::SetKey(Engine::Key::Right, true);
    runtime.RunFrames(60);
    Input::SetKey(Engine::Key::Right, false);
    runtime.Frame();
    EXPECT_NEAR(At("Character").x, 3.0f, 0.15f);
    EXPECT_NEAR(At("Character").z, -6.0f, 0.3f);  // turning from +z to +x costs a little ground
}

}  // namespace
