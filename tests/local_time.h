// A local time for the manual clock (platform_clock::UseManualClock), month counted from 1.
#pragma once

#include <ctime>

inline std::tm LocalTime(int year, int month, int day, int hour, int minute, int second) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = -1; // as the zone has it on that day
    return t;
}
