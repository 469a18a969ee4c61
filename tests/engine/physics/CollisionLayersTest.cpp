// Collision layers on scripted headless frames: colliders on layers kept apart never
// report each other nor push each other, a collider moved to another layer ends the
// contacts its new layer does not allow (with exits) and starts the ones it does,
// and a change to the table reaches a world that already holds pairs.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Collider.h"
#include "engine/physics/CollisionLayers.h"
#include "engine/physics/Rigidbody.h"

namespace {

using Engine::BoxCollider;
using Engine::Collider;
using Engine::CollisionLayers;
using Engine::GameObject;
using Engine::Rigidbody;
using Engine::SphereCollider;
using Engine::Vector3;
using Log = std::vector<std::string>;

class LayerRecorder : public Engine::Component {
public:
    explicit LayerRecorder(Log& log) : _log(&log) {}
    void OnTriggerEnter(Collider& other) override { _log->push_back(GetGameObject().Name() + ": enter " + other.GetGameObject().Name()); }
    void OnTriggerExit(Collider& other) override { _log->push_back(GetGameObject().Name() + ": exit " + other.GetGameObject().Name()); }

private:
    Log* _log;
};

constexpr int kSensors = 3;
constexpr int kRocks = 4;

class CollisionLayersTest : public ::testing::Test {
protected:
    Log log;
    Engine::Runtime rt;
    Engine::Scene& scene = rt.CreateScene("Layers");

    void TearDown() override { CollisionLayers::MeetAll(); }

    // A trigger sphere and a static box overlapping at the origin, each on its layer.
    SphereCollider& Sensor(int layer) {
        GameObject& sensor = GameObject::Create("Sensor");
        auto& sphere = sensor.AddComponent<SphereCollider>();
        sphere.IsTrigger = true;
        sphere.Layer = layer;
        sensor.AddComponent<LayerRecorder>(log);
        return sphere;
    }
    BoxCollider& Rock(int layer) {
        GameObject& rock = GameObject::Create("Rock");
        auto& box = rock.AddComponent<BoxCollider>();
        box.Layer = layer;
        rock.AddComponent<LayerRecorder>(log);
        return box;
    }
    Log Sorted() const {
        Log sorted = log;
        std::sort(sorted.begin(), sorted.end());
        return sorted;
    }
};

TEST_F(CollisionLayersTest, OnlyLayersThatMeetReportEachOther) {
    CollisionLayers::SetMeet(kSensors, kRocks, false);
    struct Case {
        int SensorLayer, RockLayer;
        bool Reported;
    };
    const Case cases[] = {
        {0, 0, true},                  // the defaults meet
        {kSensors, kRocks, false},     // kept apart
        {kRocks, kSensors, false},     // either way round
        {kSensors, kSensors, true},    // a layer meets itself unless told otherwise
        {kSensors, 0, true},           // apart from one layer, not from the others
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("sensor on " + std::to_string(c.SensorLayer) + ", rock on " + std::to_string(c.RockLayer));
        log.clear();
        SphereCollider& sensor = Sensor(c.SensorLayer);
        BoxCollider& rock = Rock(c.RockLayer);
        rt.RunFrames(3);
        EXPECT_EQ(Sorted(), c.Reported ? (Log{"Rock: enter Sensor", "Sensor: enter Rock"}) : Log{});
        Engine::Destroy(sensor.GetGameObject());
        Engine::Destroy(rock.GetGameObject());
        rt.Frame();
    }
}

TEST_F(CollisionLayersTest, SolidsOnLayersKeptApartPassThroughEachOther) {
    constexpr int kBalls = 5;
    CollisionLayers::SetMeet(kBalls, kRocks, false);
    for (const bool apart : {false, true}) {
        SCOPED_TRACE(apart ? "apart" : "meeting");
        GameObject& ground = GameObject::Create("Ground");
        ground.GetTransform().SetPosition({0, -0.5f, 0});
        auto& floor = ground.AddComponent<BoxCollider>();
        floor.Size = {10, 1, 10};
        floor.Layer = kRocks;
        GameObject& ball = GameObject::Create("Ball");
        ball.GetTransform().SetPosition({0, 1, 0});
        ball.AddComponent<SphereCollider>().Layer = apart ? kBalls : 0;
        ball.AddComponent<Rigidbody>();
        rt.RunFrames(90);
        if (apart)
            EXPECT_LT(ball.GetTransform().Position().y, -1.0f);
        else
            EXPECT_NEAR(ball.GetTransform().Position().y, 0.5f, 0.05f);
        Engine::Destroy(ground);
        Engine::Destroy(ball);
        rt.Frame();
    }
}

TEST_F(CollisionLayersTest, ColliderMovedToAnotherLayerEndsAndStartsContactsAtTheNextStep) {
    CollisionLayers::SetMeet(kSensors, kRocks, false);
    enum class Move { SetLayer, Field };
    for (const Move move : {Move::SetLayer, Move::Field}) {
        SCOPED_TRACE(move == Move::SetLayer ? "SetLayer" : "Layer field");
        log.clear();
        SphereCollider& sensor = Sensor(0);
        BoxCollider& rock = Rock(kRocks);
        rt.RunFrames(2);
        ASSERT_EQ(Sorted(), (Log{"Rock: enter Sensor", "Sensor: enter Rock"}));
        // Onto a layer the rock's does not meet: both hear the exit.
        log.clear();
        if (move == Move::SetLayer)
            sensor.SetLayer(kSensors);
        else
            sensor.Layer = kSensors;
        rt.RunFrames(2);
        EXPECT_EQ(Sorted(), (Log{"Rock: exit Sensor", "Sensor: exit Rock"}));
        // Back: they meet again, once.
        log.clear();
        if (move == Move::SetLayer)
            sensor.SetLayer(0);
        else
            sensor.Layer = 0;
        rt.RunFrames(3);
        EXPECT_EQ(Sorted(), (Log{"Rock: enter Sensor", "Sensor: enter Rock"}));
        Engine::Destroy(sensor.GetGameObject());
        Engine::Destroy(rock.GetGameObject());
        rt.Frame();
    }
}

TEST_F(CollisionLayersTest, TableChangedUnderALiveWorldAppliesAtTheNextStep) {
    Sensor(kSensors);
    Rock(kRocks);
    rt.RunFrames(2);
    ASSERT_EQ(Sorted(), (Log{"Rock: enter Sensor", "Sensor: enter Rock"}));
    log.clear();
    CollisionLayers::SetMeet(kSensors, kRocks, false);
    rt.RunFrames(2);
    EXPECT_EQ(Sorted(), (Log{"Rock: exit Sensor", "Sensor: exit Rock"}));
    log.clear();
    CollisionLayers::MeetAll();
    rt.RunFrames(2);
    EXPECT_EQ(Sorted(), (Log{"Rock: enter Sensor", "Sensor: enter Rock"}));
}

TEST_F(CollisionLayersTest, LayersOutOfRangeAreRefusedWithAnErrorLine) {
    Engine::Debug::SetEchoToStderr(false);
    const int errors = Engine::Debug::ErrorCount();
    const std::uint64_t version = CollisionLayers::Version();
    CollisionLayers::SetMeet(-1, 2, false);
    CollisionLayers::SetMeet(2, CollisionLayers::Count, false);
    EXPECT_EQ(Engine::Debug::ErrorCount(), errors + 2);
    EXPECT_EQ(CollisionLayers::Version(), version);  // the table is unchanged
    EXPECT_FALSE(CollisionLayers::Meet(2, CollisionLayers::Count));
    EXPECT_EQ(CollisionLayers::MaskOf(-1), 0u);
    // A collider whose field holds no layer is put on layer 0, so it still meets others.
    Sensor(CollisionLayers::Count + 3);
    Rock(0);
    rt.RunFrames(2);
    EXPECT_GT(Engine::Debug::ErrorCount(), errors + 2);
    EXPECT_EQ(Sorted(), (Log{"Rock: enter Sensor", "Sensor: enter Rock"}));
    Engine::Debug::SetEchoToStderr(true);
}

}  // namespace
