// Projection of a world point to the screen, for widgets that hang next to things in
// the world (a building's dialog). The camera supplies its matrices.
#pragma once

#include <glm/mat4x4.hpp>

#include "engine/math/Math.h"

namespace Engine {

/// The screen point of `world`: x and y in pixels on a screen of `screenSize` (origin
/// top left, y down), z the distance in world units in front of the camera along its
/// view direction (negative behind it, where x and y are mirrored). `view` maps world
/// to eye space looking down -z (as glm::lookAt makes it); `projection` is an OpenGL
/// clip-space projection.
Vector3 WorldToScreenPoint(const glm::mat4& view, const glm::mat4& projection, const Vector3& world, Vector2 screenSize);

}  // namespace Engine
