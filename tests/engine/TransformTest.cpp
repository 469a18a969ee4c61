// Poses in the hierarchy: world and local values, re-parenting, child order and
// the rotation conventions (y up, no turn looks along +z, Euler z then x then y).
#include <gtest/gtest.h>

#include "engine/core/Runtime.h"
#include "engine/math/Math.h"

namespace {

using Engine::GameObject;
using Engine::Quaternion;
using Engine::Vector3;
namespace Math = Engine::Math;

// Compares each axis within 1e-4, since rotations go through sines and cosines and rarely give
// whole numbers back.
void ExpectNear(const Vector3& actual, const Vector3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

// Declaration order matters here: the members are initialised from top to bottom, and Create() is
// given no scene, so the runtime and its scene must exist before the two objects are made.
class TransformTest : public ::testing::Test {
protected:
    Engine::Runtime runtime;
    Engine::Scene& scene = runtime.CreateScene("Test");
    GameObject& parent = GameObject::Create("parent");
    GameObject& child = GameObject::Create("child", parent.GetTransform());
};

TEST_F(TransformTest, WorldPoseComposesPositionRotationAndScaleOfTheParents) {
    Engine::Transform& p = parent.GetTransform();
    p.SetLocalPosition({10, 0, 0});
    p.SetLocalRotation(Math::Euler(0, 90, 0));  // +z turns to +x
    p.SetLocalScale(Vector3(2));
    // Scale comes first, then rotation, then position: (0, 1, 1) doubles to (0, 2, 2), the yaw of
    // 90 turns that to (2, 2, 0), and the parent's position gives (12, 2, 0).
    child.GetTransform().SetLocalPosition({0, 1, 1});
    ExpectNear(child.GetTransform().Position(), {12, 2, 0});
    ExpectNear(child.GetTransform().Forward(), {1, 0, 0});
    ExpectNear(child.GetTransform().LossyScale(), Vector3(2));
    // A change above reaches the cached child.
    p.SetLocalPosition({0, 0, 0});
    ExpectNear(child.GetTransform().Position(), {2, 2, 0});
}

TEST_F(TransformTest, SettingTheWorldPositionOfAChildSolvesItsLocalPosition) {
    parent.GetTransform().SetLocalPosition({1, 2, 3});
    parent.GetTransform().SetLocalRotation(Math::Euler(0, 180, 0));
    // The way back undoes the parent in reverse order. World zero less (1, 2, 3) is (-1, -2, -3),
    // and undoing the half turn about y flips x and z, which gives (1, -2, 3).
    child.GetTransform().SetPosition({0, 0, 0});
    ExpectNear(child.GetTransform().Position(), {0, 0, 0});
    ExpectNear(child.GetTransform().LocalPosition(), {1, -2, 3});
}

TEST_F(TransformTest, ReparentingKeepsTheWorldPoseOrTheLocalOneAsAsked) {
    parent.GetTransform().SetLocalPosition({5, 0, 0});
    GameObject& other = GameObject::Create("other");
    other.GetTransform().SetLocalPosition({0, 0, 3});
    Engine::Transform& t = child.GetTransform();
    t.SetLocalPosition({1, 0, 0});  // world (6, 0, 0)

    // With true the world pose stays and the local one is solved anew: (6, 0, 0) less the new
    // parent's (0, 0, 3) is (6, 0, -3).
    t.SetParent(&other.GetTransform(), true);
    ExpectNear(t.Position(), {6, 0, 0});
    ExpectNear(t.LocalPosition(), {6, 0, -3});

    // With false the local values are carried over as they are, so the object moves in the world:
    // (6, 0, -3) under a parent at (5, 0, 0) comes to (11, 0, -3).
    t.SetParent(&parent.GetTransform(), false);
    ExpectNear(t.LocalPosition(), {6, 0, -3});
    ExpectNear(t.Position(), {11, 0, -3});
    EXPECT_EQ(other.GetTransform().ChildCount(), 0);
}

TEST_F(TransformTest, AnObjectCannotBecomeAChildOfItsOwnDescendant) {
    // This would close a loop in the hierarchy. The call is refused without changing either side,
    // so the parent stays a root and the child stays under it.
    parent.GetTransform().SetParent(&child.GetTransform());
    EXPECT_EQ(parent.GetTransform().Parent(), nullptr);
    EXPECT_EQ(child.GetTransform().Parent(), &parent.GetTransform());
}

TEST_F(TransformTest, ChildrenKeepTheirOrderAndCanBeFoundByPath) {
    GameObject& quantity = GameObject::Create("Quantity", parent.GetTransform());
    GameObject& icon = GameObject::Create("Icon Done", quantity.GetTransform());
    // A path looked up from a transform starts at its children and leaves out its own name, while
    // a path looked up from the scene starts with the root's name. Only the slash separates, so
    // names may hold spaces.
    EXPECT_EQ(parent.GetTransform().Find("Quantity/Icon Done"), &icon.GetTransform());
    EXPECT_EQ(parent.GetTransform().Find("Quantity/Nothing"), nullptr);
    EXPECT_EQ(scene.Find("parent/Quantity/Icon Done"), &icon);

    EXPECT_EQ(&parent.GetTransform().GetChild(0), &child.GetTransform());
    // Quantity was made second, so it moves from index 1 to 0 and pushes the first child to index
    // 1.
    quantity.GetTransform().SetAsFirstSibling();
    EXPECT_EQ(&parent.GetTransform().GetChild(0), &quantity.GetTransform());
    EXPECT_EQ(child.GetTransform().GetSiblingIndex(), 1);
}

TEST(MathConventions, EulerAnglesRoundTripAndApplyZThenXThenY) {
    const Vector3 cases[] = {{0, 0, 0}, {30, 0, 0}, {0, 45, 0}, {0, 0, 60}, {10, 20, 30}, {350, 200, 5}};
    for (const Vector3& angles : cases) {
        SCOPED_TRACE(testing::Message() << angles.x << "," << angles.y << "," << angles.z);
        const Quaternion q = Math::Euler(angles);
        // The rotations are compared, not the angles, because different angle triples can stand
        // for the same rotation.
        EXPECT_LT(Math::Angle(Math::Euler(Math::EulerAngles(q)), q), 0.01f);
    }
    // Pitch 90 then yaw 90: the forward axis first points down, and yaw leaves it down.
    ExpectNear(Math::Euler(90, 90, 0) * Math::Forward, {0, -1, 0});
    ExpectNear(Math::Euler(0, 90, 0) * Math::Forward, {1, 0, 0});
    // Angles read back are not negative here: a yaw of -90 comes back as 270.
    ExpectNear(Math::EulerAngles(Math::Euler(0, -90, 0)), {0, 270, 0});
}

TEST(MathConventions, LookRotationLooksAlongTheDirectionWithYUp) {
    const Quaternion q = Math::LookRotation({1, 0, 1});
    // The direction passed in need not have unit length, but the forward axis has it, so the
    // expected value is normalised.
    ExpectNear(q * Math::Forward, glm::normalize(Vector3(1, 0, 1)));
    ExpectNear(q * Math::Up, {0, 1, 0});
    // A zero direction points nowhere, and the answer is exactly no rotation rather than NaN from
    // dividing by a zero length.
    EXPECT_EQ(Math::LookRotation({0, 0, 0}), Math::Identity());
    ExpectNear(Math::LookRotation({0, 1, 0}) * Math::Forward, {0, 1, 0});  // straight up still works
}

TEST(MathConventions, SmoothDampArrivesWithoutOvershooting) {
    float velocity = 0;
    float value = 0;
    float highest = 0;
    // 300 steps of 1/60 s make 5 s, many times the smoothing time of 0.3 s. The velocity has to be
    // carried from call to call, as each step goes on from the last one.
    for (int i = 0; i < 300; ++i) {
        value = Math::SmoothDamp(value, 10, velocity, 0.3f, 1.0f / 60.0f);
        // The highest value seen is kept because the final value alone would not show an overshoot
        // that had settled again.
        highest = std::max(highest, value);
    }
    EXPECT_NEAR(value, 10, 1e-3f);
    EXPECT_LE(highest, 10.0f);
}

}  // namespace
