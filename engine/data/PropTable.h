// PropTable: props placed by hand, one short row each, where a scene would otherwise
// write a whole object per prop. The valley walls, forest edges and rocks that steer
// the tribe keep their exact places this way. When the object that holds the table
// is built from its file, the table adds one copy of a template per row as a child
// of that object, before any of the scene starts (so navigation bakes with them):
//   { "name": "Valley Walls", "components": [{ "type": "PropTable", "Name": "Edge",
//       "Kinds": [{ "Template": "templates/props/Rock.json" },
//                 { "Template": "templates/props/RockPale.json", "Name": "Pale Edge" }],
//       "Rows": [[0, -44.3, 44.2, 113.6, 4.18, 3.96], [1, -40.3, 44.3, 29.2, 4.75]] }] }
// A row is [kind, x, z, yaw], then the scale: none (the template's own), one number
// (uniform), two (across x and z, then up y) or three (x, y, z). Positions are in the
// object's local x and z on its ground (y 0), the yaw in degrees about the vertical.
// A prop is named "<name> (n)", n counting the rows of that name from 0; the name is
// its kind's, else the table's, else the template's own.
#pragma once

#include <string>
#include <vector>

#include "engine/data/FieldTraits.h"
#include "engine/data/PropPlacer.h"
#include "engine/math/Math.h"

namespace Engine {

/// One kind of prop a table places: the template it copies and what its copies are called.
struct PropKind {
    std::string Template;
    /// The copies' name before their number; the table's Name when empty.
    std::string Name;

    template <class B>
    static void Describe(B& type) {
        type.Field("Template", &PropKind::Template).Field("Name", &PropKind::Name);
    }
};

/// One row of a table: which kind, where, how far turned, how big.
struct PropRow {
    /// Index into the table's Kinds; -1 for a row that did not read, which is left out.
    int Kind = -1;
    Vector2 Position{0};
    float Yaw = 0;
    /// Whether the row gives a scale; when not, the copy keeps its template's.
    bool Scaled = false;
    Vector3 Scale{1};
};

/// A row is read from its array of numbers and written as [kind, x, z, yaw, x, y, z
/// of scale] (no scale when it gave none); a row
/// that is not 4 to 7 numbers, whose kind is not a whole number from 0, or whose
/// scale is not above zero is an error line naming the row, and is left out.
template <>
struct FieldTraits<PropRow> {
    static void Read(PropRow& field, const Json& value, LoadContext& context);
    static void Write(const PropRow& field, Json& out);
    static void Remap(PropRow&, const RemapTable&) {}
};

class PropTable : public PropPlacer {
public:
    /// Most rows one table holds; the rows past it are reported and left out.
    static constexpr int MaxRows = 4096;

    /// The templates the rows name by their index, from 0.
    std::vector<PropKind> Kinds;
    /// The props' name before their number when their kind has none; the
    /// template's own name when this is empty too.
    std::string Name;
    /// One row per prop, in the order the props are added.
    std::vector<PropRow> Rows;

    template <class B>
    static void Describe(B& type) {
        type.Field("Kinds", &PropTable::Kinds).NotEmpty()
            .Field("Name", &PropTable::Name)
            .Field("Rows", &PropTable::Rows);
    }

    /// Adds one copy per row as a child of this component's object, in row order.
    /// A row that did not read, a row whose kind is past the end of Kinds, the rows
    /// past MaxRows and the rows of a kind whose template does not load are left
    /// out, each reported in `context` (once per kind for a template).
    void Place(Scene& scene, LoadContext& context) const override;
};

}  // namespace Engine
