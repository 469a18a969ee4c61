/*
 * Reads and writes the short number rows of a prop table and turns them into objects. Read leaves
 * a row it rejects with a Kind of -1, and Place skips such rows without a second error. Place
 * walks the rows in order, loads a kind's template at its first use and clones it under the
 * table's object, then sets name, position, yaw and, if the row gave one, scale.
 */
#include "engine/data/PropTable.h"

#include <cmath>
#include <limits>
#include <map>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/Instantiate.h"
#include "engine/data/LoadContext.h"

namespace Engine {
namespace {

constexpr const char* kRowShape = "a row is [kind, x, z, yaw] and then none, 1, 2 or 3 numbers of scale";

}  // namespace

void FieldTraits<PropRow>::Read(PropRow& field, const Json& value, LoadContext& context) {
    field = PropRow{};  // left out unless the whole row reads
    if (!value.is_array() || value.size() < 4 || value.size() > 7) {
        context.Error(std::string(kRowShape) + "; found " + Detail::ShownInMessage(value));
        return;
    }
    float numbers[7] = {};
    for (std::size_t i = 0; i < value.size(); ++i) {
        const Json& number = value[i];
        // The range is checked as a double before the cast, since 1e300 is a valid double but too
        // large for a float. The negated <= also refuses NaN.
        if (!number.is_number() ||
            !(std::fabs(number.get<double>()) <= static_cast<double>(std::numeric_limits<float>::max()))) {
            context.Error(std::string(kRowShape) + "; number " + std::to_string(i + 1) + " of " +
                          Detail::ShownInMessage(value) + " is not a number a row can hold");
            return;
        }
        numbers[i] = static_cast<float>(number.get<double>());
    }
    // The kind is taken from the JSON number again, since a float would round 1.00000001 to 1 and
    // hide the fraction. The upper bound keeps the later cast to int in range; whether the kind
    // exists is checked in Place, as a row cannot see Kinds.
    const double kind = value[0].get<double>();
    if (kind < 0 || kind != std::floor(kind) || kind >= PropTable::MaxRows) {
        context.Error("the kind of a row is the index of one of the table's Kinds (0, 1, ...); found " +
                      value[0].dump());
        return;
    }
    PropRow row;
    row.Position = Vector2(numbers[1], numbers[2]);
    row.Yaw = numbers[3];
    // Two scale numbers are width, then height: 4.18 and 3.96 give (4.18, 3.96, 4.18). A row of
    // four numbers keeps the default of 1.
    switch (value.size()) {
        case 5: row.Scale = Vector3(numbers[4]); break;
        case 6: row.Scale = Vector3(numbers[4], numbers[5], numbers[4]); break;
        case 7: row.Scale = Vector3(numbers[4], numbers[5], numbers[6]); break;
        default: break;
    }
    row.Scaled = value.size() > 4;
    // Tested after the conversion to float, so 1e-50, which becomes 0, is refused too.
    if (!(row.Scale.x > 0 && row.Scale.y > 0 && row.Scale.z > 0)) {
        context.Error("a row's scale must be above zero; found " + Detail::ShownInMessage(value));
        return;
    }
    row.Kind = static_cast<int>(kind);
    field = row;
}

void FieldTraits<PropRow>::Write(const PropRow& field, Json& out) {
    out = Json::array({field.Kind, field.Position.x, field.Position.y, field.Yaw});
    if (!field.Scaled) return;
    out.push_back(field.Scale.x);
    out.push_back(field.Scale.y);
    out.push_back(field.Scale.z);
}

void PropTable::Place(Scene& scene, LoadContext& context) const {
    LoadContext::FieldScope scope(context, "PropTable");
    // Each template loads once, when a row first names it; a failure is reported then.
    std::vector<const GameObject*> originals(Kinds.size(), nullptr);
    // A null in `originals` can mean not loaded yet or failed. This tells them apart, so a failed
    // template is not tried again for each row.
    std::vector<bool> tried(Kinds.size(), false);
    std::map<std::string, int> counts;
    Transform& parent = GetGameObject().GetTransform();
    const int rowCount = static_cast<int>(Rows.size());
    if (Kinds.empty()) return;  // reported when the table was read, once rather than per row
    if (rowCount > MaxRows)
        context.Error("the table has " + std::to_string(rowCount) + " rows; a table holds at most " +
                      std::to_string(MaxRows) + ", and the rest are left out");
    for (int index = 0; index < rowCount && index < MaxRows; ++index) {
        const PropRow& row = Rows[static_cast<std::size_t>(index)];
        if (row.Kind < 0) continue;  // reported when it was read
        if (row.Kind >= static_cast<int>(Kinds.size())) {
            LoadContext::FieldScope field(context, "Rows[" + std::to_string(index) + "]");
            context.Error("kind " + std::to_string(row.Kind) + " is not in Kinds, which has " +
                          std::to_string(Kinds.size()) + " (0 to " + std::to_string(Kinds.size() - 1) + ")");
            continue;
        }
        const auto kind = static_cast<std::size_t>(row.Kind);
        if (!tried[kind]) {
            tried[kind] = true;
            LoadContext::FieldScope field(context, "Kinds[" + std::to_string(kind) + "].Template");
            originals[kind] = AssetDatabase::Instance().LoadTemplate(Kinds[kind].Template, &context);
        }
        const GameObject* original = originals[kind];
        if (!original) continue;
        GameObject& prop = CloneTree(*original, scene, &parent);
        // Props of one name share its count, whichever kinds they are.
        const std::string& name = !Kinds[kind].Name.empty() ? Kinds[kind].Name : !Name.empty() ? Name : original->Name();
        // Counted only once the template is there, so skipped rows leave no gap: rows named
        // "Edge", "Pale Edge" and "Edge" become "Edge (0)", "Pale Edge (0)" and "Edge (1)".
        const int number = counts[name]++;
        prop.SetName(name + " (" + std::to_string(number) + ")");
        Transform& transform = prop.GetTransform();
        transform.SetLocalPosition(Vector3(row.Position.x, 0, row.Position.y));
        transform.SetLocalRotation(Math::Euler(0, row.Yaw, 0));
        if (row.Scaled) transform.SetLocalScale(row.Scale);
    }
}

}  // namespace Engine
