// Requirement rows: the count or the done mark.
#include "camp/QuantityRow.h"

#include <fmt/format.h>

#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"

namespace Ombrask::UI {

Engine::Text* QuantityCountLabel(Engine::GameObject& row) {
    if (Engine::Transform* group = row.GetTransform().Find("Quantity"))
        if (auto* label = group->GetGameObject().GetComponentInChildren<Engine::Text>(true)) return label;
    // This is also reached when the "Quantity" group exists but holds no label, so a row laid out
    // without the group still gets its count.
    return row.GetComponentInChildren<Engine::Text>(true);
}

bool ShowQuantity(Engine::GameObject& row, int q, int qMax) {
    Engine::Text* count = QuantityCountLabel(row);
    Engine::Transform* done = row.GetTransform().Find("Quantity/Icon Done");
    // An amount above the goal counts as met: 7 of 5 passes like 5 of 5, and 0 of 0 is met from
    // the start.
    const bool met = q >= qMax;
    if (count) {
        count->GetGameObject().SetActive(!met);
        if (!met) count->SetText(fmt::format("{0}/{1}", q, qMax));
    }
    if (done) done->GetGameObject().SetActive(met);
    return met;
}

}  // namespace Ombrask::UI
