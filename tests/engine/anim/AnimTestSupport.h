// Helpers of the animator tests: controllers written inline as JSON, and figures
// with the conventional part names at their usual joints.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "engine/anim/AnimatorController.h"
#include "engine/anim/FigureParts.h"
#include "engine/core/GameObject.h"
#include "engine/data/LoadContext.h"
#include "engine/data/Reflect.h"

namespace AnimTest {

/// A controller read from JSON as a file would be (without the "type" line).
inline std::shared_ptr<Engine::AnimatorController> MakeController(std::string_view text, std::string name = "Test") {
    auto controller = std::make_shared<Engine::AnimatorController>();
    controller->SetName(std::move(name));
    Engine::LoadContext context("inline controller");
    Engine::ReadFields(Engine::Reflect<Engine::AnimatorController>(), controller.get(), Engine::Json::parse(text),
                       context);
    EXPECT_EQ(context.ErrorCount(), 0) << text;
    return controller;
}

inline Engine::GameObject& Part(Engine::GameObject& parent, const char* name, const Engine::Vector3& at) {
    Engine::GameObject& part = Engine::GameObject::Create(name, parent.GetTransform());
    part.GetTransform().SetLocalPosition(at);
    return part;
}

/// A caveman-shaped figure: Body, Head, arms (ArmR holding Tool) and legs.
inline Engine::GameObject& Humanoid(const char* name) {
    namespace F = Engine::Figure;
    Engine::GameObject& root = Engine::GameObject::Create(name);
    Part(root, F::Body, F::HumanHips);
    Part(root, F::Head, F::HumanNeck);
    Part(root, F::ArmL, F::HumanShoulderL);
    Engine::GameObject& arm = Part(root, F::ArmR, F::HumanShoulderR);
    Part(arm, "Tool", {0, -F::HumanArmLength, 0});
    Part(root, F::LegL, F::HumanHipL);
    Part(root, F::LegR, F::HumanHipR);
    return root;
}

inline Engine::GameObject& FourLegged(const char* name) {
    namespace F = Engine::Figure;
    Engine::GameObject& root = Engine::GameObject::Create(name);
    Part(root, F::Body, F::AnimalBody);
    Part(root, F::Head, F::AnimalNeck);
    Part(root, F::LegFL, F::AnimalShoulderL);
    Part(root, F::LegFR, F::AnimalShoulderR);
    Part(root, F::LegBL, F::AnimalHipL);
    Part(root, F::LegBR, F::AnimalHipR);
    Part(root, F::Tail, F::AnimalTailRoot);
    return root;
}

inline Engine::GameObject& Tree(const char* name) {
    Engine::GameObject& root = Engine::GameObject::Create(name);
    Part(root, Engine::Figure::Trunk, {0, 0, 0});
    Part(root, Engine::Figure::Crown, Engine::Figure::TreeCrownBase);
    return root;
}

/// A building with every level child and an interaction zone the animator must leave alone.
inline Engine::GameObject& Building(const char* name) {
    Engine::GameObject& root = Engine::GameObject::Create(name);
    for (int level = 0; level < Engine::Figure::BuildingLevels; ++level)
        Part(root, ("Level" + std::to_string(level)).c_str(), {0, 0, 0});
    Part(root, "Zone", {0, 0, 2});
    return root;
}

inline Engine::GameObject& WithModel(const char* name) {
    Engine::GameObject& root = Engine::GameObject::Create(name);
    Part(root, Engine::Figure::Model, {0, 0, 0});
    return root;
}

}  // namespace AnimTest
