// The surface and obstacle components, and the queries of the current mesh.
#include "engine/nav/NavMeshSurface.h"

#include <cmath>

#include "engine/nav/NavWorld.h"

namespace Engine {

// Passes component events and the static queries on to the current NavWorld, which holds the mesh.
// Surfaces mark it dirty when they come or go, while obstacles register and then watch their own
// pose. SamplePosition asks for a mesh through EnsureMesh first; CalculatePath takes only what
// already exists.
void NavMeshSurface::OnEnable() { Detail::NavWorld::Current().MarkDirty(); }

void NavMeshSurface::Start() {
    // The first surface to start bakes for every surface of the scene; the others find it fresh.
    Detail::NavWorld::Current().EnsureMesh();
}

void NavMeshSurface::OnDisable() { Detail::NavWorld::Current().MarkDirty(); }

// The tile cache queues obstacles by raw pointer, so one still registered is withdrawn before its
// memory goes.
NavMeshObstacle::~NavMeshObstacle() {
    if (_registered) Detail::NavWorld::Current().Unregister(*this);
}

void NavMeshObstacle::OnEnable() {
    // Taken before registering, so that the first LateUpdate does not see the starting pose as a
    // move.
    _pose = CurrentPose();
    _moved = false;
    Detail::NavWorld::Current().Register(*this);
}

NavMeshObstacle::Pose NavMeshObstacle::CurrentPose() const {
    const Transform& transform = GetTransform();
    return {transform.Position(), transform.Rotation(), transform.LossyScale()};
}

// Poses are compared exactly. An obstacle that moves in frames 1 to 3 is reported once, in frame
// 4; frame 5 finds `_moved` false and does nothing.
void NavMeshObstacle::LateUpdate() {
    const Pose pose = CurrentPose();
    if (!(pose == _pose)) {
        _pose = pose;
        _moved = true;
    } else if (_moved) {
        // Still for a whole frame: the mesh takes the obstacle where it now rests.
        _moved = false;
        Detail::NavWorld::Current().Moved(*this);
    }
}

void NavMeshObstacle::OnDisable() { Detail::NavWorld::Current().Unregister(*this); }

bool NavMesh::Bake() { return Detail::NavWorld::Current().Bake(); }

bool NavMesh::IsBaked() { return Detail::NavWorld::Current().HasMesh(); }

int NavMesh::PolygonCount() { return Detail::NavWorld::Current().PolygonCount(); }

bool NavMesh::IsUpToDate() { return Detail::NavWorld::Current().UpToDate(); }

int NavMesh::TilesRebuiltLastStep() { return Detail::NavWorld::Current().TilesRebuiltLastStep(); }

int NavMesh::TileBudget() { return Detail::NavWorld::Current().TileBudget(); }

void NavMesh::SetTileBudget(int tilesPerStep) { Detail::NavWorld::Current().SetTileBudget(tilesPerStep); }

bool NavMesh::SamplePosition(const Vector3& point, Vector3& hit, float maxDistance) {
    auto& world = Detail::NavWorld::Current();
    // The distance is checked first, so a negative, infinite or NaN value never causes a bake.
    if (!std::isfinite(maxDistance) || maxDistance < 0 || !world.EnsureMesh()) return false;
    unsigned int polygon = 0;
    Vector3 nearest;
    if (!world.Nearest(point, Vector3(maxDistance, 4.0f, maxDistance), nearest, polygon)) return false;
    // The search above covers a box, so its corners are cut off here: with a maximum of 4, an
    // offset of (3, 3) is 4.24 away and refused. `hit` is then left unchanged.
    const Vector2 flat(nearest.x - point.x, nearest.z - point.z);
    if (glm::length(flat) > maxDistance) return false;
    hit = nearest;
    return true;
}

bool NavMesh::CalculatePath(const Vector3& from, const Vector3& to, std::vector<Vector3>& corners) {
    corners.clear();
    const auto& world = Detail::NavWorld::Current();
    return world.HasMesh() && world.Path(from, to, corners);
}

}  // namespace Engine
