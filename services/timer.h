// The clock: ticks of about 18.2 a second since midnight, the time and the date.
#pragma once

#include <cstdint>
#include <string>

std::int32_t TickCount();
// Returns after the tick count has changed ticks times; at once for 0 or less.
void WaitTicks(int ticks);
// Seconds since midnight, with the fraction.
double SecondsSinceMidnight();
// "HH:MM:SS".
std::string TimeText();
// "MM-DD-YYYY".
std::string DateText();
