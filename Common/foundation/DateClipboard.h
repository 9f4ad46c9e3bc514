// Exchanging a date through the clipboard: as the record itself under the
// registered format "LumioSYSTEMTIME", and as text in the user's regional
// settings for other programs.
#pragma once

#include "Platform/windows/Window.h"

#include <string>

// False for an implausible date (IsPlausibleDate) or when the clipboard
// cannot be had; otherwise replaces the clipboard's contents with the record
// and its date-and-time text (FormatDateTimeLocal).
bool CopyDateToClipboard(HWND owner, const SYSTEMTIME& date);
// The record when the clipboard has one; otherwise the clipboard's text read
// by the user's short-date picture (a time by the time picture may follow).
// Text that does not read leaves *date zero. The result is the plausibility
// of what was obtained.
bool PasteDateFromClipboard(HWND owner, SYSTEMTIME* date);
// The date (and time) that `text` gives when read by the pictures; false
// when the date fields are not all there.
bool ParseLocalDateTime(const std::u16string& text, SYSTEMTIME& date);
