// Renderer: draws the loaded scenes into the window once per frame, in the
// Runtime's PostLateUpdate (after every LateUpdate, so cameras and follow rigs
// have moved), then the interface over them, then shows the frame.
//
// A frame: the static batches are brought up to date (StaticBatch.h); the draw
// list (DrawList.h) culls the renderers and batches against the camera's and the
// sun's views and groups them by mesh; the sun's shadow map is drawn from what the
// sun's view holds; every enabled MeshRenderer and batch inside the main camera's
// view is drawn lit, shadowed and fogged, one instanced call per mesh, then the
// particle bursts (all in one draw call) and the sky gradient; then the interface (Dear ImGui, see
// engine/ui/Interface.h). Without a camera the renderer looks at the origin from
// above at an angle; without a light it shines a default sun.
//
// The renderer exists only with a window: the headless runner never makes one,
// and then nothing touches the GPU. It is owned by whoever opened the window,
// registers itself with the current Runtime when made and leaves it when
// destroyed, so it must not outlive that Runtime.
//
// Budget: a steady frame allocates nothing (the draw list, the particle buffer and
// the mesh cache keep their capacity); meshes are built and uploaded once per
// distinct shape; uniform locations are looked up once, so that the scene's calls
// ask the driver for no value it must wait for (the frame's one glGetError and the
// interface backend's state backup come after them). The CPU side
// of a frame (list, instance upload, calls) is budgeted at a millisecond for the
// camp with a tribe of ten (bench/RenderBench.cpp: the list alone, and the frame
// drawn up to its last call, where a software driver's own work counts too).
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "engine/core/Runtime.h"

namespace Engine {

class Window;

/// What the last drawn frame took.
struct RenderStats {
    /// Draw calls of the 3D scene: shadow map, sky, objects, batches and particles.
    int DrawCalls = 0;
    /// Of those, the ones that drew the shadow map.
    int ShadowDrawCalls = 0;
    /// Draw calls the interface took on top.
    int InterfaceDrawCalls = 0;
    /// Renderers drawn on their own, and the ones left out as outside the view.
    int ObjectsDrawn = 0;
    int ObjectsCulled = 0;
    /// Static batches drawn (each one draw call), and the ones outside the view.
    int Batches = 0;
    int BatchesCulled = 0;
    /// Draw calls (shadow map's included) that drew more than one instance of a mesh.
    int InstancedBatches = 0;
    int Particles = 0;
    /// Triangles drawn in the camera's view (the shadow map's not counted).
    std::size_t Triangles = 0;
    /// The renderer's own time on the CPU for the 3D scene, in milliseconds: from the
    /// start of the frame's drawing to its last call (the batches' check, the draw
    /// list, the uploads, the calls), before the interface and the swap, where a
    /// driver waits for the GPU or, in software, rasterises.
    double SceneCpuMilliseconds = 0;
    /// The swap that showed the frame, in milliseconds: where the driver finishes the
    /// frame's work (a software rasteriser draws it then) or waits for the display.
    double SwapMilliseconds = 0;
    /// The edge of the shadow map the frame drew into, in texels.
    int ShadowMapSize = 0;
};

struct RendererSettings {
    /// Edge of the square shadow map in texels (256..8192, and at most the driver's largest texture).
    int ShadowMapSize = 2048;
    /// Multiplies the sun's shadow distance (0.1..4): shadows end nearer or further.
    float ShadowDistanceScale = 1.0f;
    /// Round shapes smaller on screen than this share of its height draw with half
    /// their sides (see DrawListSettings); 0: always the full mesh.
    float CoarseBelowScreenShare = 0.035f;
    /// Draws the frame's figures (frame time, draw calls, triangles, instanced
    /// batches) in a small box in the window's corner.
    bool ShowStats = false;
};

class Renderer final : public RuntimeSystem {
public:
    /// Makes the renderer for `window` (whose context must be current) and registers
    /// it with the current Runtime; null with `error` set when the GPU side fails.
    static std::unique_ptr<Renderer> Create(Window& window, std::string& error, RendererSettings settings = {});
    ~Renderer() override;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    /// The last drawn frame's figures (all zero before the first frame, and headless).
    static const RenderStats& Stats();
    /// The renderer that draws now (the last one made and not yet destroyed); null headless.
    static Renderer* CurrentOrNull();

    /// Takes new settings while the game runs, from the next frame: the shadow map is
    /// made anew at its size (false, and the old map kept, when the driver refuses it),
    /// the shadow distance and the coarse meshes' threshold change. ShowStats stays.
    bool ApplySettings(const RendererSettings& settings);
    /// Samples per pixel of the window's frame, as the driver gave them (0 or 1: no edge smoothing).
    int WindowSamples() const { return _windowSamples; }

    void PostLateUpdate() override;

    /// Saves the next drawn frame (scene and interface) as a PNG at `path`.
    void RequestScreenshot(std::string path);
    /// After a requested screenshot was taken: whether it was written, and why not.
    bool ScreenshotTaken() const { return _screenshotTaken; }
    bool ScreenshotWritten() const { return _screenshotWritten; }
    const std::string& ScreenshotError() const { return _screenshotError; }

private:
    struct Gpu;
    explicit Renderer(Window& window);
    void DrawFrame();
    void TakeScreenshot();

    Window& _window;
    Runtime* _runtime = nullptr;
    int _windowSamples = 0;
    std::unique_ptr<Gpu> _gpu;
    std::string _screenshotPath;
    std::string _screenshotError;
    bool _screenshotTaken = false;
    bool _screenshotWritten = false;
};

}  // namespace Engine
