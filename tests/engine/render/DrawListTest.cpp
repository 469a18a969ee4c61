// The frame's draw list headless: a shared unit mesh sized per instance draws what
// the sized mesh would; renderers of one mesh become one instanced draw whatever
// their sizes and colours; a fill or a glow travels with the instance; what the
// camera cannot see is left out but still casts a shadow into view; small far round
// shapes take the coarser mesh.
#include "engine/render/DrawList.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/Runtime.h"
#include "engine/render/CameraView.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ShadowMap.h"
#include "engine/render/StaticBatch.h"

namespace {

using Engine::DrawCommand;
using Engine::DrawList;
using Engine::Material;
using Engine::MeshRenderer;
using Engine::MeshShape;
using Engine::PrimitiveType;
using Engine::Vector3;

// Builds draw lists from renderers in a scene and reads back what a renderer would be given, with
// no window. Build takes a camera view, an optional sun matrix and options, and leaves commands
// for the camera and for the shadow pass; each command names a mesh and a run of entries in the
// shared instance array. Tests therefore go from a command through FirstInstance and InstanceCount
// to the instances, and through Mesh to the shape. The first test checks the basis of the sharing:
// a unit mesh times its sizing matrix equals the mesh built at that size.
TEST(DrawListShapes, AUnitMeshSizedByTheInstanceMatrixIsTheSizedMesh) {
    const MeshShape cases[] = {
        {PrimitiveType::Box, {2, 1, 0.5f}, 0, false},
        {PrimitiveType::Sphere, {2, 0.8f, 1.2f}, 12, true},
        {PrimitiveType::Cylinder, {0.4f, 1.5f, 0.4f}, 7, false},
        {PrimitiveType::Cone, {1.8f, 1.6f, 1.8f}, 8, false},
        {PrimitiveType::Cone, {1, 3, 1}, 6, true},
        {PrimitiveType::Plane, {10, 1, 4}, 3, false},
        {PrimitiveType::Capsule, {0.6f, 2, 0.6f}, 10, true},
    };
    for (const MeshShape& shape : cases) {
        SCOPED_TRACE(static_cast<int>(shape.Type));
        glm::mat4 sizing;
        // Fills sizing as well as returning the shape, so both belong together: the returned mesh
        // is right only when drawn with this matrix.
        const MeshShape shared = DrawList::SharedShape(shape, sizing);
        // A capsule is exempt because stretching a unit one unevenly would turn its round ends
        // into ellipsoids. The comparison of vertices below still holds for it.
        if (shape.Type != PrimitiveType::Capsule) {
            EXPECT_EQ(shared.Size, Vector3(1));  // so that every size shares it
        }
        const Engine::MeshData sized = Engine::BuildMesh(shape);
        const Engine::MeshData unit = Engine::BuildMesh(shared);
        // The vertices are compared by index, so both meshes need the same number in the same
        // order.
        ASSERT_EQ(sized.Vertices.size(), unit.Vertices.size());
        const glm::mat3 m(sizing);
        // Normals need the inverse transpose under uneven scaling. For the sphere sized 2 x 0.8 x
        // 1.2 they are scaled by 1/2, 1/0.8 and 1/1.2 and then normalised; the plain matrix would
        // tilt them towards the long axis.
        const glm::mat3 normals = glm::transpose(glm::inverse(m));
        for (std::size_t i = 0; i < sized.Vertices.size(); ++i) {
            const Vector3 position = Vector3(sizing * Engine::Vector4(unit.Vertices[i].Position, 1.0f));
            const Vector3 normal = glm::normalize(normals * unit.Vertices[i].Normal);
            EXPECT_LT(glm::length(position - sized.Vertices[i].Position), 1e-4f) << "vertex " << i;
            // A cosine of 0.999 allows about 2.6 degrees between the two normals.
            EXPECT_GT(glm::dot(normal, sized.Vertices[i].Normal), 0.999f) << "vertex " << i;
            // Height does not pass through the sizing matrix, so it must already be equal in the
            // unit mesh.
            EXPECT_FLOAT_EQ(unit.Vertices[i].Height, sized.Vertices[i].Height);
        }
    }
}

// A camera at (0, 10, -20) looking down at the origin, portrait.
class DrawListTest : public ::testing::Test {
protected:
    Engine::Runtime runtime;
    Engine::Scene& scene = runtime.CreateScene("Test");
    // Filled in directly, without a Camera component; a test may change it before it calls Build.
    Engine::CameraView view;
    DrawList list;

    void SetUp() override {
        view.Position = {0, 10, -20};
        view.Rotation = Engine::Math::LookRotation(glm::normalize(Vector3(0, -10, 20)), Vector3(0, 1, 0));
        view.ScreenSize = {1080, 1920};
    }

    // Returns the renderer so that a test can change its fields before the next Build. A null
    // material leaves the renderer with what it has by default.
    MeshRenderer& Add(PrimitiveType type, Vector3 at, Vector3 size, std::shared_ptr<Material> material = nullptr,
                      int segments = 0) {
        Engine::GameObject& object = Engine::GameObject::Create("Thing");
        object.GetTransform().SetPosition(at);
        auto& renderer = object.AddComponent<MeshRenderer>();
        renderer.Mesh = type;
        renderer.Size = size;
        renderer.Segments = segments;
        if (material) renderer.SetSharedMaterial(std::move(material));
        return renderer;
    }

    // Fits the sun's matrix to the view as it stands at the call. Later changes of the view do not
    // reach a matrix already taken, so set the clip planes first where the shadowed part matters.
    // The texel size is an output that the tests do not need.
    glm::mat4 Sun() const {
        float texel = 0;
        return Engine::ShadowMap::FitViewProjection(view, glm::normalize(Vector3(0.3f, -1, 0.4f)), 60, 2048, texel);
    }

    // Sums instances, because one command can stand for many objects and the number of commands
    // says little about them.
    int InstancesOf(std::span<const DrawCommand> commands) const {
        int count = 0;
        for (const DrawCommand& command : commands) count += command.InstanceCount;
        return count;
    }
};

TEST_F(DrawListTest, RenderersOfOneMeshAreOneInstancedDrawWithTheirOwnSizesAndColours) {
    for (int i = 0; i < 40; ++i) {
        // A material object of its own for each box, so the single draw expected below shows that
        // separate materials do not split it. Red runs from 0 to 0.9.
        auto material =
            std::make_shared<Material>("Rock", Engine::Color(0.1f * static_cast<float>(i % 10), 0.5f, 0.5f, 1));
        Add(PrimitiveType::Box, {static_cast<float>(i % 8) - 4, 0, static_cast<float>(i / 8)},
            Vector3(0.5f + 0.1f * static_cast<float>(i % 5)), material);
    }
    for (int i = 0; i < 5; ++i) Add(PrimitiveType::Cylinder, {static_cast<float>(i), 0, 2}, {0.3f, 2, 0.3f});
    list.Build(view, nullptr, {});

    ASSERT_EQ(list.MainCommands().size(), 2u);
    std::vector<DrawCommand> commands(list.MainCommands().begin(), list.MainCommands().end());
    // Build orders commands by distance, so a copy is sorted by count to find the boxes without
    // relying on where they stand.
    std::sort(commands.begin(), commands.end(), [](auto& a, auto& b) { return a.InstanceCount > b.InstanceCount; });
    EXPECT_EQ(commands[0].InstanceCount, 40);
    EXPECT_EQ(commands[1].InstanceCount, 5);
    EXPECT_EQ(list.LastCounts().ObjectsDrawn, 45);
    EXPECT_TRUE(list.ShadowCommands().empty()) << "no sun, no shadow pass";
    // Each instance has its object's colour and size.
    float reddest = 0, widest = 0;
    for (int i = 0; i < commands[0].InstanceCount; ++i) {
        // FirstInstance is an offset into the one array that the commands share, not an index
        // within the command.
        const Engine::InstanceData& instance =
            list.Instances()[static_cast<std::size_t>(commands[0].FirstInstance + i)];
        reddest = std::max(reddest, instance.Color.x);
        // The objects are not rotated, so the length of the matrix's first column is the width.
        // The largest is 0.5 + 0.1 * 4 = 0.9, which also shows that Size went into the matrix.
        widest = std::max(widest, glm::length(Vector3(instance.World[0])));
        EXPECT_FLOAT_EQ(instance.Fill, 1.0f);
    }
    EXPECT_FLOAT_EQ(reddest, 0.9f);
    EXPECT_FLOAT_EQ(widest, 0.9f);
}

TEST_F(DrawListTest, TheMeshWithTheNearestCopyIsDrawnFirstAndItsNearestCopyFirst) {
    // Boxes far off, spheres near, cones in between (one cone nearer than the boxes' first).
    for (int i = 0; i < 3; ++i) {
        Add(PrimitiveType::Box, {0, 0, 30.0f + static_cast<float>(i)}, Vector3(1));
        // Spheres are added at z 2, 1, 0 and cones at 20, 15, 10, the farthest first, so the
        // expected order cannot come from the order of adding. The camera stands at z -20 and
        // looks towards greater z.
        Add(PrimitiveType::Sphere, {0, 0, 2.0f - static_cast<float>(i)}, Vector3(1));
        Add(PrimitiveType::Cone, {0, 0, 20.0f - 5.0f * static_cast<float>(i)}, Vector3(1));
    }
    list.Build(view, nullptr, {});
    ASSERT_EQ(list.MainCommands().size(), 3u);
    const PrimitiveType order[] = {PrimitiveType::Sphere, PrimitiveType::Cone, PrimitiveType::Box};
    for (std::size_t i = 0; i < 3; ++i) {
        const DrawCommand& command = list.MainCommands()[i];
        EXPECT_EQ(list.Meshes()[static_cast<std::size_t>(command.Mesh)].Shape.Type, order[i]) << i;
        float last = -1;
        for (int k = 0; k < command.InstanceCount; ++k) {
            // The objects share x and y, so the z of the translation alone ranks them by distance.
            // Starting from -1 lets the sphere at z 0 pass.
            const float z = list.Instances()[static_cast<std::size_t>(command.FirstInstance + k)].World[3].z;
            EXPECT_GT(z, last) << "near ones first within a mesh";
            last = z;
        }
    }
}

TEST_F(DrawListTest, AFillOrAGlowTravelsWithTheInstanceAndAFillCutDrawsApart) {
    auto rising = std::make_shared<Material>("Hut");
    rising->SetFloat(Material::kFillPercent, 0.25f);
    auto glowing = std::make_shared<Material>("Ember");
    glowing->EnableKeyword(Material::kEmissionKeyword);
    Add(PrimitiveType::Box, {0, 0, 0}, Vector3(1));
    Add(PrimitiveType::Box, {2, 0, 0}, Vector3(1), rising);
    Add(PrimitiveType::Box, {-2, 0, 0}, Vector3(1), glowing);
    list.Build(view, nullptr, {});

    // Three boxes with different materials give two commands: the glowing one joins the plain one,
    // and the partly filled one stands alone.
    ASSERT_EQ(list.MainCommands().size(), 2u);
    int cut = 0;
    for (const DrawCommand& command : list.MainCommands()) {
        const Engine::InstanceData& first = list.Instances()[static_cast<std::size_t>(command.FirstInstance)];
        if (command.FillCut) {
            ++cut;
            EXPECT_EQ(command.InstanceCount, 1);
            EXPECT_FLOAT_EQ(first.Fill, 0.25f);
        } else {
            EXPECT_EQ(command.InstanceCount, 2);
            float glow = 0;
            // The order of the two instances is not assumed, so the greatest emission is taken to
            // find the glowing box.
            for (int i = 0; i < command.InstanceCount; ++i)
                glow = std::max(glow, list.Instances()[static_cast<std::size_t>(command.FirstInstance + i)].Emission);
            EXPECT_FLOAT_EQ(glow, 0.8f);
        }
    }
    EXPECT_EQ(cut, 1);
}

TEST_F(DrawListTest, AFadedRendererDrawsApartWithItsFadeAndCastsItsWholeShadow) {
    const struct {
        const char* Name;
        float Fade;
        float Drawn;  // the fade the camera's instance carries
        bool Apart;
    } cases[] = {
        {"drawn whole", 1.0f, 1.0f, false},
        {"faded to a quarter", 0.25f, 0.25f, true},
        {"faded away", 0.0f, 0.0f, true},
        {"a fade below nothing", -2.0f, 0.0f, true},
    };
    // A second sphere that stays whole, so that an unfaded crown joins it in one command and a
    // faded one makes a second.
    Add(PrimitiveType::Sphere, {0, 0, 0}, Vector3(1));
    MeshRenderer& crown = Add(PrimitiveType::Sphere, {2, 0, 0}, Vector3(1));
    const glm::mat4 sun = Sun();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        crown.Fade = c.Fade;
        // The same list is built again for each case, so nothing of the earlier build may remain
        // in its commands.
        list.Build(view, &sun, {});
        ASSERT_EQ(list.MainCommands().size(), c.Apart ? 2u : 1u);
        // Starts at 1, the fade of the whole sphere, so the minimum over the instances is the
        // crown's. A fade of -2 must arrive as 0, and a crown faded to 0 still gets its command.
        float seen = 1;
        int cut = 0;
        for (const DrawCommand& command : list.MainCommands()) {
            cut += command.FillCut ? 1 : 0;
            for (int i = 0; i < command.InstanceCount; ++i)
                seen = std::min(seen, list.Instances()[static_cast<std::size_t>(command.FirstInstance + i)].Fade);
        }
        EXPECT_EQ(cut, c.Apart ? 1 : 0) << "the faded crown takes the program that may discard";
        EXPECT_FLOAT_EQ(seen, c.Drawn);
        // Without this check an empty shadow pass would let the loop below pass unseen.
        ASSERT_FALSE(list.ShadowCommands().empty());
        // The crown needs separate instance entries for the two passes, as its fade is 0.25 for
        // the camera and 1 for the shadow in the same build.
        for (const DrawCommand& command : list.ShadowCommands())
            for (int i = 0; i < command.InstanceCount; ++i)
                EXPECT_FLOAT_EQ(list.Instances()[static_cast<std::size_t>(command.FirstInstance + i)].Fade, 1.0f)
                    << "the shadow stays whole";
    }
}

TEST_F(DrawListTest, WhatTheCameraCannotSeeIsLeftOutButStillCastsIntoView) {
    Add(PrimitiveType::Box, {0, 0, 0}, Vector3(1));  // in view
    // Set before Sun() is called, because the sun's matrix is fitted to this view. It puts the box
    // at z 300 out of range.
    view.FarClipPlane = 100;
    Add(PrimitiveType::Box, {0, 0, -80}, Vector3(1));                         // behind the camera, far from the view
    Add(PrimitiveType::Box, {0, 0, 300}, Vector3(1));                         // beyond the far plane
    MeshRenderer& quiet = Add(PrimitiveType::Sphere, {1, 0, 1}, Vector3(1));  // in view, casts nothing
    quiet.CastShadows = false;
    const glm::mat4 sun = Sun();
    list.Build(view, &sun, {});

    // Drawn are the box at the origin and the sphere that casts nothing: casting and being seen
    // are decided separately.
    EXPECT_EQ(list.LastCounts().ObjectsDrawn, 2) << "the two boxes out of view are left out";
    EXPECT_EQ(list.LastCounts().ObjectsCulled, 2);
    EXPECT_EQ(InstancesOf(list.ShadowCommands()), 1) << "only the box in view casts into the shadowed part";

    // A tall tower off screen but inside the sun's view of the shadowed part still casts.
    Add(PrimitiveType::Box, {-25, 6, 2}, {1, 12, 1});
    list.Build(view, &sun, {});
    // The count for the camera stays at 2 while the shadow pass gains an instance, so the tower
    // was culled from one pass and kept in the other.
    EXPECT_EQ(list.LastCounts().ObjectsDrawn, 2);
    EXPECT_EQ(InstancesOf(list.ShadowCommands()), 2);
}

TEST_F(DrawListTest, SmallFarRoundShapesTakeTheCoarserMesh) {
    Add(PrimitiveType::Sphere, {0, 0, 0}, Vector3(1), nullptr, 16);     // near: full
    Add(PrimitiveType::Sphere, {0, 0, 150}, Vector3(1), nullptr, 16);   // far and small: half the sides
    // As far away as the sphere before it and different only in size, so distance alone cannot be
    // what picks the coarse mesh.
    Add(PrimitiveType::Sphere, {0, 0, 150}, Vector3(30), nullptr, 16);  // far but big: full
    Add(PrimitiveType::Sphere, {5, 0, 150}, Vector3(1), nullptr, 6);    // few sides already: as it is
    // Keeps the spheres at z 150 in view; a culled one would be missing from the counts.
    view.FarClipPlane = 1000;
    struct Case {
        const char* Name;
        float Share;
        std::size_t Meshes;
    };
    // With a share of 0 there are two meshes, of 16 and 6 sides. With 0.035 the small far sphere
    // drops to 16 / 2 = 8, which makes a third.
    for (const Case& c : {Case{"coarse meshes off", 0.0f, 2u}, Case{"coarse meshes on", 0.035f, 3u}}) {
        SCOPED_TRACE(c.Name);
        // A new list for each case, so that Meshes() holds what this one build needed.
        DrawList fresh;
        fresh.Build(view, nullptr, {c.Share});
        EXPECT_EQ(fresh.LastCounts().ObjectsDrawn, 4);
        EXPECT_EQ(fresh.Meshes().size(), c.Meshes);
        std::vector<int> sides;
        // One entry for each instance rather than each command, sorted below because the draw
        // order depends on distance.
        for (const DrawCommand& command : fresh.MainCommands())
            for (int i = 0; i < command.InstanceCount; ++i)
                sides.push_back(fresh.Meshes()[static_cast<std::size_t>(command.Mesh)].Shape.Segments);
        std::sort(sides.begin(), sides.end());
        if (c.Share > 0)
            EXPECT_EQ(sides, (std::vector<int>{6, 8, 16, 16}));
        else
            EXPECT_EQ(sides, (std::vector<int>{6, 16, 16, 16}));
    }
}

TEST_F(DrawListTest, ABatchOfDetailsDrawsItsCoarseMeshOnlyFromAfar) {
    // A bed of small flowers (round details) merged into one static batch.
    for (int i = 0; i < 50; ++i) {
        MeshRenderer& flower =
            Add(PrimitiveType::Sphere, {0.3f * static_cast<float>(i % 10), 0, 0.3f * static_cast<float>(i / 10)},
                Vector3(0.15f), nullptr, 10);
        // Has to be set before Rebuild, which gathers the static renderers into groups.
        flower.Static = true;
    }
    // Called once for the three cases: moving the camera changes which mesh of the group is drawn,
    // not the group itself.
    Engine::StaticBatch::Rebuild();
    ASSERT_EQ(Engine::StaticBatch::Groups().size(), 1u);
    const glm::mat4 sun = Sun();
    struct Case {
        const char* Name;
        Vector3 Camera;
        float Share;
        bool Coarse;
    };
    // The camera is about 3 units from the bed in the first case and about 90 in the other two.
    // The last two differ only in the share, so the setting alone turns the coarse mesh off.
    const Case cases[] = {
        {"close by", {1.5f, 1.5f, -2}, 0.035f, false},
        {"from afar", {1.5f, 40, -80}, 0.035f, true},
        {"from afar with coarse meshes off", {1.5f, 40, -80}, 0.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        view.Position = c.Camera;
        // Aims at the middle of the bed from each position, so that the batch is not culled.
        view.Rotation = Engine::Math::LookRotation(glm::normalize(Vector3(1.5f, 0, 0.6f) - c.Camera), Vector3(0, 1, 0));
        view.FarClipPlane = 500;
        list.Build(view, &sun, {c.Share});
        // Fifty flowers come out as one command, and its Batch is the index of the only group.
        ASSERT_EQ(list.MainCommands().size(), 1u);
        const DrawCommand& drawn = list.MainCommands().front();
        EXPECT_EQ(drawn.Batch, 0);
        EXPECT_EQ(drawn.Coarse, c.Coarse);
        const auto& group = Engine::StaticBatch::Groups().front();
        // Compares the triangle count with the chosen mesh of the group, so that the Coarse flag
        // cannot be right while the other mesh is drawn.
        EXPECT_EQ(drawn.Triangles, (c.Coarse ? group.Coarse : group.Mesh).TriangleCount());
    }
}

}  // namespace
