/*
 * Converts between calendar fields, text and 100-nanosecond tick counts, and reads the local
 * clock. Both calendar directions count years from March in eras of 400 years (146097 days), so
 * that the leap day ends a year and month lengths follow one formula. ParseIso8601 only splits the
 * text and leaves the range checks to FromCivil. LocalClock::Now answers from the shared fixed
 * state after Fix and until Release, otherwise from the system clock.
 */
#include "engine/core/DateTime.h"

#include <chrono>
#include <ctime>

#include <fmt/format.h>

#include "engine/core/Time.h"

namespace Engine {
namespace {
// State of the fixed clock: Start is the moment it showed when real time stood at RealTimeAtFix.
// Both are read only while On is true.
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
    const std::int64_t era = days / 146097;
    const std::int64_t dayOfEra = days - era * 146097;
    // Takes the leap days out before dividing by 365. On the last day of an era, 146096 - 100 + 4
    // - 1 = 145999 gives year 399; without the last term, 146000 would give 400.
    const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Counts months from March as 0; five months starting in March or August span 153 days. For
    // tick 0, dayOfYear is 306, so mp is 10, the day is 306 - 306 + 1 = 1 and the month 10 - 9 =
    // 1. January and February belong to the next civil year, which makes the year 1.
    const std::int64_t mp = (5 * dayOfYear + 2) / 153;
    const std::int64_t day = dayOfYear - (153 * mp + 2) / 5 + 1;
    const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
    const std::int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}.{:07}", year, month, day, secondOfDay / 3600,
                       secondOfDay / 60 % 60, secondOfDay % 60, fraction);
}

bool DateTime::FromCivil(int year, int month, int day, int hour, int minute, int second, DateTimeKind kind,
                         DateTime& result) {
    // The month must be in range before it indexes the table below.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || hour < 0 || hour > 23 || minute < 0 ||
        minute > 59 || second < 0 || second > 59)
        return false;
    static constexpr int kDaysInMonth[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (day > kDaysInMonth[month - 1] + (month == 2 && leap ? 1 : 0)) return false;
    // Days since 0001-01-01 by the proleptic Gregorian calendar, counted from March
    // so that the leap day ends the year.
    const std::int64_t y = year - (month <= 2 ? 1 : 0);
    const std::int64_t era = y / 400;
    const std::int64_t yearOfEra = y - era * 400;
    // Days before the month, counted from March, plus the day: 1 April gives (153 + 2) / 5 + 0 =
    // 31.
    const std::int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    const std::int64_t days = era * 146097 + dayOfEra - 306;
    result = {((days * 24 + hour) * 60 + minute) * 60 * TicksPerSecond + second * TicksPerSecond, kind};
    return true;
}

bool DateTime::ParseIso8601(std::string_view text, DateTimeKind kind, DateTime& result) {
    std::size_t at = 0;
    // Exactly `digits` decimal digits as a number.
    auto number = [&](std::size_t digits, int& value) {
        if (at + digits > text.size()) return false;
        value = 0;
        for (std::size_t i = 0; i < digits; ++i) {
            const char c = text[at + i];
            if (c < '0' || c > '9') return false;
            value = value * 10 + (c - '0');
        }
        at += digits;
        return true;
    };
    // Like number, consumes nothing on a mismatch, so another character can be tried at the same
    // place.
    auto literal = [&](char c) {
        if (at >= text.size() || text[at] != c) return false;
        ++at;
        return true;
    };
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!number(4, year) || !literal('-') || !number(2, month) || !literal('-') || !number(2, day)) return false;
    std::int64_t fraction = 0;
    if (at < text.size()) {
        if (!literal('T') && !literal(' ')) return false;
        if (!number(2, hour) || !literal(':') || !number(2, minute)) return false;
        if (literal(':')) {
            if (!number(2, second)) return false;
            if (literal('.')) {
                std::size_t digits = 0;
                while (at < text.size() && text[at] >= '0' && text[at] <= '9' && digits < 7) {
                    fraction = fraction * 10 + (text[at++] - '0');
                    ++digits;
                }
                if (digits == 0) return false;
                // Pads to seven digits so that the fraction counts ticks: ".5" becomes 5000000,
                // half a second.
                for (; digits < 7; ++digits) fraction *= 10;
            }
        }
    }
    // Refuses whatever is left over, such as an eighth decimal or a zone suffix.
    if (at != text.size()) return false;
    DateTime parsed;
    if (!FromCivil(year, month, day, hour, minute, second, kind, parsed)) return false;
    parsed.Ticks += fraction;
    result = parsed;
    return true;
}

const char* KindName(DateTimeKind kind) {
    switch (kind) {
        case DateTimeKind::Local: return "Local";
        case DateTimeKind::Utc: return "Utc";
        case DateTimeKind::Unspecified: return "Unspecified";
    }
    return "Unspecified";
}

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
        // The kind is Local whatever kind the fixed start carried.
        return {fixed.Start.Ticks + static_cast<std::int64_t>(elapsed * DateTime::TicksPerSecond),
                DateTimeKind::Local};
    }
    const auto now = std::chrono::system_clock::now();
    const std::int64_t unixTicks =
        std::chrono::duration_cast<std::chrono::nanoseconds>(now.time_since_epoch()).count() / 100;
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    // tm_gmtoff is the offset east of UTC in seconds, so adding it turns UTC into local time; one
    // hour east adds 36000000000 ticks.
    const std::int64_t offsetTicks = static_cast<std::int64_t>(local.tm_gmtoff) * DateTime::TicksPerSecond;
    return {DateTime::UnixEpochTicks + unixTicks + offsetTicks, DateTimeKind::Local};
}

void LocalClock::Fix(DateTime start) { TheFixed() = {true, start, Time::RealtimeSinceStartup()}; }

void LocalClock::Release() { TheFixed().On = false; }

}  // namespace Engine
