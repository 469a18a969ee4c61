// GroundGrid: points (trees, animals) bucketed in square cells of the ground plane
// (x and z), so that a scan asks which of them may lie near a member instead of
// testing every one. The grid only rules points out: Near gives every point within
// the distance on the ground plane (and so within it in space) and perhaps a few a
// hair farther; the caller still applies its own exact rule to each. Points are
// named by the caller's ids (their place in its list), and Near gives them in
// increasing order, so a caller that visits them keeps its list's order.
//
// Use: Reset(cell), Add(id, point) for each point, Finish(), then any number of Near.
// A point or a question that is not finite is never ruled out (the caller's own rule
// decides about it as it always did).
//
// Budget: after the first few frames Reset/Add/Finish and Near allocate nothing
// (the buffers keep their capacity; Near fills the caller's vector).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/math/Math.h"

namespace Ombrask::Controllers {

class GroundGrid {
public:
    /// Empties the grid; `cellSize` is the side of a cell in world units (best near the
    /// radius most questions ask about; a size not above 0 or not finite is taken as 1).
    void Reset(float cellSize);
    /// Adds a point under the caller's `id` (>= 0; ids need not be consecutive).
    void Add(int id, const Engine::Vector3& point);
    /// Sorts the points added since Reset into their cells; call before Near.
    void Finish();
    /// Fills `ids` (cleared first) with the ids of the points within `radius` of `at`
    /// on the ground plane, in increasing order, plus every point that is not finite.
    /// A radius or position that is not finite gives every id; a negative radius only
    /// the points that are not finite.
    void Near(const Engine::Vector3& at, float radius, std::vector<int>& ids) const;

private:
    struct Point {
        int Id;
        float X, Z;
        std::uint32_t Cell;
    };
    float _cell = 1;
    float _minX = 0, _minZ = 0;
    int _columns = 0, _rows = 0;
    std::vector<Point> _points;        // the finite points, sorted by cell once finished
    std::vector<std::uint32_t> _starts;  // per cell, where its points begin in _points (one extra at the end)
    std::vector<int> _always;          // ids of the points that are not finite
    std::vector<int> _all;             // every id, in increasing order
};

}  // namespace Ombrask::Controllers
