// Paths that designer data gives relative to a folder the game chooses (assets/,
// the data directory): they may go down into sub-folders but never out of it.
#pragma once

#include <string_view>

namespace Engine {

/// True when `path` names something inside the folder it is read against: not
/// empty, not absolute, no ".." part, no backslash (another system's separator)
/// and no NUL character.
bool StaysInside(std::string_view path);

}  // namespace Engine
