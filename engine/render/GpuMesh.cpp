// Vertex arrays and buffers for meshes.
#include "engine/render/GpuMesh.h"

#include <cstddef>
#include <utility>

#include "engine/render/DrawList.h"

namespace Engine {

// Owns one vertex array and its two buffers, created by the first Upload and refilled by later
// ones. Upload records the per-vertex layout once, while DrawInstanced points the per-instance
// attributes at the caller's buffer on each draw. An index count of zero marks a mesh with nothing
// to draw. Deleting and uploading both call OpenGL, so a mesh that holds names needs the context
// current for either.
GpuMesh::~GpuMesh() { Release(); }

// The source is left with zero names, so its destructor deletes nothing that now belongs here.
GpuMesh::GpuMesh(GpuMesh&& other) noexcept
    : _vao(std::exchange(other._vao, 0)),
      _vbo(std::exchange(other._vbo, 0)),
      _ibo(std::exchange(other._ibo, 0)),
      _indexCount(std::exchange(other._indexCount, 0)) {}

GpuMesh& GpuMesh::operator=(GpuMesh&& other) noexcept {
    if (this != &other) {
        // Frees the names held so far, which the assignments below would otherwise overwrite and
        // leak.
        Release();
        _vao = std::exchange(other._vao, 0);
        _vbo = std::exchange(other._vbo, 0);
        _ibo = std::exchange(other._ibo, 0);
        _indexCount = std::exchange(other._indexCount, 0);
    }
    return *this;
}

void GpuMesh::Release() {
    if (_ibo) glDeleteBuffers(1, &_ibo);
    if (_vbo) glDeleteBuffers(1, &_vbo);
    if (_vao) glDeleteVertexArrays(1, &_vao);
    _vao = _vbo = _ibo = 0;
    _indexCount = 0;
}

void GpuMesh::Upload(const MeshData& mesh, bool dynamic) {
    if (!_vao) {
        glGenVertexArrays(1, &_vao);
        glGenBuffers(1, &_vbo);
        glGenBuffers(1, &_ibo);
        glBindVertexArray(_vao);
        glBindBuffer(GL_ARRAY_BUFFER, _vbo);
        // The vertex array remembers this index buffer binding, which is why the branch for an
        // existing array rebinds only the vertex buffer.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _ibo);
        const auto stride = static_cast<GLsizei>(sizeof(Vertex));
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, Position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, Normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, Height)));
        glEnableVertexAttribArray(3);
        // Normalized: a byte of 255 reaches the shader as 1.0.
        glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(Vertex, Color)));
        // The instance attributes advance once per instance; their buffer is bound at each draw.
        for (GLuint location = 4; location <= 9; ++location) {
            glEnableVertexAttribArray(location);
            glVertexAttribDivisor(location, 1);
        }
    } else {
        glBindVertexArray(_vao);
        glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    }
    const GLenum usage = dynamic ? GL_STREAM_DRAW : GL_STATIC_DRAW;
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.Vertices.size() * sizeof(Vertex)), mesh.Vertices.data(),
                 usage);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.Indices.size() * sizeof(std::uint32_t)),
                 mesh.Indices.data(), usage);
    _indexCount = static_cast<GLsizei>(mesh.Indices.size());
    // Unbinding keeps later index buffer bindings elsewhere from changing this vertex array.
    glBindVertexArray(0);
}

void GpuMesh::DrawInstanced(GLuint instances, int first, int count) const {
    if (_indexCount == 0 || count <= 0) return;
    glBindVertexArray(_vao);
    glBindBuffer(GL_ARRAY_BUFFER, instances);
    // OpenGL ES 3.0 has no base instance: the attributes start at the first record instead.
    const auto stride = static_cast<GLsizei>(sizeof(InstanceData));
    // Byte offset of the first record: with 96-byte records, first = 10 starts at byte 960.
    const std::size_t base = static_cast<std::size_t>(first) * sizeof(InstanceData);
    for (GLuint column = 0; column < 4; ++column)
        glVertexAttribPointer(4 + column, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(base + offsetof(InstanceData, World) + column * sizeof(Vector4)));
    glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + offsetof(InstanceData, Color)));
    // Three floats from Emission on: Emission, Fill and Fade, which lie next to each other; Unused
    // is not read.
    glVertexAttribPointer(9, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + offsetof(InstanceData, Emission)));
    glDrawElementsInstanced(GL_TRIANGLES, _indexCount, GL_UNSIGNED_INT, nullptr, count);
}

}  // namespace Engine
