// The interface's drawing entry points (see Interface.h).
#include "engine/ui/Interface.h"

namespace Engine::Interface {

void LoadFonts() {}

void Draw(Vector2 /*screenSize*/) {}

}  // namespace Engine::Interface
