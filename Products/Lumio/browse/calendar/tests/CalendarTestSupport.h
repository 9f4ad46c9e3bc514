// Dates written and read in the calendar's tests.
#pragma once

#include "Common/catalog/FileTypeTables.h"
#include "Common/catalog/Records.h"
#include "Common/catalog/TableManager.h"
#include "Products/Lumio/browse/calendar/CalendarRange.h"

#include <cstdio>
#include <string>

namespace calendartest
{
inline CalendarTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) { return CalendarTime(y, mo, d, h, mi, s); }

// "YYYY-MM-DD hh:mm:ss".
inline std::string Text(const CalendarTime& t)
{
    char buffer[48];
    snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
    return buffer;
}
// The catalog's file type of JPEG pictures, joined to its "Image" asset
// type as the program types the pictures it catalogs (a new catalog has
// only "Folder" and "Other file"); 0 when the tables refuse.
inline INT64 AddPictureFileType(CDBTableManager* tables)
{
    if (!tables)
        return 0;
    INT64 image = 0;
    CollectionClass<CDBAssetTypeRec> kinds;
    if (tables->GetAssetTypeTable()->GetRecordList(kinds) == DB_OK)
        for (const CDBAssetTypeRec* kind : kinds.Items())
            if (kind->NAME.CompareNoCase(u"Image") == 0)
                image = kind->ASST_TP_ID;
    if (image == 0)
    {
        CDBAssetTypeRec kind;
        kind.NAME = u"Image";
        kind.DESCR = u"Image Assets";
        if (tables->GetAssetTypeTable()->AddRecord(kind) != DB_OK)
            return 0;
        image = kind.ASST_TP_ID;
    }
    CDBFileTypeRec type;
    type.NAME = u"JPEG";
    type.EXT_LIST = u"jpg,jpeg";
    if (tables->GetFileTypeTable()->AddRecord(type) != DB_OK)
        return 0;
    INT64 join = 0;
    if (tables->GetJoinAssetTypeFileTypeTable()->AddRecord(type.FILE_TP_ID, image, join) != DB_OK)
        return 0;
    return type.FILE_TP_ID;
}

inline std::string Text(const CalendarRange& r) { return Text(r.start) + " - " + Text(r.end); }

// The catalog's date of a day, and a day's count record with that many
// assets (ids from 1000).
inline CDBDate Date(int y, int m, int d)
{
    CDBDate date;
    date.FromSystemTime(SYSTEMTIME{WORD(y), WORD(m), 0, WORD(d), 0, 0, 0, 0});
    return date;
}
inline CDBDateCountRec Day(int y, int m, int d, int count)
{
    CDBDateCountRec r;
    r.Day = Date(y, m, d);
    for (int i = 0; i < count; ++i)
        r.AssetIDs.Add(INT64(1000 + i));
    return r;
}
} // namespace calendartest
