// The save tools for players and support: print a save as JSON, and write a
// binary save from that JSON form. Neither changes an existing save when it fails.
#pragma once

#include <string>

namespace Ombrask::App {

/// Prints the save at `file` (default: the game's save in the data directory) as
/// JSON on standard output. Returns the process exit code.
int ExportSave(const std::string& file);
/// Writes a binary save to `file` (default: the game's save) from the JSON file.
int ImportSave(const std::string& jsonFile, const std::string& file);

}  // namespace Ombrask::App
