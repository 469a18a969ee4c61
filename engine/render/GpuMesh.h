// A mesh in video memory: a vertex array with its vertex and index buffers, in
// the layout of Vertex (position, normal, height, colour), drawn instanced with the
// per-instance data of InstanceData (DrawList.h) from a buffer the caller owns.
// Internal to the renderer.
#pragma once

#include <GL/glew.h>

#include "engine/render/Mesh.h"

namespace Engine {

class GpuMesh {
public:
    GpuMesh() = default;
    ~GpuMesh();
    GpuMesh(GpuMesh&& other) noexcept;
    GpuMesh& operator=(GpuMesh&& other) noexcept;
    GpuMesh(const GpuMesh&) = delete;
    GpuMesh& operator=(const GpuMesh&) = delete;

    /// Uploads `mesh`, replacing what the buffers held. `dynamic` for data renewed every frame.
    void Upload(const MeshData& mesh, bool dynamic = false);
    /// One draw call of every triangle, `count` times, with the instances from
    /// `first` (in InstanceData records) of the array buffer `instances`.
    void DrawInstanced(GLuint instances, int first, int count) const;
    GLsizei IndexCount() const { return _indexCount; }
    bool Empty() const { return _indexCount == 0; }

private:
    void Release();
    GLuint _vao = 0, _vbo = 0, _ibo = 0;
    GLsizei _indexCount = 0;
};

}  // namespace Engine
