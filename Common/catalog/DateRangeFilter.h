// A filter expression restricting a date-time column to a range; a zero
// FILETIME is an absent bound. Both ends are inclusive (the open lower end of
// a range with only an upper bound is after 1 January 1000).
#pragma once

#include "Platform/win32/Types.h"

#include <string>

void MakeDateRangeFilter(const char* column, const FILETIME& from, const FILETIME& to, std::string& filter);
