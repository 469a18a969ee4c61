// The local analytics service: a stand-in for a vendor analytics SDK. Each event
// (a name and its parameters, in order) is kept until Flush appends it as one JSON
// line to "analytics.jsonl" in the data directory:
//     {"time":"2026-05-01 00:00:00.0000000","name":"level_start","parameters":{"level_number":1,...}}
// "time" is the local clock. Events still kept when the Runtime ends are flushed
// then. A failure to write is logged once (see JsonLinesFile.h) and the game goes
// on. Main thread only.
#pragma once

#include <cstddef>
#include <string_view>

#include "engine/standins/VendorValues.h"

namespace Engine::Vendor {

class AnalyticsService {
public:
    static constexpr const char* FileName = "analytics.jsonl";

    /// Keeps one event with its parameters for the next flush.
    static void LogEvent(std::string_view name, const OrderedValues& parameters);
    /// Keeps one event without parameters (written with an empty parameter object).
    static void LogEvent(std::string_view name);
    /// Appends the kept events to the file; false when they could not be written.
    static bool Flush();
    /// Events kept and not yet written.
    static std::size_t PendingCount();
};

}  // namespace Engine::Vendor
