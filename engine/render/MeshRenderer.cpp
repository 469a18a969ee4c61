// MeshRenderer's materials and the list of enabled renderers the renderer draws.
#include "engine/render/MeshRenderer.h"

#include <glm/gtc/matrix_transform.hpp>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/render/StaticBatch.h"

namespace Engine {
namespace {
// A local static is built on first use, so it exists whenever the first renderer is enabled.
std::vector<MeshRenderer*>& EnabledList() {
    static std::vector<MeshRenderer*> list;
    return list;
}
}  // namespace

MeshRenderer::~MeshRenderer() {
    if (_listSlot >= 0) OnDisable();
}

void MeshRenderer::OnEnable() {
    // A second call does nothing, so a renderer is listed once.
    if (_listSlot >= 0) return;
    _listSlot = static_cast<int>(EnabledList().size());
    EnabledList().push_back(this);
    if (Static) StaticBatch::MarkChanged();
}

void MeshRenderer::OnDisable() {
    if (_listSlot < 0) return;
    auto& list = EnabledList();
    // The last entry fills the gap, so removal takes constant time but changes the order. The
    // moved renderer learns its new slot. If this is the last entry it writes to itself, so its
    // own slot is reset to -1 only afterwards.
    list[static_cast<std::size_t>(_listSlot)] = list.back();
    list[static_cast<std::size_t>(_listSlot)]->_listSlot = _listSlot;
    list.pop_back();
    _listSlot = -1;
    if (_batchSlot >= 0) StaticBatch::Release(*this);
}

std::span<MeshRenderer* const> MeshRenderer::EnabledRenderers() { return EnabledList(); }

Material& MeshRenderer::SharedMaterial() {
    // Copies the default so that changes made through the returned reference don't reach other
    // renderers.
    if (!_material) _material = std::make_shared<Material>(*Material::Default());
    return *_material;
}

const std::shared_ptr<Material>& MeshRenderer::MaterialPointer() const {
    return _material ? _material : Material::Default();
}

void MeshRenderer::SetSharedMaterial(std::shared_ptr<Material> material) {
    _material = std::move(material);
    _ownsInstance = false;
}

Material& MeshRenderer::MaterialInstance() {
    if (!_ownsInstance) {
        // MaterialPointer supplies the default when none is set, so there is always something to
        // copy.
        auto copy = std::make_shared<Material>(*MaterialPointer());
        copy->Name += " (Instance)";
        _material = std::move(copy);
        _ownsInstance = true;
    }
    return *_material;
}

glm::mat4 MeshRenderer::WorldMatrix() const {
    const Transform& transform = GetTransform();
    glm::mat4 matrix = glm::translate(glm::mat4(1.0f), transform.Position()) * glm::mat4_cast(transform.Rotation());
    // Scale applies first, then rotation, then translation.
    return glm::scale(matrix, transform.LossyScale());
}

}  // namespace Engine
