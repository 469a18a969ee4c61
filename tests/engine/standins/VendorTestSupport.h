// Helpers for the tests of the outside-service stand-ins and the game's adaptors:
// the JSON lines of a service log, a well-formed SDK key, and running a headless
// Runtime for a number of seconds of its fixed 1/60 s step.
#pragma once

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Runtime.h"

namespace VendorTests {

/// Every line of a JSON-lines file, parsed in order (keys keep their order). An
/// absent file has no lines.
inline std::vector<nlohmann::ordered_json> ReadJsonLines(const std::filesystem::path& path) {
    std::vector<nlohmann::ordered_json> lines;
    std::ifstream file(path);
    for (std::string line; std::getline(file, line);)
        if (!line.empty()) lines.push_back(nlohmann::ordered_json::parse(line));
    return lines;
}

/// The keys of a JSON object in their order.
inline std::vector<std::string> KeysOf(const nlohmann::ordered_json& object) {
    std::vector<std::string> keys;
    for (const auto& item : object.items()) keys.push_back(item.key());
    return keys;
}

/// A key of the form the ad service takes (86 letters, digits, '-' or '_') that ends in "Zq9_".
inline std::string TestSdkKey() {
    std::string key;
    const std::string alphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_";
    for (std::size_t i = 0; key.size() < 82; ++i) key.push_back(alphabet[(i * 7 + 3) % alphabet.size()]);
    return key + "Zq9_";
}

/// Frames of 1/60 s in `seconds`.
inline int FramesIn(double seconds) { return static_cast<int>(std::lround(seconds * 60.0)); }

inline void RunSeconds(Engine::Runtime& runtime, double seconds) { runtime.RunFrames(FramesIn(seconds)); }

}  // namespace VendorTests
