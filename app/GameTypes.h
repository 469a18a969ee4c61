// The program's one list of types: registers the engine's and every game folder's
// component and configuration-asset types with the type registry, so that scene,
// template and asset files can name them, and gives the crowd the world's scans.
#pragma once

namespace Velkor::Common {

/// Safe to call more than once.
void RegisterGameTypes();

}  // namespace Velkor::Common
