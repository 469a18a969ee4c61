// The sun's shadow map: a depth texture drawn from the sun, fitted each frame to
// the part of the camera's view within the shadow distance. The fit is a sphere
// around that part, so its size does not change as the camera turns, and it moves
// in whole texels, so that shadow edges do not crawl as the camera glides.
// Internal to the renderer.
#pragma once

#include <GL/glew.h>
#include <glm/mat4x4.hpp>

#include "engine/render/CameraView.h"

namespace Engine {

class ShadowMap {
public:
    ShadowMap() = default;
    ~ShadowMap();
    ShadowMap(const ShadowMap&) = delete;
    ShadowMap& operator=(const ShadowMap&) = delete;

    /// Makes the texture and framebuffer, replacing those it had; false when the driver
    /// refuses them (a map made before then stays as it was).
    bool Create(int size);
    /// Computes the sun's view and projection for `view`, the sun travelling along `direction`.
    void Fit(const CameraView& view, const Vector3& direction, float shadowDistance);
    /// The fit itself, for a map of `size` texels; `texelWorld` receives the world size of a texel.
    static glm::mat4 FitViewProjection(const CameraView& view, const Vector3& direction, float shadowDistance, int size,
                                       float& texelWorld);
    /// Binds the framebuffer and clears it for drawing depth.
    void BeginDraw() const;

    const glm::mat4& ViewProjection() const { return _viewProjection; }
    GLuint Texture() const { return _texture; }
    int Size() const { return _size; }
    /// World units one texel covers.
    float TexelWorldSize() const { return _texelWorld; }

private:
    GLuint _texture = 0;
    GLuint _framebuffer = 0;
    int _size = 0;
    float _texelWorld = 0.1f;
    glm::mat4 _viewProjection{1.0f};
};

}  // namespace Engine
