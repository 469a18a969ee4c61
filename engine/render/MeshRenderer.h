// MeshRenderer: draws one procedural primitive (see Mesh.h) at its object's pose
// with a material.
//
// Materials: SharedMaterial() is the material the renderer uses, which other
// renderers may use too (every copy of a template shares the template's); a
// change to it shows on all of them. MaterialInstance() gives the renderer a copy
// of its own on the first call (named "<name> (Instance)") and returns that copy
// from then on, so one object can change alone. SetSharedMaterial puts another
// material on the renderer (dropping its own copy, if any).
//
// Static renderers (`Static`, or StaticBatch::Combine) are merged with the other
// static renderers of the same material into one vertex buffer the next time a
// frame is drawn; they are meant to stay where they are: moving a static object
// afterwards does not move its drawing (disable and enable it, or change its
// material or shape, to have it merged again at its new place).
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "engine/core/Component.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace Engine {

class MeshRenderer : public Component {
public:
    /// The primitive drawn ("Box", "Sphere", "Capsule", "Cylinder", "Cone", "Plane").
    PrimitiveType Mesh = PrimitiveType::Box;
    /// The primitive's dimensions in world units before the object's scale (see Mesh.h).
    Vector3 Size{1};
    /// Sides around round primitives (3..64), cells of a plane; 0 for the default.
    int Segments = 0;
    /// Soft shading instead of flat facets.
    bool Smooth = false;
    /// Merged into a static batch (see above).
    bool Static = false;
    bool CastShadows = true;
    /// The share of the renderer's pixels drawn, in [0, 1]: below 1 it is drawn in an
    /// even screen dither (with the fill-cut program), as game code fades a tree's
    /// crown out of the camera's way; its shadow stays whole. Not saved with a scene.
    float Fade = 1.0f;

    template <class B>
    static void Describe(B& type) {
        type.Field("Mesh", &MeshRenderer::Mesh)
            .Field("Size", &MeshRenderer::Size).Range(0, 10000)
            .Field("Segments", &MeshRenderer::Segments).Range(0, 64)
            .Field("Smooth", &MeshRenderer::Smooth)
            .Field("Static", &MeshRenderer::Static)
            .Field("CastShadows", &MeshRenderer::CastShadows)
            .Field("Material", &MeshRenderer::_material);
    }

    ~MeshRenderer() override;
    void OnEnable() override;
    void OnDisable() override;

    /// The renderer's material, possibly shared with other renderers. A renderer that
    /// names none gets a plain material of its own here.
    Material& SharedMaterial();
    /// The material pointer drawn with; never null (the default material when none is set).
    const std::shared_ptr<Material>& MaterialPointer() const;
    /// Puts `material` on the renderer (null: the default). Drops the renderer's own copy.
    void SetSharedMaterial(std::shared_ptr<Material> material);
    /// The renderer's own copy of its material, made on the first call.
    Material& MaterialInstance();
    /// True once MaterialInstance() has made the renderer's own copy.
    bool HasMaterialInstance() const { return _ownsInstance; }

    MeshShape Shape() const { return {Mesh, Size, Segments, Smooth}; }
    /// The object's world matrix (position, rotation, lossy scale).
    glm::mat4 WorldMatrix() const;

    /// Enabled renderers on active objects, in no particular order. The span is
    /// invalidated when a renderer is enabled or disabled.
    static std::span<MeshRenderer* const> EnabledRenderers();

private:
    friend class StaticBatch;
    std::shared_ptr<Material> _material;
    bool _ownsInstance = false;
    int _listSlot = -1;   // position in the enabled list
    int _batchSlot = -1;  // member of the static batches, or -1
};

}  // namespace Engine
