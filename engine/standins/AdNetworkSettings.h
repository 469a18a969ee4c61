// How the local ad network behaves: its latencies, fill and failure rates, the
// lengths of its ads and the seed of its draws, so that tests and headless bots get
// a reproducible network. Read from "AdNetwork.json" in the data directory when one
// is there, else from assets/vendor/AdNetwork.json, else the defaults below.
//
// A file that cannot be read or parsed is reported (naming the file) and the
// defaults are used; a field of the wrong kind, out of its range or unknown is
// reported naming the file and the field, and that field keeps its default.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

namespace Engine::Vendor {

struct AdNetworkSettings {
    /// Seed of the network's draws (fill, failures); the same seed repeats a run.
    std::uint64_t Seed = 1;
    /// Seconds of real time from InitializeSdk to "initialised". [Limits: >= 0]
    float InitSeconds = 0.5f;
    /// Seconds of real time from a load request to its outcome. [Limits: >= 0]
    float LoadLatencySeconds = 1.0f;
    /// Share of loads that find an ad (the rest fail with "no fill"). [Limits: 0..1]
    float FillRate = 1.0f;
    /// Share of loads that fail with a network error, drawn before the fill. [Limits: 0..1]
    float LoadFailureRate = 0.0f;
    /// Share of shows of a ready ad that fail to display. [Limits: 0..1]
    float DisplayFailureRate = 0.0f;
    /// Seconds of real time an interstitial plays. [Limits: >= 0]
    float InterstitialSeconds = 5.0f;
    /// Seconds of real time a rewarded video plays before it pays out. [Limits: >= 0]
    float RewardedSeconds = 15.0f;
    /// Seconds of real time before an interstitial may be closed. [Limits: >= 0]
    float SkipDelaySeconds = 3.0f;
    /// Headless only: seconds after which the ad closes itself as soon as it may be
    /// closed (a rewarded video closed before its end pays nothing). Negative: the ad
    /// is watched to the end and closes itself there.
    float HeadlessCloseAfterSeconds = -1.0f;

    bool operator==(const AdNetworkSettings&) const = default;
};

/// The file name looked for in the data directory and under assets/vendor/.
inline constexpr const char* AdNetworkSettingsFileName = "AdNetwork.json";

/// Settings from the JSON object `json`, starting from the defaults; `source` names
/// the file in messages. Bad fields are reported and keep their defaults.
AdNetworkSettings ParseAdNetworkSettings(const nlohmann::json& json, const std::string& source);
/// Settings from the file at `path`; the defaults (after an error line) when it cannot
/// be read or is not a JSON object.
AdNetworkSettings ReadAdNetworkSettings(const std::filesystem::path& path);
/// The settings in effect: the data directory's file, else the assets' one, else the
/// defaults (after a warning that neither file exists).
AdNetworkSettings LoadAdNetworkSettings();

}  // namespace Engine::Vendor
