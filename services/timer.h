// The clock: ticks of about 18.2 a second since midnight, the time and the date.
#pragma once

#include <cstdint>
#include <string>

std::int32_t TickCount();
// The ticks from one count to another, also over midnight, where the count
// starts again from 0: negative when the second comes first (counts less than
// half a day apart).
std::int32_t TicksBetween(std::int32_t from, std::int32_t to);
// Returns after the tick count has changed ticks times; at once for 0 or less.
void WaitTicks(int ticks);
// Seconds since midnight, with the fraction.
double SecondsSinceMidnight();
// "HH:MM:SS".
std::string TimeText();
// "MM-DD-YYYY".
std::string DateText();
