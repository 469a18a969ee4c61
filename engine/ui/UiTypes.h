// Registers the interface widgets (Canvas, RectTransform, Text, Image, Button) with the
// type registry, so that scene and template files can build dialogs from them.
#pragma once

namespace Engine {

class TypeRegistry;

/// Registers every interface component type; calling it again is harmless.
void RegisterUiTypes(TypeRegistry& registry);

}  // namespace Engine
