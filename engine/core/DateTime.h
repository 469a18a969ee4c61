// A date and time as .NET counts it: 100-nanosecond ticks since 0001-01-01 00:00
// and a kind (local, UTC or unspecified), and the local clock. The clock can be
// fixed for reproducible runs; it then advances with the simulated time.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Engine {

enum class DateTimeKind : std::uint8_t { Unspecified = 0, Utc = 1, Local = 2 };

struct DateTime {
    std::int64_t Ticks = 0;  // 0 is the minimum date, 0001-01-01 00:00
    DateTimeKind Kind = DateTimeKind::Unspecified;

    static constexpr std::int64_t TicksPerSecond = 10'000'000;
    /// The largest tick count (9999-12-31 23:59:59.9999999).
    static constexpr std::int64_t MaxTicks = 3'155'378'975'999'999'999;
    /// Ticks at 1970-01-01 00:00.
    static constexpr std::int64_t UnixEpochTicks = 621'355'968'000'000'000;

    bool operator==(const DateTime&) const = default;
    /// Whether the moment lies in the calendar, 0001-01-01 00:00 to MaxTicks: the
    /// only moments a save may hold.
    bool IsInCalendar() const { return Ticks >= 0 && Ticks <= MaxTicks; }
    /// "2026-12-23 10:04:05.1234567" (for tools and logs).
    std::string ToString() const;

    /// The moment of a calendar date (year 1 to 9999) and time of day, of `kind`.
    /// False, leaving `result` alone, for a date or time that does not exist.
    static bool FromCivil(int year, int month, int day, int hour, int minute, int second, DateTimeKind kind,
                          DateTime& result);
    /// Reads "2026-12-23T10:00:00": the seconds may carry up to seven decimals and
    /// may be left out with them, the whole time may be left out (midnight), a space
    /// may stand for the T. No zone ("Z", "+01:00"): the moment is of `kind`. False,
    /// leaving `result` alone, for any other text or a date that does not exist.
    static bool ParseIso8601(std::string_view text, DateTimeKind kind, DateTime& result);
};

const char* KindName(DateTimeKind kind);
/// False for a name other than "Local", "Utc" or "Unspecified".
bool ParseKind(const std::string& name, DateTimeKind& kind);

class LocalClock {
public:
    /// The local date and time now, of kind Local.
    static DateTime Now();
    /// Fixes the clock at `start` (local ticks); from then on it advances with the
    /// engine's real time since start (Time::RealtimeSinceStartup). Used by headless
    /// runs that must repeat exactly; fix it after the Runtime is made, which restarts
    /// real time at 0.
    static void Fix(DateTime start);
    /// Returns to the system clock.
    static void Release();
};

}  // namespace Engine
