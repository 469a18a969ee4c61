// A mission screen built for the HUD tests: copies of the designer's ConfigMain and
// GameSettings in the registry, a fresh game state (with copies of its buildings, so
// a test may build a house), a portrait 1080x1920 screen, and helpers that place the
// game's interface templates from assets/ui in the live scene.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "camp/HudTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/Instantiate.h"
#include "engine/data/TypeRegistry.h"
#include "engine/input/Input.h"
#include "engine/ui/Text.h"
#include "app/GameTypes.h"
#include "framework/ToolBox.h"
#include "state/BuildingState.h"
#include "state/ConfigMain.h"
#include "state/DataGameState.h"
#include "state/GameSettings.h"

namespace OmbraskTests {

class HudFixture : public ::testing::Test {
protected:
    using GameObject = Engine::GameObject;
    using ToolBox = Velkor::Common::ToolBox;

    HudFixture() {
        Engine::Debug::SetEchoToStderr(false);
        Velkor::Common::RegisterGameTypes();
        Ombrask::UI::RegisterHudTypes(Engine::TypeRegistry::Instance());
        Engine::AssetDatabase::Instance().SetRoot(OMBRASK_DEFAULT_ASSETS_DIR);
        Engine::AssetDatabase::Instance().Clear();
        Engine::Input::SetScreenSize({1080, 1920});
        ToolBox::Clear();
        config = Register<Template::Configs::ConfigMain>("configs/ConfigMain.json");
        settings = Register<Template::Configs::GameSettings>("configs/GameSettings.json");
        auto fresh = std::make_shared<Template::Data::DataGameState>(*config->InitGameState);
        fresh->BuildingStates.clear();
        for (const auto& building : config->InitGameState->BuildingStates)
            fresh->BuildingStates.push_back(std::make_shared<Template::Data::BuildingState>(*building));
        state = fresh.get();
        ToolBox::Add(fresh);
    }
    ~HudFixture() override {
        ToolBox::Clear();
        Engine::AssetDatabase::Instance().Clear();
        Engine::Debug::SetEchoToStderr(true);
    }

    /// A copy of the asset at `path` in the registry, as the scene bootstrap makes.
    template <class T>
    T* Register(const std::string& path) {
        auto loaded = Engine::AssetDatabase::Instance().LoadAsset(path);
        if (!loaded) throw std::runtime_error("no asset " + path);
        std::shared_ptr<Engine::ScriptableObject> copy = Engine::TypeRegistry::Instance().CloneAsset(*loaded);
        T* typed = dynamic_cast<T*>(copy.get());
        if (!typed) throw std::runtime_error("unexpected asset type in " + path);
        ToolBox::Add<Engine::ScriptableObject>(std::move(copy));
        return typed;
    }

    /// A live copy of the template at `path` at the root of the scene.
    static GameObject& Place(const std::string& path) {
        GameObject* original = Engine::AssetDatabase::Instance().LoadTemplate(path);
        if (!original) throw std::runtime_error("no template " + path);
        return Engine::Instantiate(*original);
    }

    static GameObject& Child(GameObject& root, const std::string& path) {
        Engine::Transform* found = root.GetTransform().Find(path);
        if (!found) throw std::runtime_error("no child " + path + " under " + root.Name());
        return found->GetGameObject();
    }
    static Engine::Text& TextAt(GameObject& root, const std::string& path) {
        auto* text = Child(root, path).GetComponent<Engine::Text>();
        if (!text) throw std::runtime_error("no text at " + path);
        return *text;
    }

    Engine::LogCapture log;
    Engine::Runtime runtime;
    Engine::Scene& scene = runtime.CreateScene("HuntingScene");
    Template::Configs::ConfigMain* config = nullptr;
    Template::Configs::GameSettings* settings = nullptr;
    Template::Data::DataGameState* state = nullptr;
};

}  // namespace OmbraskTests
