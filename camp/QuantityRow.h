// A requirement row of a dialog: an icon and a group "Quantity" holding the count
// label ("3/5") and the done mark "Quantity/Icon Done" that replaces the count
// once the amount is met.
#pragma once

namespace Engine {
class GameObject;
class Text;
}  // namespace Engine

namespace Ombrask::UI {

/// The row's count label: the first text label of its "Quantity" group, else the
/// first one on the row or among its children (hidden ones too). Null when none.
Engine::Text* QuantityCountLabel(Engine::GameObject& row);

/// Shows "q/qMax" and hides the done mark, or, when q reaches qMax, hides the count
/// and shows the done mark. Returns whether the amount is met.
bool ShowQuantity(Engine::GameObject& row, int q, int qMax);

}  // namespace Ombrask::UI
