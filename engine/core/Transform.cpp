/*
 * Computes world poses on demand from local ones and edits the hierarchy that owns the objects.
 * Setters store local values, converting world input through the parent, and mark the subtree
 * dirty; world getters then go through UpdateWorld, which refreshes stale ancestors first. An
 * object is owned by its parent's child list or, for a root, by its scene's root list, and
 * SiblingList picks between them. SetParent moves that ownership, restores the pose if asked and
 * then notifies the current Runtime, if there is one.
 */
#include "engine/core/Transform.h"

#include <algorithm>
#include <cassert>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/detail/RuntimeHooks.h"

namespace Engine {

Transform::~Transform() = default;

void Transform::MarkDirty() {
    if (_dirty) return;  // a dirty transform's descendants are always dirty too
    _dirty = true;
    for (auto& child : _children) child->_transform.MarkDirty();
}

void Transform::UpdateWorld() const {
    if (!_dirty) return;
    if (_parent) {
        // Refreshing the parent first means no clean node is left under a dirty one, which the
        // early return in MarkDirty relies on.
        _parent->UpdateWorld();
        _worldRotation = _parent->_worldRotation * _localRotation;
        _worldScale = _parent->_worldScale * _localScale;
        // With an unrotated parent at x = 10 and scale 2, a local x of 3 lands at 10 + 2 * 3 = 16.
        _worldPosition = _parent->_worldPosition + _parent->_worldRotation * (_parent->_worldScale * _localPosition);
    } else {
        _worldPosition = _localPosition;
        _worldRotation = _localRotation;
        _worldScale = _localScale;
    }
    _dirty = false;
}

Quaternion Transform::Rotation() const {
    UpdateWorld();
    return _worldRotation;
}

Vector3 Transform::LossyScale() const {
    UpdateWorld();
    return _worldScale;
}

namespace {
// An axis scaled to zero can't be inverted, so it gives 0 instead of infinity or NaN.
Vector3 SafeDivide(const Vector3& value, const Vector3& by) {
    return {by.x != 0 ? value.x / by.x : 0, by.y != 0 ? value.y / by.y : 0, by.z != 0 ? value.z / by.z : 0};
}
}  // namespace

void Transform::SetPosition(const Vector3& position) {
    if (_parent) {
        _parent->UpdateWorld();
        // Undoes the composition in UpdateWorld in reverse order: offset, rotation, then scale.
        // Under an unrotated parent at x = 10 with scale 2, world x = 14 becomes local (14 - 10) /
        // 2 = 2.
        SetLocalPosition(
            SafeDivide(glm::inverse(_parent->_worldRotation) * (position - _parent->_worldPosition), _parent->_worldScale));
    } else {
        SetLocalPosition(position);
    }
}

void Transform::SetLocalPosition(const Vector3& position) {
    _localPosition = position;
    MarkDirty();
}

void Transform::SetRotation(const Quaternion& rotation) {
    SetLocalRotation(_parent ? glm::normalize(glm::inverse(_parent->Rotation()) * rotation) : rotation);
}

void Transform::SetLocalRotation(const Quaternion& rotation) {
    _localRotation = rotation;
    MarkDirty();
}

void Transform::SetLocalScale(const Vector3& scale) {
    _localScale = scale;
    MarkDirty();
}

void Transform::SetPositionAndRotation(const Vector3& position, const Quaternion& rotation) {
    SetRotation(rotation);
    SetPosition(position);
}

void Transform::Translate(const Vector3& offset, Space relativeTo) {
    // TransformDirection rotates but doesn't scale, so an offset in Self space still moves the
    // object by its full length in world units.
    SetPosition(Position() + (relativeTo == Space::Self ? TransformDirection(offset) : offset));
}

void Transform::Rotate(const Vector3& degrees, Space relativeTo) {
    const Quaternion turn = Math::Euler(degrees);
    // Multiplying on the right turns about the object's own axes; multiplying the world rotation
    // on the left turns about the world's.
    if (relativeTo == Space::Self)
        SetLocalRotation(glm::normalize(_localRotation * turn));
    else
        SetRotation(glm::normalize(turn * Rotation()));
}

void Transform::LookAt(const Vector3& worldPoint, const Vector3& up) {
    const Vector3 direction = worldPoint - Position();
    // The limit is on the squared length, so a target within about 1e-6 units leaves the rotation
    // as it is, there being no usable direction.
    if (Math::SqrMagnitude(direction) > 1e-12f) SetRotation(Math::LookRotation(direction, up));
}

Vector3 Transform::TransformPoint(const Vector3& localPoint) const {
    UpdateWorld();
    return _worldPosition + _worldRotation * (_worldScale * localPoint);
}

Vector3 Transform::InverseTransformPoint(const Vector3& worldPoint) const {
    UpdateWorld();
    return SafeDivide(glm::inverse(_worldRotation) * (worldPoint - _worldPosition), _worldScale);
}

Vector3 Transform::InverseTransformDirection(const Vector3& worldDirection) const {
    return glm::inverse(Rotation()) * worldDirection;
}

std::vector<std::unique_ptr<GameObject>>& Transform::SiblingList() const {
    if (_parent) return _parent->_children;
    assert(_gameObject->_scene && "a root object always belongs to a scene");
    return _gameObject->_scene->_roots;
}

// Counts a transform as a child of itself, which lets SetParent refuse both kinds of cycle with
// one test.
bool Transform::IsChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->_parent)
        if (t == &other) return true;
    return false;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == _parent) return;
    if (parent && parent->IsChildOf(*this)) {
        Debug::LogError("Cannot make '" + _gameObject->Name() + "' a child of itself or of its own descendant '" +
                        parent->GetGameObject().Name() + "'");
        return;
    }
    // The world pose has to be read before relinking, while the old parent chain still defines it.
    const Vector3 position = Position();
    const Quaternion rotation = Rotation();
    const Vector3 scale = LossyScale();

    auto& from = SiblingList();
    auto found = std::find_if(from.begin(), from.end(), [&](const auto& p) { return p.get() == _gameObject; });
    assert(found != from.end());
    // Taking ownership out first keeps the object alive when its emptied slot is erased.
    std::unique_ptr<GameObject> owned = std::move(*found);
    from.erase(found);

    Scene* targetScene = parent ? parent->_gameObject->_scene : _gameObject->_scene;
    _parent = parent;
    // SiblingList now follows the new _parent, so this appends to the new owner's list. With a
    // null parent that is the root list of the object's current scene.
    SiblingList().push_back(std::move(owned));
    if (targetScene != _gameObject->_scene) {
        struct Move {
            Scene* Target;
            void operator()(GameObject& node) const {
                node._scene = Target;
                for (auto& child : node._transform._children) (*this)(*child);
            }
        };
        // Each node stores its own scene pointer, so the whole subtree has to be updated, not just
        // the moved object.
        Move{targetScene}(*_gameObject);
    }
    if (worldPositionStays) {
        if (parent) {
            // The scale is written directly because SetRotation below marks the subtree dirty.
            _localScale = SafeDivide(scale, parent->LossyScale());
        } else {
            _localScale = scale;
        }
        SetRotation(rotation);
        SetPosition(position);
    } else {
        MarkDirty();
    }
    if (Runtime* runtime = Runtime::CurrentOrNull()) Detail::RuntimeHooks::HierarchyChanged(*runtime, *_gameObject);
}

Transform& Transform::Root() {
    Transform* t = this;
    while (t->_parent) t = t->_parent;
    return *t;
}

Transform& Transform::GetChild(int index) const {
    assert(index >= 0 && index < ChildCount());
    return _children[static_cast<std::size_t>(index)]->_transform;
}

int Transform::GetSiblingIndex() const {
    const auto& siblings = SiblingList();
    for (std::size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == _gameObject) return static_cast<int>(i);
    return -1;
}

// The index is the final position, clamped to the list, so SetAsLastSibling can pass a huge
// number. Moving A to 2 in A B C D first leaves B C D, then gives B C A D.
void Transform::SetSiblingIndex(int index) {
    auto& siblings = SiblingList();
    const int from = GetSiblingIndex();
    const int to = std::clamp(index, 0, static_cast<int>(siblings.size()) - 1);
    if (from < 0 || from == to) return;
    auto owned = std::move(siblings[static_cast<std::size_t>(from)]);
    siblings.erase(siblings.begin() + from);
    siblings.insert(siblings.begin() + to, std::move(owned));
}

Transform* Transform::Find(std::string_view path) const {
    const auto slash = path.find('/');
    const std::string_view head = path.substr(0, slash);
    for (const auto& child : _children) {
        if (child->Name() != head) continue;
        if (slash == std::string_view::npos) return &child->_transform;
        // If the rest of the path isn't under this child, the loop goes on to later siblings with
        // the same name.
        if (Transform* found = child->_transform.Find(path.substr(slash + 1))) return found;
    }
    return nullptr;
}

}  // namespace Engine

