// How values are spelled in XMP: one EXIF entry as a simple text, a bag, a
// text or language alternative, the exif:Flash structure, a GPS coordinate
// or version, a date; the IPTC date created; and XMP date texts read back.
//
// Each writer converts its text to UTF-8, sets the property and adds one to
// the counter for each property it sets; a writer that produces no text sets
// nothing. Local times carry the zone offset in force at that date and time
// (daylight saving included); GPS times are UTC and always end in "Z".
#pragma once

#include "Platform/win32/Types.h"

#include <string>

class ExifMetadataItem;
class XmpDocument;

// Minutes east of UTC in force at a local date and time of the machine's
// zone (UTC+01:00 in summer time: 120).
int ZoneOffsetAt(const SYSTEMTIME& local);
// "+01:00", "-05:30", or "Z" for offset 0.
std::string ZoneDesignator(int minutesEast);

void WriteExifValue(XmpDocument& xmp, const char* ns, const char* path, const ExifMetadataItem& e,
                    int& counter);
void WriteExifValueBag(XmpDocument& xmp, const char* ns, const char* path, const ExifMetadataItem& e,
                       int& counter);
// The entry's ASCII text; for UserComment its display text (at most 4095
// bytes). ImageDescription, Copyright and UserComment are language
// alternatives, every other tag a simple text.
void WriteExifText(XmpDocument& xmp, const char* ns, const char* path, const ExifMetadataItem& e,
                   int& counter);
void WriteExifFlash(XmpDocument& xmp, const ExifMetadataItem& e, int& counter);
// Degrees, then minutes with their fraction ("40,26,46N" when all three are
// whole, else "40,26.340000000000N"); a fraction of a degree goes into the
// minutes. The letter is the entry's own or that of its reference entry in
// the list that starts at `first`.
void WriteExifGpsCoordinate(XmpDocument& xmp, const char* ns, const char* path, const ExifMetadataItem& e,
                            const ExifMetadataItem* const* list, int count, int& counter);
void WriteExifGpsVersion(XmpDocument& xmp, const char* ns, const char* path, const ExifMetadataItem& e,
                         int& counter);
// "YYYY-MM-DDTHH:MM:SS" of a date entry (GPSDateStamp: the date at
// midnight); false when the entry holds no date.
bool FormatExifDateForXmp(const ExifMetadataItem& e, std::string& out, SYSTEMTIME* parsed = nullptr);
// The date, ".fraction" from the sub-second entry's text, and the zone in
// force at that local time.
void WriteExifDate(XmpDocument& xmp, const char* ns, const char* path, const ExifMetadataItem& date,
                   const ExifMetadataItem* subSeconds, int& counter);
// exif:GPSTimeStamp in UTC: the time entry with the date of GPSDateStamp,
// else of DateTimeOriginal, else of DateTimeDigitized.
void WriteExifGpsTimeStamp(XmpDocument& xmp, const ExifMetadataItem* time, const ExifMetadataItem* gpsDate,
                           const ExifMetadataItem* original, const ExifMetadataItem* digitized, int& counter);
// photoshop:DateCreated from the IPTC date and the time with its zone
// (minutes east), moved to UTC; nothing when the year is 0.
void WriteIptcDateCreated(XmpDocument& xmp, const SYSTEMTIME& dateAndTime, int zoneMinutes, int& counter);

// Reads "YYYY-MM-DD[THH:MM[:SS[.fff]][Z|+HH:MM|-HH:MM]]". True when year,
// month and day were read; a malformed time ends the reading and keeps what
// was read. bias: minutes that added to the time give UTC (+01:00 gives -60).
bool ParseXmpDate(const char* text, SYSTEMTIME* out, int* bias);
