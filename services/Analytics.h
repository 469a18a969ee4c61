// Analytics: turns game moments into named events with their parameters, in
// order, and hands each to the analytics service (flushed at once) and to the
// social SDK's app-events log. Two families: video ads (available, started,
// watched, for interstitials and rewarded videos, from the ads adaptor) and levels
// (a mission started or finished). A mission number is reported as started at
// most once, across restarts, through the preference "cash_started_level".
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/standins/VendorValues.h"
#include "framework/VelkorLogger.h"
#include "state/DataGameState.h"

namespace Template::Controllers {

class Analytics {
public:
    using Parameters = Engine::Vendor::OrderedValues;

    /// Write each event to the debug log before sending it.
    static inline bool LogEvents = true;
    /// The preference holding CurrentMission + 1 of the last "level_start" sent.
    static inline const std::string CashStartedLevelPref = "cash_started_level";

    /// An ad was requested; `success` says whether one was ready. `rv`: a rewarded video.
    static void SendVideoAvailable(bool rv, const std::string& placement, bool success);
    /// An ad began to show, or failed to.
    static void SendVideoStarted(bool rv, const std::string& placement, bool success);
    /// An ad was seen (interstitial displayed, rewarded paid out) or not.
    static void SendVideoWatched(bool rv, const std::string& placement, bool success);
    /// A mission started: "level_start", unless already sent for this CurrentMission + 1.
    static void SendLevelStart(const Data::DataGameState& state);
    /// A mission's goal was reached: "level_finish" (sent before CurrentMission advances).
    static void SendLevelFinish(const Data::DataGameState& state);

    /// Logs (when LogEvents) and sends one event; service failures are logged and dropped.
    static void OnEvent(const std::string& eventName, const Parameters& parameters);
    /// Sends one event without parameters; failures are logged and dropped.
    static void OnEvent(const std::string& eventName);
    /// The same keys in the same order, each value replaced by its text form.
    static std::vector<std::pair<std::string, std::string>> ToStringMap(const Parameters& parameters);

private:
    static Velkor::Common::VelkorLogger& Logger();
    static void SendVideoEvent(bool rv, const std::string& placement, const char* result);
    static bool LevelParameters(const Data::DataGameState& state, bool start, const char* eventName,
                                Parameters& parameters);
};

}  // namespace Template::Controllers
