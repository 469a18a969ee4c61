// Registers the component and configuration-asset types of every game folder
// with the type registry, so that scene, template and asset files can name them.
#pragma once

namespace Velkor::Common {

/// Safe to call more than once.
void RegisterGameTypes();

}  // namespace Velkor::Common
