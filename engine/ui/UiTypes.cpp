// Registration of the interface widget types (see UiTypes.h).
#include "engine/ui/UiTypes.h"

#include "engine/data/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace Engine {

// RegisterGameTypes calls this with the registry instance it shares among all the groups. The list
// is kept by hand, so a new widget type needs its own line here.
void RegisterUiTypes(TypeRegistry& registry) {
    registry.RegisterComponent<Canvas>();
    registry.RegisterComponent<RectTransform>();
    registry.RegisterComponent<Text>();
    registry.RegisterComponent<Image>();
    registry.RegisterComponent<Button>();
}

}  // namespace Engine
