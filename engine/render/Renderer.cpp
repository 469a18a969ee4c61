// The frame: shadow map, sky, lit objects and batches, particles, interface.
#include "engine/render/Renderer.h"

#include <GL/glew.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/render/GpuMesh.h"
#include "engine/render/InterfaceLayer.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleBurst.h"
#include "engine/render/PngFile.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/ShaderSources.h"
#include "engine/render/ShadowMap.h"
#include "engine/render/StaticBatch.h"
#include "engine/render/Window.h"

namespace Engine {
namespace {

// Held outside any renderer so that Stats() has an answer when none exists. DrawFrame replaces the
// whole record, PostLateUpdate then adds the swap's time, and the destructor zeroes it.
RenderStats& LastStats() {
    static RenderStats stats;
    return stats;
}

// Returns a reference to the pointer, so that Create and the destructor assign through it. It owns
// nothing.
Renderer*& CurrentRenderer() {
    static Renderer* current = nullptr;
    return current;
}

// A shadow map as large as asked, within the driver's textures (OpenGL ES 3.0
// promises only 2048) and the renderer's limits.
int ShadowMapEdge(int asked) {
    GLint largest = 2048;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    // The inner clamp bounds the driver's limit first, so the outer one never gets an upper bound
    // below its lower one, which std::clamp does not allow. Asking for 4096 where the driver stops
    // at 2048 gives 2048; asking for 100 gives 256.
    return std::clamp(asked, 256, std::clamp(static_cast<int>(largest), 256, 8192));
}

// What the frame's light looks like, from the scene's sun or the default one.
struct Sun {
    // The way the light travels; the lit programs are sent its negation.
    Vector3 Direction;
    Vector3 Color;
    Vector3 SkyFill;
    bool Shadows;
    float ShadowStrength;
    // As the light has it; DrawFrame multiplies it by the quality's scale afterwards.
    float ShadowDistance;
};

Sun SunOf(const Light* light) {
    if (!light) {
        // Made once and kept (never destroyed, as engine singletons are): a frame allocates nothing.
        static const Light& defaults = *new Light();
        return {Math::Normalized(Math::Euler(50, -30, 0) * Math::Forward),
                Vector3(defaults.Color.R, defaults.Color.G, defaults.Color.B) * defaults.Intensity,
                Vector3(defaults.AmbientColor.R, defaults.AmbientColor.G, defaults.AmbientColor.B) * defaults.AmbientIntensity,
                true, defaults.ShadowStrength, defaults.ShadowDistance};
    }
    // Colours are multiplied by their intensity here, so a component may exceed 1. The floor of 1
    // on the distance keeps the fade range from collapsing: even at the smallest scale, 0.1,
    // shadows fade from 0.08 to 0.1.
    return {light->Direction(), Vector3(light->Color.R, light->Color.G, light->Color.B) * light->Intensity,
            Vector3(light->AmbientColor.R, light->AmbientColor.G, light->AmbientColor.B) * light->AmbientIntensity,
            light->Shadows, Math::Clamp01(light->ShadowStrength), std::max(light->ShadowDistance, 1.0f)};
}

Vector3 Rgb(const Color& color) { return {color.R, color.G, color.B}; }

// The lit programs' uniform locations, looked up once when the program is built:
// a look-up by name each frame costs a string search and, on a driver that runs on
// a thread of its own, a wait for that thread to catch up.
struct LitUniforms {
    // -1 is the location that glUniform calls silently ignore.
    GLint ViewProjection = -1, LightViewProjection = -1, TowardsSun = -1, SunColor = -1, SkyFill = -1, GroundFill = -1,
          ShadowStrength = -1, ShadowOn = -1, ShadowTexel = -1, ShadowBias = -1, ShadowNormalOffset = -1,
          ShadowFade = -1, CameraPosition = -1, FogColor = -1, Fog = -1, ShadowMap = -1;

    // Locations belong to one linked program, so this runs after a successful Build and once for
    // each variant; the two variants' locations must not be mixed.
    static LitUniforms Of(const ShaderProgram& program) {
        LitUniforms found;
        found.ViewProjection = program.Uniform("uViewProjection");
        found.LightViewProjection = program.Uniform("uLightViewProjection");
        found.TowardsSun = program.Uniform("uTowardsSun");
        found.SunColor = program.Uniform("uSunColor");
        found.SkyFill = program.Uniform("uSkyFill");
        found.GroundFill = program.Uniform("uGroundFill");
        found.ShadowStrength = program.Uniform("uShadowStrength");
        found.ShadowOn = program.Uniform("uShadowOn");
        found.ShadowTexel = program.Uniform("uShadowTexel");
        found.ShadowBias = program.Uniform("uShadowBias");
        found.ShadowNormalOffset = program.Uniform("uShadowNormalOffset");
        found.ShadowFade = program.Uniform("uShadowFade");
        found.CameraPosition = program.Uniform("uCameraPosition");
        found.FogColor = program.Uniform("uFogColor");
        found.Fog = program.Uniform("uFog");
        found.ShadowMap = program.Uniform("uShadowMap");
        return found;
    }
};

}  // namespace

// All that the renderer keeps for drawing. It starts empty in the constructor and is filled by
// Create; its destructor deletes OpenGL objects, so the window's context must still be current
// when the renderer goes.
struct Renderer::Gpu {
    // LitFill and DepthFill are built from the same sources as Lit and Depth with FILL_CUT
    // defined; each draw command chooses between the two.
    ShaderProgram Lit, LitFill, Depth, DepthFill, Sky;
    LitUniforms LitAt, LitFillAt;  // their uniforms' locations
    GLint DepthSunAt = -1, DepthFillSunAt = -1;
    GLint SkyInverseAt = -1, SkyHorizonAt = -1, SkyZenithAt = -1;
    // Has no attributes. The sky's triangle is drawn with it, since a core profile refuses to draw
    // without a bound vertex array.
    GLuint EmptyVao = 0;
    GLuint InstanceBuffer = 0;
    std::size_t InstanceCapacity = 0;  // in records
    ShadowMap Shadow;
    InterfaceLayer Interface;
    DrawList List;
    DrawListSettings ListSettings;
    float ShadowDistanceScale = 1.0f;
    bool ShowStats = false;
    // A member and not a local, so the pointer handed to the interface outlives the call. Longer
    // text is cut to fit.
    char OverlayText[160] = {};
    std::vector<GpuMesh> Meshes;  // by DrawList mesh index
    std::vector<GpuMesh> Batches, CoarseBatches;
    // The static batches' version at the last upload; DrawFrame sends them again when it differs.
    std::uint64_t BatchVersion = ~0ull;
    GpuMesh ParticleMesh;
    // Emptied and refilled each frame; clearing a vector keeps its capacity.
    MeshData ParticleScratch;
    MeshData ParticleCube = BuildMesh({PrimitiveType::Box, Vector3(1), 0, false});
    bool ErrorReported = false;

    // Zero means never generated: when Create fails early this still runs, before either object
    // exists.
    ~Gpu() {
        if (EmptyVao) glDeleteVertexArrays(1, &EmptyVao);
        if (InstanceBuffer) glDeleteBuffers(1, &InstanceBuffer);
    }

    // Sends the meshes the list has built since the last frame.
    void UploadNewMeshes() {
        auto& entries = List.Meshes();
        // Both vectors share one index, so this one must be as long as the list's before the loop
        // writes to it. The Uploaded mark lives on the list's entry and keeps a shape from being
        // sent twice.
        if (Meshes.size() < entries.size()) Meshes.resize(entries.size());
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (entries[i].Uploaded) continue;
            Meshes[i].Upload(entries[i].Data);
            entries[i].Uploaded = true;
        }
    }

    // The frame's instance records, plus `extra` (the particles' one) at the end.
    void UploadInstances(std::span<const InstanceData> instances, const InstanceData& extra) {
        const std::size_t count = instances.size() + 1;
        glBindBuffer(GL_ARRAY_BUFFER, InstanceBuffer);
        // Grows at least twofold, so a slowly rising count seldom reallocates: a capacity of 100
        // that needs 101 becomes 200, while a need of 500 becomes 500.
        if (count > InstanceCapacity) InstanceCapacity = std::max(count, InstanceCapacity * 2);
        // Orphaned every frame, so that the driver need not wait for the last frame's draws.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(InstanceCapacity * sizeof(InstanceData)), nullptr,
                     GL_STREAM_DRAW);
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(instances.size() * sizeof(InstanceData)),
                        instances.data());
        // The extra record lands at index instances.size(), which DrawFrame passes as the
        // particles' first instance. With an empty list it is record 0.
        glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(instances.size() * sizeof(InstanceData)),
                        sizeof(InstanceData), &extra);
    }

    const GpuMesh& MeshOf(const DrawCommand& command) const {
        // A command with a negative Mesh stands for a static batch, and Batch then indexes one of
        // two parallel vectors, the full meshes or the coarse ones.
        if (command.Mesh >= 0) return Meshes[static_cast<std::size_t>(command.Mesh)];
        return (command.Coarse ? CoarseBatches : Batches)[static_cast<std::size_t>(command.Batch)];
    }

    // Every living particle as a small turning cube, in world space, in one mesh.
    int BuildParticles() {
        ParticleScratch.Vertices.clear();
        ParticleScratch.Indices.clear();
        int count = 0;
        for (const ParticleBurst* burst : ParticleBurst::EnabledBursts()) {
            for (const ParticleBurst::Particle& particle : burst->Particles()) {
                const float size = burst->SizeOf(particle);
                // A particle without size is neither drawn nor counted.
                if (size <= 0) continue;
                const std::uint32_t color = PackColor(burst->ColorOf(particle));
                const glm::mat3 turn = glm::mat3_cast(Math::Euler(particle.Angles));
                // Taken before this cube's vertices are added: the cube's own indices start at 0
                // and must be shifted past all earlier cubes.
                const auto base = static_cast<std::uint32_t>(ParticleScratch.Vertices.size());
                // Copied by value, so the template cube stays as built. The normal is only turned,
                // because one size for all axes does not bend it and a rotation keeps its length.
                for (Vertex vertex : ParticleCube.Vertices) {
                    vertex.Position = particle.Position + turn * vertex.Position * size;
                    vertex.Normal = turn * vertex.Normal;
                    vertex.Height = 0;
                    vertex.Color = color;
                    ParticleScratch.Vertices.push_back(vertex);
                }
                for (std::uint32_t index : ParticleCube.Indices) ParticleScratch.Indices.push_back(base + index);
                ++count;
            }
        }
        // With nothing to draw the mesh keeps an earlier frame's contents; the count of 0 is what
        // stops DrawFrame from drawing them.
        if (count > 0) ParticleMesh.Upload(ParticleScratch, true);
        return count;
    }
};

// Everything that can fail comes before the registration at the end, so a null result leaves
// neither the Runtime nor CurrentOrNull pointing at a half-made renderer; the unique_ptr frees
// whatever was already built.
std::unique_ptr<Renderer> Renderer::Create(Window& window, std::string& error, RendererSettings settings) {
    // The constructor is private, which std::make_unique could not reach.
    std::unique_ptr<Renderer> renderer(new Renderer(window));
    Gpu& gpu = *renderer->_gpu;
    const bool gles = window.IsGles();
    // The chain stops at the first program that fails, so `error` is not overwritten by a later
    // one.
    if (!gpu.Lit.Build("lit", Shaders::kLitVertex, Shaders::kLitFragment, gles, error) ||
        !gpu.LitFill.Build("lit (fill cut)", Shaders::kLitVertex, Shaders::kLitFragment, gles, error, "#define FILL_CUT\n") ||
        !gpu.Depth.Build("depth", Shaders::kDepthVertex, Shaders::kDepthFragment, gles, error) ||
        !gpu.DepthFill.Build("depth (fill cut)", Shaders::kDepthVertex, Shaders::kDepthFragment, gles, error,
                             "#define FILL_CUT\n") ||
        !gpu.Sky.Build("sky", Shaders::kSkyVertex, Shaders::kSkyFragment, gles, error))
        return nullptr;
    gpu.LitAt = LitUniforms::Of(gpu.Lit);
    gpu.LitFillAt = LitUniforms::Of(gpu.LitFill);
    gpu.DepthSunAt = gpu.Depth.Uniform("uLightViewProjection");
    gpu.DepthFillSunAt = gpu.DepthFill.Uniform("uLightViewProjection");
    gpu.SkyInverseAt = gpu.Sky.Uniform("uInverseViewProjection");
    gpu.SkyHorizonAt = gpu.Sky.Uniform("uHorizon");
    gpu.SkyZenithAt = gpu.Sky.Uniform("uZenith");
    if (!gpu.Shadow.Create(ShadowMapEdge(settings.ShadowMapSize))) {
        error = "the driver refuses a depth texture framebuffer for the shadow map";
        return nullptr;
    }
    glGenVertexArrays(1, &gpu.EmptyVao);
    glGenBuffers(1, &gpu.InstanceBuffer);
    gpu.ListSettings.CoarseBelowScreenShare = settings.CoarseBelowScreenShare;
    gpu.ShadowDistanceScale = std::clamp(settings.ShadowDistanceScale, 0.1f, 4.0f);
    gpu.ShowStats = settings.ShowStats;
    if (!gpu.Interface.Create(gles)) {
        error = "the interface's OpenGL backend did not start";
        return nullptr;
    }
    GLint samples = 0;
    glGetIntegerv(GL_SAMPLES, &samples);
    renderer->_windowSamples = samples;
    // Remembered so that the destructor can tell whether this Runtime is still the current one.
    renderer->_runtime = &Runtime::Current();
    renderer->_runtime->AddSystem(*renderer);
    CurrentRenderer() = renderer.get();
    return renderer;
}

Renderer* Renderer::CurrentOrNull() { return CurrentRenderer(); }

// The two plain values are taken before the shadow map is tried, so they hold even when the result
// is false.
bool Renderer::ApplySettings(const RendererSettings& settings) {
    Gpu& gpu = *_gpu;
    gpu.ListSettings.CoarseBelowScreenShare = settings.CoarseBelowScreenShare;
    gpu.ShadowDistanceScale = std::clamp(settings.ShadowDistanceScale, 0.1f, 4.0f);
    const int edge = ShadowMapEdge(settings.ShadowMapSize);
    // Compares the clamped edge, not the asked one: 4096 asked of a driver that stops at 2048
    // leaves an existing 2048 map alone. An unchanged size thus costs no new texture.
    return edge == gpu.Shadow.Size() || gpu.Shadow.Create(edge);
}

Renderer::Renderer(Window& window) : _window(window), _gpu(std::make_unique<Gpu>()) {}

Renderer::~Renderer() {
    // A renderer made later has taken this place, and destroying the older one must not clear it.
    if (CurrentRenderer() == this) CurrentRenderer() = nullptr;
    // The stored pointer is compared before it is used, so a Runtime that is no longer current is
    // not called.
    if (_runtime && Runtime::CurrentOrNull() == _runtime) _runtime->RemoveSystem(*this);
    LastStats() = {};
}

const RenderStats& Renderer::Stats() { return LastStats(); }

// A non-empty path is the pending request. A second request before the next drawn frame replaces
// the first, and each one clears the previous result.
void Renderer::RequestScreenshot(std::string path) {
    _screenshotPath = std::move(path);
    _screenshotTaken = _screenshotWritten = false;
    _screenshotError.clear();
}

void Renderer::PostLateUpdate() {
    if (_window.CloseRequested()) return;
    const glm::ivec2 drawable = _window.DrawableSize();
    // Returns before the screenshot too, so a request waits until the window has a size again.
    if (drawable.x <= 0 || drawable.y <= 0) return;  // minimised
    DrawFrame();
    // Must come between drawing and swapping: once swapped, the back buffer's contents are
    // undefined.
    if (!_screenshotPath.empty()) TakeScreenshot();
    const auto swapping = std::chrono::steady_clock::now();
    _window.SwapBuffers();
    // Written after DrawFrame, which replaces the whole record and would wipe it.
    LastStats().SwapMilliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - swapping).count();
}

void Renderer::DrawFrame() {
    const auto started = std::chrono::steady_clock::now();
    Gpu& gpu = *_gpu;
    // Gathered in a local and published in one assignment near the end, so Stats() shows the
    // previous frame until then.
    RenderStats stats;
    const glm::ivec2 drawable = _window.DrawableSize();
    // Two sizes are in use: the drawable one sets the viewport, the window's own one goes to the
    // camera's view and the interface. They can differ on high-density displays.
    const Vector2 screen = _window.Size();

    StaticBatch::Rebuild();
    // Batches are sent again only after the version moves. Both vectors follow the order of the
    // groups, because a draw command's Batch indexes them.
    if (gpu.BatchVersion != StaticBatch::Version()) {
        const auto& groups = StaticBatch::Groups();
        gpu.Batches.resize(groups.size());
        gpu.CoarseBatches.resize(groups.size());
        for (std::size_t i = 0; i < groups.size(); ++i) {
            gpu.Batches[i].Upload(groups[i].Mesh);
            gpu.CoarseBatches[i].Upload(groups[i].Coarse);
        }
        gpu.BatchVersion = StaticBatch::Version();
    }

    const Camera* camera = Camera::Main();
    CameraView view = camera ? camera->View() : CameraView::Default(screen);
    view.ScreenSize = screen;
    static const Camera& defaults = *new Camera();  // the default look, made once and kept
    const Camera& look = camera ? *camera : defaults;
    Sun sun = SunOf(Light::Main());
    sun.ShadowDistance *= gpu.ShadowDistanceScale;
    const glm::mat4 viewProjection = view.ProjectionMatrix() * view.ViewMatrix();
    // The shadow map is not spread past the far plane, where nothing is visible: a distance of 60
    // scaled by 1.5 is 90, but with a far plane of 80 the map is fitted to 80, which leaves finer
    // texels.
    if (sun.Shadows) gpu.Shadow.Fit(view, sun.Direction, std::min(sun.ShadowDistance, view.FarClipPlane));
    // Without shadows this is whatever the last Fit left; the draw list then gets null, and the
    // lit programs get the matrix with shadows switched off.
    const glm::mat4 sunViewProjection = gpu.Shadow.ViewProjection();

    // Comes before both uploads: it finds the visible objects, makes the meshes they lack and
    // fills the instance records.
    gpu.List.Build(view, sun.Shadows ? &sunViewProjection : nullptr, gpu.ListSettings);
    gpu.UploadNewMeshes();
    stats.Particles = gpu.BuildParticles();
    // The particles' vertices already hold world positions and colours, so their one instance
    // carries an identity matrix.
    static const Material particles("Particles");
    gpu.UploadInstances(gpu.List.Instances(), DrawList::InstanceOf(particles, glm::mat4(1.0f)));
    // With 40 records in the list, 0 to 39 are its own and the particles' record is 40.
    const auto particleInstance = static_cast<int>(gpu.List.Instances().size());
    const DrawList::Counts& counts = gpu.List.LastCounts();
    stats.ObjectsDrawn = counts.ObjectsDrawn;
    stats.ObjectsCulled = counts.ObjectsCulled;
    stats.Batches = counts.BatchesDrawn;
    stats.BatchesCulled = counts.BatchesCulled;
    stats.Triangles = counts.Triangles;

    glEnable(GL_DEPTH_TEST);
    // The depth mask governs clearing as well as drawing, so it must be on before the depth buffer
    // is cleared.
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);

    // Draws the commands with `plain` or, for a fill below 1, `cut` (both faces then:
    // a mesh cut open shows its inner walls).
    auto issue = [&](std::span<const DrawCommand> commands, const ShaderProgram& plain, const ShaderProgram& cut) {
        int drawn = 0;
        const ShaderProgram* current = nullptr;
        for (const DrawCommand& command : commands) {
            const ShaderProgram& program = command.FillCut ? cut : plain;
            // Program and face culling change only when the variant does. `current` starts null,
            // so the first command sets both, whatever an earlier pass left behind.
            if (current != &program) {
                program.Use();
                current = &program;
                if (command.FillCut)
                    glDisable(GL_CULL_FACE);
                else
                    glEnable(GL_CULL_FACE);
            }
            gpu.MeshOf(command).DrawInstanced(gpu.InstanceBuffer, command.FirstInstance, command.InstanceCount);
            ++drawn;
            // The lambda serves the shadow pass as well as the main one, so this adds up over
            // both.
            if (command.InstanceCount > 1) ++stats.InstancedBatches;
        }
        return drawn;
    };

    // The sun's depth from the faces that face it, pushed back a little. (The sun's
    // view is not mirrored: front faces wind counter-clockwise there.)
    if (sun.Shadows) {
        gpu.Shadow.BeginDraw();
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glFrontFace(GL_CCW);
        glEnable(GL_POLYGON_OFFSET_FILL);
        // The first number scales with a face's slope towards the sun, the second is a constant
        // step; together they keep lit faces from shadowing themselves.
        glPolygonOffset(1.5f, 3.0f);
        // A uniform is set on the program in use, so each variant is made current to receive the
        // matrix before issue() switches between them.
        gpu.DepthFill.Use();
        glUniformMatrix4fv(gpu.DepthFillSunAt, 1, GL_FALSE, glm::value_ptr(sunViewProjection));
        gpu.Depth.Use();
        glUniformMatrix4fv(gpu.DepthSunAt, 1, GL_FALSE, glm::value_ptr(sunViewProjection));
        stats.ShadowDrawCalls = issue(gpu.List.ShadowCommands(), gpu.Depth, gpu.DepthFill);
        // Left on, it would shift the camera's own depths in the main pass.
        glDisable(GL_POLYGON_OFFSET_FILL);
    }

    // The shadow pass draws into its own target, so the window's framebuffer and viewport are set
    // again.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, drawable.x, drawable.y);
    glClearColor(look.ClearColor.R, look.ClearColor.G, look.ClearColor.B, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Our views mirror OpenGL's (they look along +z), so front faces wind clockwise on screen.
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    // The frame's uniforms go to both variants.
    for (const auto& [program, at] : {std::pair{&gpu.Lit, &gpu.LitAt}, std::pair{&gpu.LitFill, &gpu.LitFillAt}}) {
        program->Use();
        glUniformMatrix4fv(at->ViewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
        glUniformMatrix4fv(at->LightViewProjection, 1, GL_FALSE, glm::value_ptr(sunViewProjection));
        glUniform3fv(at->TowardsSun, 1, glm::value_ptr(-sun.Direction));
        glUniform3fv(at->SunColor, 1, glm::value_ptr(sun.Color));
        glUniform3fv(at->SkyFill, 1, glm::value_ptr(sun.SkyFill));
        // The fill from below is a weaker copy of the sky's: 0.4 from above gives 0.22 from below.
        glUniform3fv(at->GroundFill, 1, glm::value_ptr(sun.SkyFill * 0.55f));
        glUniform1f(at->ShadowStrength, sun.ShadowStrength);
        glUniform1f(at->ShadowOn, sun.Shadows ? 1.0f : 0.0f);
        // The width of one texel in texture coordinates, where the whole map is 1: about 0.00049
        // for a 2048 map.
        glUniform1f(at->ShadowTexel, 1.0f / static_cast<float>(gpu.Shadow.Size()));
        glUniform1f(at->ShadowBias, 0.0005f);
        // Follows the texel's size in the world, so a smaller map or a longer shadow distance,
        // with coarser texels, gets a larger offset.
        glUniform1f(at->ShadowNormalOffset, gpu.Shadow.TexelWorldSize() * 1.5f);
        // Fading takes the last fifth of the distance: for 50 it runs from 40 to 50, so shadows do
        // not end in a hard line.
        glUniform2f(at->ShadowFade, sun.ShadowDistance * 0.8f, sun.ShadowDistance);
        glUniform3fv(at->CameraPosition, 1, glm::value_ptr(view.Position));
        // The fog, the cleared background and the sky's horizon share this colour, so distant
        // objects melt into what is behind them.
        glUniform3fv(at->FogColor, 1, glm::value_ptr(Rgb(look.ClearColor)));
        glUniform2f(at->Fog, look.FogStart, look.FogEnd);
        // The number of a texture unit, not a texture; it must agree with GL_TEXTURE0 below, where
        // the shadow map is bound.
        glUniform1i(at->ShadowMap, 0);
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, gpu.Shadow.Texture());

    stats.DrawCalls = issue(gpu.List.MainCommands(), gpu.Lit, gpu.LitFill);
    if (stats.Particles > 0) {
        gpu.Lit.Use();
        // The last command may have been a cut one, which leaves culling off.
        glEnable(GL_CULL_FACE);
        gpu.ParticleMesh.DrawInstanced(gpu.InstanceBuffer, particleInstance, 1);
        ++stats.DrawCalls;
        // The draw list counted its triangles before the particles joined, so theirs are added
        // here.
        stats.Triangles += gpu.ParticleScratch.TriangleCount();
    }
    // The sky last, on the far plane: only the pixels nothing covered are shaded.
    if (!(look.SkyColor == look.ClearColor)) {
        // With both colours equal the gradient would be flat, and the cleared background already
        // shows it.
        gpu.Sky.Use();
        const glm::mat4 inverse = glm::inverse(viewProjection);
        glUniformMatrix4fv(gpu.SkyInverseAt, 1, GL_FALSE, glm::value_ptr(inverse));
        glUniform3fv(gpu.SkyHorizonAt, 1, glm::value_ptr(Rgb(look.ClearColor)));
        glUniform3fv(gpu.SkyZenithAt, 1, glm::value_ptr(Rgb(look.SkyColor)));
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        // The cleared depth is 1, the far plane's own depth, so the test must accept equal values;
        // GL_LESS would reject the sky everywhere.
        glDepthFunc(GL_LEQUAL);
        glBindVertexArray(gpu.EmptyVao);
        // One triangle without any vertex buffer: the vertex shader places its corners itself.
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glDepthMask(GL_TRUE);
        ++stats.DrawCalls;
    }

    // Added last because DrawCalls was assigned from the main pass: 30 commands, the particles,
    // the sky and 20 shadow calls make 52.
    stats.DrawCalls += stats.ShadowDrawCalls;
    glBindVertexArray(0);
    // Back to OpenGL's default winding before the interface draws.
    glFrontFace(GL_CCW);
    glEnable(GL_CULL_FACE);
    stats.SceneCpuMilliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();

    const char* overlay = nullptr;
    if (gpu.ShowStats) {
        // The frame time is the Runtime's unscaled delta in milliseconds, so 0.0166 s reads 16.6;
        // the other figures are this frame's and leave out the interface's own calls.
        std::snprintf(gpu.OverlayText, sizeof(gpu.OverlayText),
                      "%.1f ms a frame\n%d draw calls (%d shadow)\n%zu triangles\n%d instanced batches",
                      static_cast<double>(Time::UnscaledDeltaTime()) * 1000.0, stats.DrawCalls, stats.ShadowDrawCalls,
                      stats.Triangles, stats.InstancedBatches);
        overlay = gpu.OverlayText;
    }
    gpu.Interface.Draw(screen, drawable, Time::UnscaledDeltaTime(), overlay);
    stats.InterfaceDrawCalls = gpu.Interface.LastDrawCalls();
    stats.ShadowMapSize = gpu.Shadow.Size();
    // SwapMilliseconds is still 0 in this copy; PostLateUpdate fills it in after the swap.
    LastStats() = stats;
    // A driver error is a fault of ours: say so once, not every frame.
    if (const GLenum failure = glGetError(); failure != GL_NO_ERROR && !gpu.ErrorReported) {
        // glGetError still runs on later frames and takes their errors without logging them.
        gpu.ErrorReported = true;
        Debug::LogError(fmt::format("renderer: OpenGL reported error 0x{:04x} while drawing a frame", failure));
    }
}

// Reads the back buffer that DrawFrame has just filled. Success or failure, it marks the request
// as taken and clears the path, so a failed one is not tried again every frame.
void Renderer::TakeScreenshot() {
    const glm::ivec2 size = _window.DrawableSize();
    // The casts come before the product, so it is computed in size_t: 1920 x 1080 needs 8,294,400
    // bytes.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(size.x) * static_cast<std::size_t>(size.y) * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    GLint samples = 0;
    glGetIntegerv(GL_SAMPLES, &samples);
    // Rows are written without padding, as the row arithmetic below and WritePng expect.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Drops errors left from earlier calls, so the check after the read speaks only of the
    // screenshot's own.
    while (glGetError() != GL_NO_ERROR) {
    }
    if (samples <= 1) {
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    } else {
        // OpenGL ES cannot read a multisampled buffer: resolve it into a plain one of
        // the same format first (desktop OpenGL could read it directly, but this works for both).
        GLint alphaBits = 0;
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_BACK, GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE, &alphaBits);
        GLuint framebuffer = 0, colour = 0;
        glGenFramebuffers(1, &framebuffer);
        glGenRenderbuffers(1, &colour);
        glBindRenderbuffer(GL_RENDERBUFFER, colour);
        glRenderbufferStorage(GL_RENDERBUFFER, alphaBits > 0 ? GL_RGBA8 : GL_RGB8, size.x, size.y);
        // Only the drawing side is rebound; reading stays on the window's framebuffer, which makes
        // it the source of the blit.
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
        glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
        // Both rectangles are the same size, because a multisampled source cannot be scaled while
        // it is resolved.
        glBlitFramebuffer(0, 0, size.x, size.y, 0, 0, size.x, size.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        // Now the resolved copy becomes the source for glReadPixels.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
        glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteRenderbuffers(1, &colour);
        glDeleteFramebuffers(1, &framebuffer);
    }
    if (const GLenum failure = glGetError(); failure != GL_NO_ERROR) {
        _screenshotTaken = true;
        _screenshotWritten = false;
        _screenshotError = fmt::format("the frame could not be read back (OpenGL error 0x{:04x})", failure);
        _screenshotPath.clear();
        return;
    }
    // OpenGL's rows start at the bottom; a PNG's at the top.
    const std::size_t row = static_cast<std::size_t>(size.x) * 4;
    // Swaps the rows in pairs from the outside in. Of 5 rows, 0 trades with 4 and 1 with 3, and
    // the middle one stays; going the full height would turn the image back again.
    for (int y = 0; y < size.y / 2; ++y)
        std::swap_ranges(pixels.begin() + static_cast<std::ptrdiff_t>(y * row),
                         pixels.begin() + static_cast<std::ptrdiff_t>((y + 1) * row),
                         pixels.begin() + static_cast<std::ptrdiff_t>((size.y - 1 - y) * row));
    // Each pixel is four bytes with alpha last, so alpha sits at 3, 7, 11 and so on.
    for (std::size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;  // the screen is opaque
    _screenshotTaken = true;
    _screenshotWritten = WritePng(_screenshotPath, size.x, size.y, pixels, _screenshotError);
    // Cleared only after the write, since WritePng takes the path by reference.
    _screenshotPath.clear();
}

}  // namespace Engine
