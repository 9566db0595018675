// A moment of local time, as a backup's name shows it.
#pragma once

#include <ctime>

inline std::time_t At(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  t.tm_isdst = -1;  // as the system's rules say for that day
  return std::mktime(&t);
}
