// The shadow map's texture and its fit to the camera's view.
#include "engine/render/ShadowMap.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

namespace Engine {
namespace {
// Casters this far behind the fitted sphere (towards the sun) still throw shadows into it.
constexpr float kCasterReach = 60.0f;
}  // namespace

// Deleting GL objects needs the context current, so the map must go before the context does.
ShadowMap::~ShadowMap() {
    if (_framebuffer) glDeleteFramebuffers(1, &_framebuffer);
    if (_texture) glDeleteTextures(1, &_texture);
}

bool ShadowMap::Create(int size) {
    GLuint texture = 0, framebuffer = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // With comparison on, the shader receives the result of the test instead of the depth, and
    // linear filtering blends the results of neighbouring texels. LEQUAL gives 1, lit, where the
    // looked-up depth is no farther than the stored one.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture, 0);
    const GLenum none = GL_NONE;
    // There is no colour attachment, so drawing and reading of colour are turned off; otherwise
    // desktop GL may report the framebuffer as incomplete.
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete && _texture) {  // the map in use stays
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteTextures(1, &texture);
        return false;
    }
    if (_framebuffer) glDeleteFramebuffers(1, &_framebuffer);
    if (_texture) glDeleteTextures(1, &_texture);
    _texture = texture;
    _framebuffer = framebuffer;
    _size = size;
    return complete;
}

void ShadowMap::Fit(const CameraView& view, const Vector3& direction, float shadowDistance) {
    _viewProjection = FitViewProjection(view, direction, shadowDistance, _size, _texelWorld);
}

glm::mat4 ShadowMap::FitViewProjection(const CameraView& view, const Vector3& direction, float shadowDistance, int size,
                                       float& texelWorld) {
    const float nearPlane = std::max(view.NearClipPlane, 0.01f);
    // At least one unit beyond the near plane, which keeps the division by farPlane - nearPlane
    // below away from zero.
    const float farPlane = std::clamp(shadowDistance, nearPlane + 1.0f, std::max(view.FarClipPlane, nearPlane + 1.0f));
    const float tanHalf = std::tan(std::clamp(view.FieldOfView, 1.0f, 179.0f) * 0.5f * Math::Deg2Rad);
    const float aspect = view.Aspect();
    // The sphere around the view's slice [near, far]: on the axis, at the point
    // equally far from the near and far corners.
    const float farHalfDiagonal2 = farPlane * farPlane * tanHalf * tanHalf * (1.0f + aspect * aspect);
    const float nearHalfDiagonal2 = nearPlane * nearPlane * tanHalf * tanHalf * (1.0f + aspect * aspect);
    float centreDistance = (farPlane * farPlane + farHalfDiagonal2 - nearPlane * nearPlane - nearHalfDiagonal2) /
                           (2.0f * (farPlane - nearPlane));
    // In a wide view the equidistant point lies beyond the far plane. There the sphere centred on
    // the far plane is the smallest that holds the far corners, and it holds the near ones too.
    centreDistance = std::clamp(centreDistance, nearPlane, farPlane);
    float radius = std::sqrt((farPlane - centreDistance) * (farPlane - centreDistance) + farHalfDiagonal2);
    // With near 1, far 11, a 60 degree field of view and a square aspect, the centre lies 10 along
    // the axis and the radius of 9.04 becomes 10.
    radius = std::ceil(radius);  // a stable size: texels keep their world size
    const Vector3 centre = view.Position + view.Rotation * Vector3(0, 0, centreDistance);

    const Vector3 travel = Math::Normalized(direction);
    // lookAt needs an up vector that is not parallel to the view direction, so a nearly vertical
    // sun takes z instead.
    const Vector3 up = std::abs(travel.y) > 0.99f ? Vector3(0, 0, 1) : Vector3(0, 1, 0);
    // Looks from the world origin and not from the centre, so the view depends on the sun's
    // direction alone and the texel grid stays put as the camera moves.
    const glm::mat4 sunView = glm::lookAt(Vector3(0), travel, up);
    Vector3 local = Vector3(sunView * Vector4(centre, 1.0f));
    texelWorld = 2.0f * radius / static_cast<float>(std::max(size, 1));
    // Snaps the centre down to a whole texel across the map; depth needs no snapping. With a
    // radius of 10 and 2048 texels, one step is 20 / 2048, about 0.0098 units.
    local.x = std::floor(local.x / texelWorld) * texelWorld;
    local.y = std::floor(local.y / texelWorld) * texelWorld;
    // Eye space looks down -z: depth along the sun's travel is -z.
    const glm::mat4 projection =
        glm::ortho(local.x - radius, local.x + radius, local.y - radius, local.y + radius, -local.z - radius - kCasterReach,
                   -local.z + radius);
    return projection * sunView;
}

// The framebuffer and viewport stay changed afterwards, so the caller sets its own again. The
// clear obeys the depth mask: depth writes must be enabled.
void ShadowMap::BeginDraw() const {
    glBindFramebuffer(GL_FRAMEBUFFER, _framebuffer);
    glViewport(0, 0, _size, _size);
    glClear(GL_DEPTH_BUFFER_BIT);
}

}  // namespace Engine
