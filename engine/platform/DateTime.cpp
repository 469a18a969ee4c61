/*
 * Turns tick counts into calendar text and supplies the local time, which can be pinned to a
 * chosen start. Ticks are units of 100 nanoseconds. Now() reads the system clock and adds the zone
 * offset, but after Fix() it counts on from the given start by the engine's real time, until
 * Release(). The three share one record without a lock.
 */
#include "engine/platform/DateTime.h"

#include <chrono>
#include <ctime>

#include <fmt/format.h>

#include "engine/core/Time.h"

namespace Engine {
namespace {
struct Fixed {
    bool On = false;
    DateTime Start;
    double RealTimeAtFix = 0;
};
Fixed& TheFixed() {
    static Fixed fixed;
    return fixed;
}
}  // namespace

std::string DateTime::ToString() const {
    const std::int64_t seconds = Ticks / TicksPerSecond;
    const std::int64_t fraction = Ticks % TicksPerSecond;
    // Days from 0001-01-01 to a civil date, by the proleptic Gregorian calendar.
    std::int64_t days = seconds / 86400;
    const std::int64_t secondOfDay = seconds % 86400;
    // Shift to the algorithm's epoch of 0000-03-01: 0001-01-01 is day 306 after it.
    days += 306;
    // The calendar repeats every 400 years, which is 146097 days.
    const std::int64_t era = days / 146097;
    const std::int64_t dayOfEra = days - era * 146097;
    // Takes out the leap days before dividing by 365. Years start in March here, so a leap day
    // comes last: day 1460 gives (1460 - 1) / 365 = 3, still the fourth year.
    const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Months count from March as 0, and five of them from March on span 153 days. For 0001-01-01,
    // dayOfYear is 306: mp = 1532 / 153 = 10, day = 306 - 306 + 1 = 1, month = 1, and the year
    // goes up from 0 to 1.
    const std::int64_t mp = (5 * dayOfYear + 2) / 153;
    const std::int64_t day = dayOfYear - (153 * mp + 2) / 5 + 1;
    const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
    const std::int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}.{:07}", year, month, day, secondOfDay / 3600,
                       secondOfDay / 60 % 60, secondOfDay % 60, fraction);
}

const char* KindName(DateTimeKind kind) {
    switch (kind) {
        case DateTimeKind::Local: return "Local";
        case DateTimeKind::Utc: return "Utc";
        case DateTimeKind::Unspecified: return "Unspecified";
    }
    return "Unspecified";
}

// Accepts exactly the spellings of KindName, case included; `kind` keeps its value when none
// matches.
bool ParseKind(const std::string& name, DateTimeKind& kind) {
    for (DateTimeKind candidate : {DateTimeKind::Unspecified, DateTimeKind::Utc, DateTimeKind::Local}) {
        if (name == KindName(candidate)) {
            kind = candidate;
            return true;
        }
    }
    return false;
}

DateTime LocalClock::Now() {
    const Fixed& fixed = TheFixed();
    if (fixed.On) {
        const double elapsed = Time::RealtimeSinceStartup() - fixed.RealTimeAtFix;
        // The result is marked Local whatever kind the start had.
        return {fixed.Start.Ticks + static_cast<std::int64_t>(elapsed * DateTime::TicksPerSecond),
                DateTimeKind::Local};
    }
    const auto now = std::chrono::system_clock::now();
    const std::int64_t unixTicks =
        std::chrono::duration_cast<std::chrono::nanoseconds>(now.time_since_epoch()).count() / 100;
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    // tm_gmtoff is in seconds east of UTC, daylight saving included: 7200 for a zone two hours
    // ahead.
    const std::int64_t offsetTicks = static_cast<std::int64_t>(local.tm_gmtoff) * DateTime::TicksPerSecond;
    return {DateTime::UnixEpochTicks + unixTicks + offsetTicks, DateTimeKind::Local};
}

void LocalClock::Fix(DateTime start) { TheFixed() = {true, start, Time::RealtimeSinceStartup()}; }

void LocalClock::Release() { TheFixed().On = false; }

}  // namespace Engine
