// For tests whose seeded history lies in "today", before now: in the first hours after local
// midnight today holds too little of it, and a run in the last hour may cross into tomorrow.
// Called before anything reads the local time, it moves the process's local time three hours
// away from midnight by giving it a time zone of its own; the embedded server and the client
// read the same clock, so what the test seeds and what the screens show still agree.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace TarvikTest {

inline bool moveLocalTimeAwayFromMidnight()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    if (local.tm_hour >= 2 && local.tm_hour < 23)
        return false;
    const long east = local.tm_gmtoff + (local.tm_hour >= 23 ? -3 : 3) * 3600L;
    const long magnitude = std::labs(east);
    char zone[32];
    // POSIX counts the offset west of Greenwich: "-03:00" is three hours east.
    std::snprintf(zone, sizeof zone, "TVK%c%02ld:%02ld", east >= 0 ? '-' : '+', magnitude / 3600,
                  (magnitude % 3600) / 60);
    setenv("TZ", zone, 1);
    tzset();
    return true;
}

} // namespace TarvikTest
