/*
 * Holds the one process-wide clock and ignores fixed steps that aren't positive.
 */
#include "engine/core/Time.h"

namespace Engine {

Detail::Clock& Detail::TheClock() {
    static Clock clock;
    return clock;
}

void Time::SetFixedDeltaTime(float seconds) {
    if (seconds > 0) Detail::TheClock().FixedDeltaTime = seconds;
}

}  // namespace Engine
