/*
 * Reads and writes the columns of a table's current record, by column name or by field handle.
 * BuildFieldMaps sorts the columns into a plain and a memo map and the index tags into a third;
 * the getters reach those maps through Remembered, which keeps recent answers in small arrays of
 * slots. Both maps and slots hold pointers that belong to the open data file, so they have to be
 * renewed together. Text is UTF-8 in the record and UTF-16 for most callers, and a missing column
 * reads as zero or empty and ignores writes.
 */
#include "Common/catalog/TableBase.h"

#include "Common/catalog/CatalogLock.h"
#include "Common/catalog/ConnectionCore.h"
#include "Common/catalog/QueryResultQueue.h"
#include "Common/catalog/TableManager.h"
#include "Common/foundation/ProgressWindow.h"
#include "Platform/win32/Time.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/Resource.h"
#include "Platform/xbase/Expr4.h"
#include "Platform/xbase/Field4.h"
#include "Platform/xbase/File4.h"
#include "Platform/xbase/Index4.h"
#include "Platform/xbase/Relate4.h"

#include <bit>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace
{
// Going through unsigned char keeps bytes of 0x80 and above from spreading their sign into the
// higher bits. The bytes 01 02 00 00 give 1 + 2 * 256 = 513.
std::uint32_t Le32(const char* p)
{
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return std::uint32_t(u[0]) | std::uint32_t(u[1]) << 8 | std::uint32_t(u[2]) << 16 | std::uint32_t(u[3]) << 24;
}

// Four blanks mean "no value" and have to be caught before Le32, which would read them as
// 0x20202020, or 538976288.
bool Blank4(const char* p) { return std::memcmp(p, "    ", 4) == 0; }

std::string TrimBlanks(std::string s)
{
    // For a string of blanks only, find_last_not_of gives npos, and npos + 1 wraps to 0, so the
    // whole string is erased.
    s.erase(s.find_last_not_of(' ') + 1);
    s.erase(0, s.find_first_not_of(' ') == std::string::npos ? s.size() : s.find_first_not_of(' '));
    return s;
}
} // namespace

// ---- field maps and access ---------------------------------------------------------

int CDBTableBase::RebuildFieldMaps()
{
    // BuildFieldMaps only adds or overwrites entries, so without this a column that is gone would
    // keep its old pointer.
    plainFields.clear();
    memoFields.clear();
    tagMap.clear();
    ClearNameSlots();
    return BuildFieldMaps();
}

int CDBTableBase::BuildFieldMaps()
{
    // Raised before the first early return, so the number moves even when the build fails.
    // RebuildFieldMaps raises it twice, so compare it for change and not for its distance.
    ++fieldMapsVersion;
    if (!data)
        return NotOpen();
    // Columns are numbered from 1, and the last number is the column count itself.
    for (int j = 1; j <= d4numFields(data); ++j)
    {
        FIELD4* field = d4fieldJ(data, j);
        if (!field)
            return core->SetCodebaseError(e4field);
        // Types M and X land in the memo map alone: GetField does not find them, and GetMemoField
        // finds nothing else.
        const int type = f4type(field);
        (type == 'M' || type == 'X' ? memoFields : plainFields)[f4name(field)] = field;
    }
    for (TAG4* tag = d4tagNext(data, nullptr); tag; tag = d4tagNext(data, tag))
        tagMap[t4alias(tag)] = tag;
    return DB_OK;
}

namespace
{
// Tries the name as given first, without building a string, and only on a miss a copy without
// outer blanks, so " NAME " still finds "NAME". Null comes back for a null or unknown name.
template <class Map>
auto LookUp(const Map& map, const char* name) -> typename Map::mapped_type
{
    if (!name)
        return nullptr;
    auto it = map.find(std::string_view(name));
    if (it != map.end())
        return it->second;
    it = map.find(TrimBlanks(name));
    return it == map.end() ? nullptr : it->second;
}
} // namespace

namespace
{
// The first of the name's slots: literals lie packed next to each other, so
// their addresses are mixed before they choose.
template <std::size_t Slots>
std::size_t FirstSlotOf(const char* name)
{
    // For a power of two this is the number of index bits: 64 slots give 6 bits, and the shift by
    // 58 leaves 0 to 63. The assertion refuses other sizes.
    constexpr int kSlotBits = std::countr_zero(Slots);
    static_assert((std::size_t(1) << kSlotBits) == Slots);
    return std::size_t((std::uint64_t(reinterpret_cast<std::uintptr_t>(name)) * 0x9E3779B97F4A7C15ull) >>
                       (64 - kSlotBits));
}

// Column names are short: compared in line, without a call.
bool SameName(const char* a, const char* b)
{
    // "NAME" and "NAMES" part where one has its end mark and the other an S, so a prefix does not
    // count as equal.
    for (;; ++a, ++b)
    {
        if (*a != *b)
            return false;
        if (!*a)
            return true;
    }
}

// Looks in the few slots the name's address leads to, then in the map, and keeps what it found.
// The address alone proves nothing, since a caller may reuse a buffer for another name; the text
// is therefore compared with the item's own name as well. A name with extra blanks fails that test
// and goes to the map each time.
template <std::size_t Slots, class Map, class NameOf>
auto Remembered(CDBTableBase::NameSlot (&slots)[Slots], unsigned& turn, const Map& map, const char* name,
                NameOf nameOf) -> typename Map::mapped_type
{
    using Item = typename Map::mapped_type;
    using Table = CDBTableBase;
    if (!name)
        return nullptr;
    const std::size_t first = FirstSlotOf<Slots>(name);
    for (std::size_t way = 0; way < Table::kNameWays; ++way)
    {
        const Table::NameSlot& slot = slots[(first + way) % Slots];
        if (slot.name == name && slot.item && SameName(slot.itemName, name))
            return static_cast<Item>(slot.item);
    }
    Item item = LookUp(map, name);
    // Misses are not kept, so an unknown name is searched for in the map at each call.
    if (!item)
        return item;
    // An empty slot of the name's, else each in turn.
    std::size_t way = 0;
    while (way < Table::kNameWays && slots[(first + way) % Slots].name)
        ++way;
    // With all the name's slots taken, the turn counter picks the one to overwrite. Plain, memo
    // and tag lookups share that counter.
    if (way == Table::kNameWays)
        way = turn++ % Table::kNameWays;
    slots[(first + way) % Slots] = {name, item, nameOf(item)};
    return item;
}
} // namespace

void CDBTableBase::ClearNameSlots()
{
    ++fieldMapsVersion;
    ++generation; // a table opened or its columns changed: kept answers start again
    for (NameSlot& slot : plainSlots)
        slot = NameSlot{};
    // In this list both arrays become plain pointers, so their length has to come from
    // kOtherSlots.
    for (NameSlot* slots : {memoSlots, tagSlots})
        for (std::size_t i = 0; i < kOtherSlots; ++i)
            slots[i] = NameSlot{};
}

// Const for the caller, yet a lookup may still write a slot and move the turn counter.
FIELD4* CDBTableBase::GetField(const char* name) const
{
    return Remembered(plainSlots, nameSlotTurn, plainFields, name, [](FIELD4* f) { return f4name(f); });
}
FIELD4* CDBTableBase::GetMemoField(const char* name) const
{
    return Remembered(memoSlots, nameSlotTurn, memoFields, name, [](FIELD4* f) { return f4name(f); });
}
TAG4* CDBTableBase::GetTag(const char* name) const
{
    return Remembered(tagSlots, nameSlotTurn, tagMap, name, [](TAG4* t) { return t4alias(t); });
}

INT64 CDBTableBase::GetInt64(const char* name) const { return Int64Of(GetField(name)); }

void CDBTableBase::SetInt64(const char* name, INT64 value) { SetInt64Of(GetField(name), value); }

INT64 CDBTableBase::Int64Of(FIELD4* field) { return field ? f4int64(field) : 0; }

// The value travels as a double, which holds whole numbers exactly up to 2^53, or
// 9007199254740992.
void CDBTableBase::SetInt64Of(FIELD4* field, INT64 value)
{
    if (field)
        f4assignDouble(field, double(value));
}

int CDBTableBase::GetInt(const char* name) const
{
    FIELD4* field = GetField(name);
    return field ? f4int(field) : 0;
}

void CDBTableBase::SetInt(const char* name, int value)
{
    if (FIELD4* field = GetField(name))
        f4assignInt(field, value);
}

std::string CDBTableBase::GetStringA(const char* name) const
{
    FIELD4* field = GetField(name);
    return field ? f4strTrim(field) : std::string();
}

void CDBTableBase::GetString(const char* name, CString& text) const { text = GetString(name); }

CString CDBTableBase::GetString(const char* name) const { return StringOf(GetField(name)); }

CString CDBTableBase::StringOf(FIELD4* field)
{
    if (!field)
        return CString();
    // Text stored as it stands goes from the record buffer to UTF-16 without a copy between.
    if (std::string_view text; f4strTrimView(field, text))
        return CString(win32::Utf8ToUtf16(text));
    return Widen(f4strTrim(field));
}

namespace
{
// The limit is the column's width in bytes, not characters: a column of 10 bytes has room for five
// letters of two bytes each.
void AssignCut(FIELD4* field, const std::string& utf8)
{
    if (!field)
        return;
    const std::string cut = CutUtf8(utf8, std::size_t(f4len(field)));
    f4assignN(field, cut.data(), unsigned(cut.size()));
}
} // namespace

void CDBTableBase::SetStringA(const char* name, const std::string& utf8) { AssignCut(GetField(name), utf8); }

void CDBTableBase::SetStringAOf(FIELD4* field, const std::string& utf8) { AssignCut(field, utf8); }

void CDBTableBase::SetString(const char* name, const WCHAR* text) { SetStringA(name, Narrow(text)); }

void CDBTableBase::SetStringOf(FIELD4* field, const WCHAR* text)
{
    if (field)
        AssignCut(field, Narrow(text));
}

// Unlike AssignCut, this applies no width limit, because a memo's length is not bound to the
// column's width in the record.
void CDBTableBase::SetMemoOf(FIELD4* field, const WCHAR* text)
{
    if (!field)
        return;
    const std::string utf8 = Narrow(text);
    f4memoAssignN(field, utf8.data(), unsigned(utf8.size()));
}

void CDBTableBase::GetMemo(const char* name, CString& text) const { text = GetMemo(name); }

CString CDBTableBase::GetMemo(const char* name) const
{
    FIELD4* field = GetMemoField(name);
    return field ? Widen(std::string(f4memoPtr(field), f4memoLen(field))) : CString();
}

void CDBTableBase::SetMemo(const char* name, const WCHAR* text) { SetMemoOf(GetMemoField(name), text); }

std::string CDBTableBase::GetMemoBytes(const char* name) const
{
    FIELD4* field = GetMemoField(name);
    return field ? std::string(f4memoPtr(field), f4memoLen(field)) : std::string();
}

// A null pointer stores an empty memo, whatever length came with it.
void CDBTableBase::SetMemoBytes(const char* name, const void* bytes, DWORD length)
{
    if (FIELD4* field = GetMemoField(name))
        f4memoAssignN(field, static_cast<const char*>(bytes), bytes ? length : 0);
}

// With useNow set, the caller's time is overwritten with the present UTC time, so it is output as
// well as input. A null field stands for the "TS" column. If that is missing too, nothing is
// stored, but the status still tells whether the time could be converted.
int CDBTableBase::SetDateTime(FILETIME& time, FIELD4* field, int useNow)
{
    if (useNow)
    {
        // The leading :: is needed below, because the class has a GetSystemTime of its own that
        // reads a column.
        SYSTEMTIME st{};
        ::GetSystemTime(&st);
        time = FILETIME{};
        if (st.wYear || st.wMonth || st.wDay)
            ::SystemTimeToFileTime(&st, &time);
    }
    FIELD4* target = field ? field : GetField("TS");
    // A date-time column takes the value its text would give, without the text.
    if (target && (f4type(target) == 'T' || f4type(target) == '7'))
    {
        long day = 0, ms = 0;
        const int status = DateTimeValue(time, day, ms);
        if (status == DB_OK)
            f4assignDateTime(target, day, ms);
        return status;
    }
    std::string text;
    const int status = FormatDateTime(time, text);
    if (status == DB_OK && target)
        f4assign(target, text.c_str());
    return status;
}

// An unknown name is refused here; passed on as a null field it would make SetDateTime write to
// "TS" instead.
int CDBTableBase::SetDateTimeByName(const char* name, const FILETIME& time)
{
    FILETIME t = time;
    FIELD4* field = GetField(name);
    return field ? SetDateTime(t, field, 0) : DB_BAD_ARGUMENT;
}

// The column holds two little-endian numbers of four bytes, the day and then the milliseconds of
// that day. The result is 1 in every case, so an empty or unusable column shows only as a zero
// time.
int CDBTableBase::GetDateTime(FILETIME& time, FIELD4* field) const
{
    time = FILETIME{};
    static constexpr const char* kStamp[] = {"TS"};
    FIELD4* source = field ? field : FieldsOf(stampColumn, kStamp)[0];
    if (!source || f4len(source) < 8)
        return 1;
    const char* raw = f4ptr(source);
    // A day from 1601 to 9999 and a time inside the day are the file time's
    // days and milliseconds as they stand; anything else goes by the parts
    // below, which answer 0 for what the file time cannot hold.
    constexpr std::uint32_t kFirstDay = 2305814, kLastDay = 5373484; // 1601-01-01, 9999-12-31
    constexpr std::uint32_t kMsPerDay = 86400000;
    constexpr ULONGLONG kTicksPerMs = 10000, kTicksPerDay = kTicksPerMs * kMsPerDay;
    const std::uint32_t day = Blank4(raw) ? 0 : Le32(raw), ms = Blank4(raw + 4) ? 0 : Le32(raw + 4);
    if (day >= kFirstDay && day <= kLastDay && ms < kMsPerDay)
    {
        // One day and 1500 ms after the first day make 864000000000 + 15000000 = 864015000000
        // ticks, split into 201 for the high half and 726573504 for the low one.
        const ULONGLONG ticks = ULONGLONG(day - kFirstDay) * kTicksPerDay + ULONGLONG(ms) * kTicksPerMs;
        time = FILETIME{DWORD(ticks & 0xFFFFFFFFu), DWORD(ticks >> 32)};
        return 1;
    }
    SYSTEMTIME st{};
    if (!Blank4(raw) && Le32(raw) != 0)
    {
        int y = 0, m = 0, d = 0;
        if (date4parts(long(Le32(raw)), &y, &m, &d) && y >= 0 && y <= 9999)
            st.wYear = WORD(y), st.wMonth = WORD(m), st.wDay = WORD(d);
    }
    if (!Blank4(raw + 4) && Le32(raw + 4) != 0)
    {
        const std::uint32_t ms = Le32(raw + 4);
        const std::uint32_t hours = ms / 3600000;
        st.wHour = WORD(hours >= 100 ? 0 : hours);
        // 5025678 ms come apart as 1 hour, 83 % 60 = 23 minutes, 5025 % 60 = 45 seconds and 678
        // ms.
        st.wMinute = WORD(ms / 60000 % 60);
        st.wSecond = WORD(ms / 1000 % 60);
        st.wMilliseconds = WORD(ms % 1000);
    }
    if (!::SystemTimeToFileTime(&st, &time))
        time = FILETIME{};
    return 1;
}

FILETIME CDBTableBase::GetDateTimeByName(const char* name) const
{
    FILETIME time{};
    if (FIELD4* field = GetField(name))
        GetDateTime(time, field);
    return time;
}

int CDBTableBase::GetSystemTime(SYSTEMTIME& st, FIELD4* field) const
{
    FILETIME time{};
    GetDateTime(time, field);
    FileTimeToSystemTimeOrZero(time, st);
    return 1;
}

// Negative when the given time is earlier than the stored one, 0 when equal, positive when later.
// An empty column counts as time zero.
int CDBTableBase::CompareDateTime(const FILETIME& time, FIELD4* field) const
{
    FILETIME stored{};
    GetDateTime(stored, field);
    return ::CompareFileTime(&time, &stored);
}
