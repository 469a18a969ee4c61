// Materials: shared by many renderers, copied for one on demand, carried into
// template copies by sharing, read from scene files inline or from material files.
#include "engine/render/Material.h"

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/detail/RuntimeHooks.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/Instantiate.h"
#include "engine/data/LoadContext.h"
#include "engine/data/ObjectBuilder.h"
#include "engine/data/TypeRegistry.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderTypes.h"

namespace {

using Engine::Color;
using Engine::Material;
using Engine::MeshRenderer;

// These tests check which material a renderer draws with and who else sees a change to it. Most of
// them give renderers the fixture's green material, change it through one renderer and then look
// at the others by address and by colour. The scene-file tests build objects from JSON through the
// fixture's Build, which uses the registered render types and the test asset root, and then read
// the materials off the finished renderers. The last test needs no runtime and checks only the
// values a material works out from its floats and keywords.
constexpr Color kGreen{0, 1, 0, 1};
constexpr Color kBlue{0, 0, 1, 1};

class MaterialTest : public ::testing::Test {
protected:
    // Members are constructed in the order they are declared, so the runtime must stay above the
    // scene that it creates.
    Engine::Runtime runtime;
    Engine::Scene& scene = runtime.CreateScene("Test");
    std::shared_ptr<Material> leaves = std::make_shared<Material>("Leaves", kGreen);

    void SetUp() override {
        Engine::RegisterRenderTypes(Engine::TypeRegistry::Instance());
        // Material paths in the tests, such as render/materials/Berry.json, are relative to this
        // root, so it must be set before a scene that names one is built.
        Engine::AssetDatabase::Instance().SetRoot(OMBRASK_TEST_ASSETS_DIR);
    }

    // A null material is allowed here, and one test relies on it to get a renderer that has none
    // of its own.
    MeshRenderer& Renderer(const char* name, std::shared_ptr<Material> material) {
        MeshRenderer& renderer = Engine::GameObject::Create(name).AddComponent<MeshRenderer>();
        renderer.SetSharedMaterial(std::move(material));
        return renderer;
    }

    // Builds objects from a scene file's JSON into the test scene, returning the first root.
    Engine::GameObject* Build(const Engine::Json& description, Engine::LoadContext& context) {
        // The order of the steps matters: the context learns its scene first, the batch is open
        // before any object is created, deferred work runs once the whole tree stands, and only
        // then is the batch closed with the new root.
        context.SetScene(&scene);
        Engine::Detail::RuntimeHooks::BeginBatch(runtime);
        Engine::GameObject* root = Engine::BuildObject(description, scene, nullptr, context);
        context.RunDeferred();
        Engine::Detail::RuntimeHooks::EndBatch(runtime, {root});
        return root;
    }
};

TEST_F(MaterialTest, AnInstanceChangesOneObjectAloneAndTheSharedMaterialChangesTheRest) {
    // Set before the copy is taken, so that the copy can be seen to start from 0.5 and not from a
    // default.
    leaves->SetFloat("_FillPercent", 0.5f);
    MeshRenderer& a = Renderer("A", leaves);
    MeshRenderer& b = Renderer("B", leaves);
    MeshRenderer& c = Renderer("C", leaves);

    Material& own = a.MaterialInstance();
    // This pointer keeps the first copy alive after the renderer goes back to the shared material
    // below. Without it the copy could be freed, and the next instance could land at the same
    // address and break the comparison with the old one.
    const std::shared_ptr<Material> ownHeld = a.MaterialPointer();
    EXPECT_TRUE(a.HasMaterialInstance());
    EXPECT_EQ(own.Name, "Leaves (Instance)");
    EXPECT_EQ(own.GetFloat("_FillPercent"), 0.5f);  // the copy starts as the original
    // Colour, float and keyword are each changed on the copy, because each is stored separately
    // and the shared material is checked for all three below.
    own.Color = Color::Red();
    own.SetFloat("_FillPercent", 0.1f);
    own.EnableKeyword("_EMISSION");
    EXPECT_EQ(&a.MaterialInstance(), &own) << "the second call must not copy again";
    EXPECT_EQ(&a.SharedMaterial(), &own) << "the renderer now draws with its own copy";

    EXPECT_EQ(leaves->Color, kGreen);
    EXPECT_EQ(leaves->GetFloat("_FillPercent"), 0.5f);
    EXPECT_FALSE(leaves->IsKeywordEnabled("_EMISSION"));
    EXPECT_EQ(&b.SharedMaterial(), leaves.get());

    b.SharedMaterial().Color = kBlue;  // a change of the shared material shows on every sharer...
    EXPECT_EQ(c.SharedMaterial().Color, kBlue);
    EXPECT_EQ(a.SharedMaterial().Color, Color::Red());  // ...but not on the copy

    a.SetSharedMaterial(leaves);  // back on the shared one; the next instance is a fresh copy
    EXPECT_FALSE(a.HasMaterialInstance());
    // The old copy is still held, so a different address proves a new copy. Its colour is blue,
    // which the shared material was given through the second renderer, and not the red of the
    // first copy.
    EXPECT_NE(&a.MaterialInstance(), &own);
    EXPECT_EQ(a.SharedMaterial().Color, kBlue);
}

TEST_F(MaterialTest, ARendererWithoutAMaterialGetsAPlainOneOfItsOwnNotTheDefault) {
    MeshRenderer& a = Renderer("A", nullptr);
    MeshRenderer& b = Renderer("B", nullptr);
    // With nothing assigned, the pointer getter answers with the default material itself, so
    // reading alone creates nothing.
    EXPECT_EQ(a.MaterialPointer(), Material::Default());
    // Copied by value before the write, since a reference would follow the very change this test
    // looks for.
    const Color before = Material::Default()->Color;
    // Asking for a writable material is what gives this renderer its own. If the default were
    // handed out here, the red would show on the other renderer too.
    a.SharedMaterial().Color = Color::Red();
    EXPECT_EQ(Material::Default()->Color, before);
    EXPECT_EQ(b.MaterialPointer()->Color, before);
}

TEST_F(MaterialTest, CopiesOfATemplateShareItsMaterialUntilOneTakesAnInstance) {
    MeshRenderer& original = Renderer("Tree", leaves);
    MeshRenderer& first = *Engine::Instantiate(original.GetGameObject()).GetComponent<MeshRenderer>();
    MeshRenderer& second = *Engine::Instantiate(original.GetGameObject()).GetComponent<MeshRenderer>();
    EXPECT_EQ(first.MaterialPointer(), leaves);
    EXPECT_EQ(second.MaterialPointer(), leaves);

    // The red goes to a copy that belongs to the first object, so the template and the second
    // object stay on the green material.
    first.MaterialInstance().Color = Color::Red();
    EXPECT_EQ(second.SharedMaterial().Color, kGreen);
    EXPECT_EQ(original.SharedMaterial().Color, kGreen);
    // A copy of an object that has its own material shares that one, and may take its own in turn.
    MeshRenderer& third = *Engine::Instantiate(first.GetGameObject()).GetComponent<MeshRenderer>();
    EXPECT_EQ(&third.SharedMaterial(), &first.SharedMaterial());
    // The new object draws with the first one's copy but does not count it as its own. That is why
    // the next call copies again; otherwise the blue would also colour the first object.
    EXPECT_FALSE(third.HasMaterialInstance());
    third.MaterialInstance().Color = kBlue;
    EXPECT_EQ(first.SharedMaterial().Color, Color::Red());
}

TEST_F(MaterialTest, SceneFilesNameMaterialsInlineOrByFileAndAFileIsReadOnceAndShared) {
    // The capture starts before loading, so that the messages can be printed if the error count is
    // not zero.
    Engine::LogCapture capture;
    Engine::LoadContext context("scenes/Test.json");
    const Engine::Json description = Engine::Json::parse(R"({
        "name": "Bush",
        "children": [
          { "name": "Inline", "components": [ { "type": "MeshRenderer", "Mesh": "Sphere", "Size": [1, 2, 1],
              "Material": { "Name": "Sap", "Color": "#00ff00", "Floats": { "_FillPercent": 0.25 }, "Keywords": ["_EMISSION"] } } ] },
          { "name": "Berry 1", "components": [ { "type": "MeshRenderer", "Material": "render/materials/Berry.json" } ] },
          { "name": "Berry 2", "components": [ { "type": "MeshRenderer", "Material": "render/materials/Berry.json" } ] },
          { "name": "Plain", "components": [ { "type": "MeshRenderer", "Mesh": "Cone" } ] }
        ] })");
    Engine::GameObject* root = Build(description, context);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(context.ErrorCount(), 0) << ::testing::PrintToString(capture.Lines());
    auto renderer = [&](const char* path) { return root->GetTransform().Find(path)->GetGameObject().GetComponent<MeshRenderer>(); };

    const Material& sap = *renderer("Inline")->MaterialPointer();
    EXPECT_EQ(renderer("Inline")->Mesh, Engine::PrimitiveType::Sphere);
    EXPECT_EQ(sap.Name, "Sap");
    // The hex digits 00, ff, 00 become 0, 1, 0, and alpha is 1 when the text gives none, which
    // equals the green constant.
    EXPECT_EQ(sap.Color, kGreen);
    EXPECT_FLOAT_EQ(sap.FillFraction(), 0.25f);
    // The inline material sets the keyword but no strength, so a value above zero must come from
    // the built-in strength.
    EXPECT_GT(sap.EmissionStrength(), 0.0f);

    // Equal pointers, not just equal values, show that both berries hold one object from one read
    // of the file.
    EXPECT_EQ(renderer("Berry 1")->MaterialPointer(), renderer("Berry 2")->MaterialPointer());
    const Material& berry = *renderer("Berry 1")->MaterialPointer();
    EXPECT_EQ(berry.Name, "Berry");
    EXPECT_EQ(berry.AssetPath(), "render/materials/Berry.json");
    // 0xc6 is 198, so the red channel is 198 / 255, about 0.776.
    EXPECT_NEAR(berry.Color.R, 0xc6 / 255.0f, 1e-6f);
    EXPECT_FLOAT_EQ(berry.GetFloat("_Glossiness"), 0.25f);
    EXPECT_EQ(renderer("Plain")->MaterialPointer(), Material::Default());

    // Written back: the file material by its path, the inline one by its values.
    Engine::Json written;
    Engine::FieldTraits<std::shared_ptr<Material>>::Write(renderer("Berry 1")->MaterialPointer(), written);
    EXPECT_EQ(written, "render/materials/Berry.json");
    // The same JSON value is used again, and this write replaces the path left by the one before.
    Engine::FieldTraits<std::shared_ptr<Material>>::Write(renderer("Inline")->MaterialPointer(), written);
    Material reread;
    Engine::LoadContext again("again");
    // A fresh material and a fresh context make sure that the look and the error count come from
    // this second read alone.
    Material::ReadInto(reread, written, again);
    EXPECT_TRUE(reread.SameLook(sap));
    EXPECT_EQ(again.ErrorCount(), 0);
}

TEST_F(MaterialTest, BadMaterialDataIsReportedWithItsFileAndFieldAndTheRendererStillDraws) {
    struct Case {
        const char* Material;
        const char* Message;
    };
    // Each Material is raw JSON text that is pasted in as the field's value, which is why the two
    // file paths carry their own quotes and the number 42 does not.
    const Case cases[] = {
        {R"("render/materials/Missing.json")", "render/materials/Missing.json"},
        {R"("render/materials/Broken.json")", "materials have no such key"},
        {R"({ "Color": "#12" })", "expected a colour"},
        {R"({ "Floats": { "_FillPercent": "full" } })", "field 'MeshRenderer.Material.Floats._FillPercent'"},
        {R"(42)", "a material is an object or a material file path"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Material);
        // A new capture for each case keeps a message from an earlier case from satisfying a later
        // check.
        Engine::LogCapture capture;
        Engine::LoadContext context("scenes/Test.json");
        Engine::GameObject* object = Build(Engine::Json::parse(std::string(R"({ "name": "Thing", "components": [
            { "type": "MeshRenderer", "Material": )") + c.Material + "} ] }"), context);
        ASSERT_NE(object, nullptr);
        EXPECT_FALSE(capture.Lines(Engine::LogLevel::Error).empty());
        EXPECT_TRUE(capture.Contains(c.Message)) << ::testing::PrintToString(capture.Lines());
        ASSERT_NE(object->GetComponent<MeshRenderer>(), nullptr);
        // Bad data costs the renderer only the material it asked for: the component still exists
        // and still has something to draw with.
        EXPECT_NE(object->GetComponent<MeshRenderer>()->MaterialPointer(), nullptr);
    }
}

TEST(MaterialValues, FillAndEmissionReadTheShaderPropertiesTheGameSets) {
    struct Case {
        const char* Name;
        // A plain function pointer is enough, because none of the lambdas below captures anything.
        void (*Set)(Material&);
        float Fill;
        float Emission;
    };
    // The fill is 1 when no float is set, is read under either spelling of the name, and is
    // capped, so 1.7 gives 1. Emission needs the keyword: with it alone the strength is 0.8, with
    // a strength of 2 it is 2, and once the keyword is off that same 2 counts as 0.
    const Case cases[] = {
        {"plain", [](Material&) {}, 1.0f, 0.0f},
        {"half built", [](Material& m) { m.SetFloat("_FillPercent", 0.5f); }, 0.5f, 0.0f},
        {"wheat regrowing", [](Material& m) { m.SetFloat("_fillPercent", 0.2f); }, 0.2f, 0.0f},
        {"overfilled", [](Material& m) { m.SetFloat("_FillPercent", 1.7f); }, 1.0f, 0.0f},
        {"glowing", [](Material& m) { m.EnableKeyword("_EMISSION"); }, 1.0f, 0.8f},
        {"glowing harder", [](Material& m) { m.EnableKeyword("_EMISSION"); m.SetFloat("_EmissionStrength", 2.0f); }, 1.0f, 2.0f},
        {"glow switched off", [](Material& m) { m.EnableKeyword("_EMISSION"); m.DisableKeyword("_EMISSION"); m.SetFloat("_EmissionStrength", 2.0f); }, 1.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Material material;
        c.Set(material);
        EXPECT_FLOAT_EQ(material.FillFraction(), c.Fill);
        EXPECT_FLOAT_EQ(material.EmissionStrength(), c.Emission);
    }
    // Repeating a call must replace and not append: the keyword is listed once, and the float
    // keeps one entry holding the later value, 0.6.
    Material twice;
    twice.EnableKeyword("_EMISSION");
    twice.EnableKeyword("_EMISSION");
    twice.SetFloat("_FillPercent", 0.3f);
    twice.SetFloat("_FillPercent", 0.6f);
    EXPECT_EQ(twice.Keywords().size(), 1u);
    EXPECT_EQ(twice.Floats().size(), 1u);
    EXPECT_FLOAT_EQ(twice.GetFloat("_FillPercent"), 0.6f);
}

}  // namespace
