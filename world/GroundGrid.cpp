// Bucketing points in ground-plane cells (see GroundGrid.h).
#include "world/GroundGrid.h"

#include <algorithm>
#include <cmath>

namespace Ombrask::Controllers {

namespace {

// A grid never grows past this many cells a side; wider spreads get wider cells.
constexpr int kMostCellsASide = 256;

bool Finite(float value) { return std::isfinite(value); }

}  // namespace

void GroundGrid::Reset(float cellSize) {
    // Later steps divide by the cell size, so zero, negative and non-finite sizes are replaced
    // here.
    _cell = Finite(cellSize) && cellSize > 0 ? cellSize : 1.0f;
    _points.clear();
    _starts.clear();
    _always.clear();
    _all.clear();
    _columns = _rows = 0;
}

// Height is tested but not stored: a point with a broken y still goes to the list that is never
// ruled out, where the caller's own test can judge it.
void GroundGrid::Add(int id, const Engine::Vector3& point) {
    _all.push_back(id);
    if (Finite(point.x) && Finite(point.y) && Finite(point.z))
        _points.push_back({id, point.x, point.z, 0});
    else
        _always.push_back(id);
}

void GroundGrid::Finish() {
    std::sort(_all.begin(), _all.end());
    std::sort(_always.begin(), _always.end());
    // With no finite points there are no bounds to take; Near checks for the same case before it
    // reads the cell table.
    if (_points.empty()) return;
    float maxX = _points.front().X, maxZ = _points.front().Z;
    _minX = maxX;
    _minZ = maxZ;
    for (const Point& point : _points) {
        _minX = std::min(_minX, point.X);
        _minZ = std::min(_minZ, point.Z);
        maxX = std::max(maxX, point.X);
        maxZ = std::max(maxZ, point.Z);
    }
    // Cells of the asked size, unless the points spread too far for that many.
    const double spread = std::max(double(maxX) - _minX, double(maxZ) - _minZ);
    // Limits the table's size when points spread far. For a spread of 1000 and a cell of 1, the
    // cell becomes about 3.925, which gives 255 columns; the factor 1.001 leaves slack for
    // rounding.
    if (spread / _cell >= kMostCellsASide - 1) _cell = static_cast<float>(spread / (kMostCellsASide - 1)) * 1.001f;
    _columns = static_cast<int>((double(maxX) - _minX) / _cell) + 1;
    _rows = static_cast<int>((double(maxZ) - _minZ) / _cell) + 1;
    _columns = std::min(_columns, kMostCellsASide);
    _rows = std::min(_rows, kMostCellsASide);
    _starts.assign(static_cast<std::size_t>(_columns) * _rows + 1, 0);
    for (Point& point : _points) {
        // The clamp keeps a point on the far edge inside the last column, should rounding push it
        // one past.
        const int column = std::min(static_cast<int>((double(point.X) - _minX) / _cell), _columns - 1);
        const int row = std::min(static_cast<int>((double(point.Z) - _minZ) / _cell), _rows - 1);
        point.Cell = static_cast<std::uint32_t>(row * _columns + column);
        // Counts go one slot ahead so that the running sum below turns them into starts. Cells
        // holding 2, 0 and 3 points give 0, 2, 0, 3 and then 0, 2, 2, 5: the last cell covers
        // entries 2 to 4.
        ++_starts[point.Cell + 1];
    }
    for (std::size_t i = 1; i < _starts.size(); ++i) _starts[i] += _starts[i - 1];
    // Stable: within a cell the points keep the order they were added in.
    std::stable_sort(_points.begin(), _points.end(), [](const Point& a, const Point& b) { return a.Cell < b.Cell; });
}

void GroundGrid::Near(const Engine::Vector3& at, float radius, std::vector<int>& ids) const {
    ids.clear();
    if (!Finite(at.x) || !Finite(at.z) || !Finite(at.y) || !Finite(radius)) {
        ids = _all;
        return;
    }
    ids = _always;
    if (radius < 0 || _points.empty()) return;
    // A little more than asked, so that rounding never rules out a point the caller's
    // own test would take.
    const double reach = double(radius) * 1.0001 + 1e-4;
    const double fromColumn = (at.x - reach - _minX) / _cell, toColumn = (at.x + reach - _minX) / _cell;
    const double fromRow = (at.z - reach - _minZ) / _cell, toRow = (at.z + reach - _minZ) / _cell;
    // Leaves when the searched square misses the grid entirely; past this test, the clamped ranges
    // below hold at least one column and one row.
    if (toColumn < 0 || toRow < 0 || fromColumn >= _columns || fromRow >= _rows) return;
    const int column0 = std::max(0, static_cast<int>(std::floor(fromColumn)));
    const int column1 = std::min(_columns - 1, static_cast<int>(std::floor(toColumn)));
    const int row0 = std::max(0, static_cast<int>(std::floor(fromRow)));
    const int row1 = std::min(_rows - 1, static_cast<int>(std::floor(toRow)));
    const double reachSquared = reach * reach;
    for (int row = row0; row <= row1; ++row) {
        const std::size_t first = static_cast<std::size_t>(row) * _columns;
        // Cells of one row lie side by side in the sorted points, so one run covers all wanted
        // columns. Its end is the start of the cell after the last, which is why the table has an
        // extra entry.
        for (std::uint32_t i = _starts[first + column0]; i < _starts[first + column1 + 1]; ++i) {
            const Point& point = _points[i];
            const double dx = double(point.X) - at.x, dz = double(point.Z) - at.z;
            // Drops points in the corners of the searched cells that lie outside the circle.
            if (dx * dx + dz * dz <= reachSquared) ids.push_back(point.Id);
        }
    }
    // Ids arrive grouped by cell, after the non-finite ones, so the promised increasing order has
    // to be restored.
    std::sort(ids.begin(), ids.end());
}

}  // namespace Ombrask::Controllers
