// The ".search" file: its writer and its reader.
#include "Products/Lumio/browse/search/SavedSearch.h"

#include "Platform/win32/Files.h"
#include "Platform/win32/KernelObject.h"

#include <cstring>

namespace
{
// Turns a SavedSearch into little-endian bytes and back, and moves those bytes to and from disk.
// The layout is a 12-byte header (magic, version, record count) followed by records, each with a
// type, a payload length and the payload. The Put and Get helpers are mirror pairs: a change in
// one needs the same change in the other, or files already saved read back wrongly.
// WriteSavedSearchBytes and ReadSavedSearchBytes work on memory alone; the two file functions wrap
// them, writing by way of a temporary file.
constexpr size_t kHeaderSize = 12;
constexpr size_t kRecordHeadSize = 8;
constexpr size_t kOptionsSize = 12;
constexpr size_t kCriterionHeadSize = 12;

// Lowest byte first, whatever the machine's own order: 0x01020304 goes out as 04 03 02 01.
void PutU32(std::vector<BYTE>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(BYTE(value >> (8 * i)));
}
void PutI32(std::vector<BYTE>& out, int32_t value) { PutU32(out, uint32_t(value)); }
void PutU16(std::vector<BYTE>& out, uint16_t value)
{
    out.push_back(BYTE(value));
    out.push_back(BYTE(value >> 8));
}
// Each byte is widened before the shift, so a top byte of 0x80 or more does not run into the sign
// bit of an int. The caller must have checked that four bytes are there.
uint32_t GetU32(const BYTE* at) { return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24; }
int32_t GetI32(const BYTE* at) { return int32_t(GetU32(at)); }
uint16_t GetU16(const BYTE* at) { return uint16_t(at[0] | at[1] << 8); }

// Each string and its 0 unit, then one more 0 unit.
void PutStringList(std::vector<BYTE>& out, const std::vector<std::u16string>& strings)
{
    // The reader takes an empty string for the end of the list, so the strings must be non-empty
    // and hold no 0 unit. The list "ab", "c" becomes the units a b 0 c 0 0, 12 bytes.
    for (const std::u16string& s : strings)
    {
        for (const char16_t unit : s)
            PutU16(out, uint16_t(unit));
        PutU16(out, 0);
    }
    PutU16(out, 0);
}

// The strings up to the first empty one, each bounded by the units there are.
std::vector<std::u16string> GetStringList(const BYTE* bytes, size_t size)
{
    std::vector<std::u16string> strings;
    // An odd last byte is dropped here. A list cut off before its end marks is still accepted: the
    // units a b 0 c give "ab" and "c".
    const size_t units = size / 2;
    size_t at = 0;
    while (at < units)
    {
        std::u16string s;
        while (at < units && GetU16(bytes + 2 * at) != 0)
            s.push_back(char16_t(GetU16(bytes + 2 * at++)));
        if (s.empty())
            break;
        strings.push_back(std::move(s));
        ++at; // its 0 unit
    }
    return strings;
}

// The length counts the payload only, not the 8 bytes of the head: the 12-byte options record
// takes 20 bytes in all.
void PutRecord(std::vector<BYTE>& out, int32_t type, const std::vector<BYTE>& payload)
{
    PutI32(out, type);
    PutI32(out, int32_t(payload.size()));
    out.insert(out.end(), payload.begin(), payload.end());
}

// ---- the values of each criterion type ----
void PutValue(std::vector<BYTE>& out, const SYSTEMTIME& t)
{
    for (const WORD w : {t.wYear, t.wMonth, t.wDayOfWeek, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds})
        PutU16(out, w);
}
void PutValue(std::vector<BYTE>& out, const SavedSearchRational& r)
{
    PutI32(out, r.numerator);
    PutI32(out, r.denominator);
}
void PutValue(std::vector<BYTE>& out, uint32_t v) { PutU32(out, v); }
void PutValue(std::vector<BYTE>& out, double v)
{
    // The bit pattern is copied, not converted, so the value comes back exactly; the low half goes
    // first.
    uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    PutU32(out, uint32_t(bits));
    PutU32(out, uint32_t(bits >> 32));
}
// The order of the fields must match the list in PutValue, day of week before day.
void GetValue(const BYTE* at, SYSTEMTIME& t)
{
    WORD* fields[] = {&t.wYear, &t.wMonth, &t.wDayOfWeek, &t.wDay, &t.wHour, &t.wMinute, &t.wSecond, &t.wMilliseconds};
    for (int i = 0; i < 8; ++i)
        *fields[i] = GetU16(at + 2 * i);
}
void GetValue(const BYTE* at, SavedSearchRational& r)
{
    r.numerator = GetI32(at);
    r.denominator = GetI32(at + 4);
}
void GetValue(const BYTE* at, uint32_t& v) { v = GetU32(at); }
void GetValue(const BYTE* at, double& v)
{
    const uint64_t bits = uint64_t(GetU32(at)) | uint64_t(GetU32(at + 4)) << 32;
    std::memcpy(&v, &bits, sizeof v);
}
// Every value type that Read steps through needs a width of its own, equal to the bytes its
// PutValue writes. With the 0 given here the loop in Read would never move forward.
template <class T> constexpr size_t kWidth = 0;
template <> constexpr size_t kWidth<SYSTEMTIME> = 16;
template <> constexpr size_t kWidth<SavedSearchRational> = 8;
template <> constexpr size_t kWidth<uint32_t> = 4;
template <> constexpr size_t kWidth<double> = 8;
} // namespace

// Dividing as doubles keeps the fraction: 1 over 200 gives 0.005. With a denominator of 0, out is
// left untouched.
bool SavedSearchRational::GetValue(double& out) const
{
    if (denominator == 0)
        return false;
    out = double(numerator) / double(denominator);
    return true;
}

// Appends to out without clearing it, since WriteSavedSearchBytes has already put the criterion's
// head there. A false answer, given for an empty text list, makes the whole save fail.
template <class T> bool SavedSearchAdv<T>::Write(std::vector<BYTE>& out) const
{
    if constexpr (std::is_same_v<T, std::u16string>)
    {
        if (values.empty())
            return false; // no list is written empty
        PutStringList(out, values);
    }
    else
    {
        if (valueType == kSavedNoValue)
            return true;
        for (const T& value : values)
            PutValue(out, value);
    }
    return true;
}

// Types other than text are taken in whole values: 40 bytes of dates give two values of 16 bytes,
// and the last 8 bytes are ignored. Fewer bytes than one value is a failure, and values is then
// empty.
template <class T> bool SavedSearchAdv<T>::Read(const BYTE* bytes, size_t size)
{
    values.clear();
    if constexpr (std::is_same_v<T, std::u16string>)
    {
        values = GetStringList(bytes, size);
        return true;
    }
    else
    {
        constexpr size_t width = kWidth<T>;
        if (size < width)
            return false;
        for (size_t at = 0; at + width <= size; at += width)
        {
            T value{};
            GetValue(bytes + at, value);
            values.push_back(value);
        }
        return true;
    }
}

template struct SavedSearchAdv<std::u16string>;
template struct SavedSearchAdv<SYSTEMTIME>;
template struct SavedSearchAdv<SavedSearchRational>;
template struct SavedSearchAdv<uint32_t>;
template struct SavedSearchAdv<double>;

// A criterion without a value shares the unsigned class; its valueType tells Write and
// ReadSavedSearchBytes to leave the values alone. An unknown value type gives null, which the
// caller must test for.
std::unique_ptr<SavedSearchAdvBase> MakeSavedCriterion(int32_t fieldId, int32_t oper, int32_t valueType)
{
    switch (valueType)
    {
    case kSavedNoValue:
    case kSavedUnsigned: return std::make_unique<SavedUnsignedCriterion>(fieldId, oper, valueType);
    case kSavedText: return std::make_unique<SavedTextCriterion>(fieldId, oper, valueType);
    case kSavedDateTime: return std::make_unique<SavedDateCriterion>(fieldId, oper, valueType);
    case kSavedRational: return std::make_unique<SavedRationalCriterion>(fieldId, oper, valueType);
    case kSavedReal: return std::make_unique<SavedRealCriterion>(fieldId, oper, valueType);
    default: return nullptr;
    }
}

// Each criterion is cloned, so the two searches share none. The self test is needed because
// clearing criteria would otherwise destroy the source before it is copied.
SavedSearch& SavedSearch::operator=(const SavedSearch& other)
{
    if (this == &other)
        return *this;
    fileName = other.fileName;
    folders = other.folders;
    categories = other.categories;
    words = other.words;
    quickFlags = other.quickFlags;
    scope = other.scope;
    basicOptions = other.basicOptions;
    criteria.clear();
    for (const auto& criterion : other.criteria)
        criteria.push_back(criterion->Clone());
    return *this;
}

// Empty lists get no record; the reader starts from an empty search, so they come back empty. On
// false, out holds an unfinished file whose count is still 0 and must not be used.
bool WriteSavedSearchBytes(const SavedSearch& search, std::vector<BYTE>& out)
{
    out.clear();
    PutU32(out, SavedSearch::kMagic);
    PutU32(out, SavedSearch::kVersion);
    PutI32(out, 0); // the count, once known
    // Starts at 1 for the options record, which is written every time; with a file name and two
    // criteria it ends at 4.
    int32_t count = 1;
    std::vector<BYTE> payload;
    PutU32(payload, search.quickFlags);
    PutU32(payload, search.scope);
    PutU32(payload, search.basicOptions);
    PutRecord(out, SavedSearch::kRecordOptions, payload);
    const auto putList = [&](int32_t type, const std::vector<std::u16string>& strings) {
        if (strings.empty())
            return;
        payload.clear();
        PutStringList(payload, strings);
        PutRecord(out, type, payload);
        ++count;
    };
    if (!search.fileName.empty())
        putList(SavedSearch::kRecordFileName, {search.fileName});
    putList(SavedSearch::kRecordWords, search.words);
    putList(SavedSearch::kRecordCategories, search.categories);
    putList(SavedSearch::kRecordFolders, search.folders);
    for (const auto& criterion : search.criteria)
    {
        payload.clear();
        PutI32(payload, criterion->fieldId);
        PutI32(payload, criterion->oper);
        PutI32(payload, criterion->valueType);
        if (!criterion->Write(payload))
            return false;
        PutRecord(out, SavedSearch::kRecordCriterion, payload);
        ++count;
    }
    // Encoded through PutI32, so the count copied over offset 8 has the same byte order as the
    // rest.
    const std::vector<BYTE> counted = [&] {
        std::vector<BYTE> bytes;
        PutI32(bytes, count);
        return bytes;
    }();
    std::memcpy(out.data() + 8, counted.data(), 4);
    return true;
}

// False means an unusable header or a record head cut off; in the second case out may hold the
// records before the cut. Other damage ends the reading with true, and what was read up to there
// is kept. A repeated list record replaces the earlier list, while criteria add up.
bool ReadSavedSearchBytes(const BYTE* bytes, size_t size, SavedSearch& out)
{
    out = SavedSearch();
    if (!bytes || size < kHeaderSize || GetU32(bytes) != SavedSearch::kMagic)
        return false;
    const int32_t count = GetI32(bytes + 8);
    if (count <= 0)
        return false;
    size_t at = kHeaderSize;
    for (int32_t record = 0; record < count; ++record)
    {
        // The offset never passes size, because each payload is checked against what is left
        // before it is stepped over, so this subtraction cannot wrap. A count larger than the
        // number of records present ends here.
        if (size - at < kRecordHeadSize)
            return false; // a record head cut off
        const int32_t type = GetI32(bytes + at);
        const int32_t length = GetI32(bytes + at + 4);
        at += kRecordHeadSize;
        // A size that is negative or runs past the end ends the reading.
        if (length < 0 || size_t(length) > size - at)
            return true;
        const BYTE* payload = bytes + at;
        const size_t payloadSize = size_t(length);
        at += payloadSize;
        // Unknown types and empty records use up one of the count but change nothing; the offset
        // has already moved past them.
        if (type < SavedSearch::kRecordOptions || type > SavedSearch::kRecordCriterion || payloadSize == 0)
            continue;
        switch (type)
        {
        case SavedSearch::kRecordOptions:
            if (payloadSize < kOptionsSize)
                return true;
            out.quickFlags = GetU32(payload);
            out.scope = GetU32(payload + 4);
            out.basicOptions = GetU32(payload + 8);
            break;
        case SavedSearch::kRecordFileName:
        {
            const std::vector<std::u16string> names = GetStringList(payload, payloadSize);
            out.fileName = names.empty() ? std::u16string() : names.front();
            break;
        }
        case SavedSearch::kRecordWords: out.words = GetStringList(payload, payloadSize); break;
        case SavedSearch::kRecordCategories: out.categories = GetStringList(payload, payloadSize); break;
        case SavedSearch::kRecordFolders: out.folders = GetStringList(payload, payloadSize); break;
        case SavedSearch::kRecordCriterion:
        {
            if (payloadSize < kCriterionHeadSize)
                return true;
            std::unique_ptr<SavedSearchAdvBase> criterion =
                MakeSavedCriterion(GetI32(payload), GetI32(payload + 4), GetI32(payload + 8));
            if (!criterion)
                break; // a value type of no kind: skipped
            if (criterion->valueType != kSavedNoValue &&
                !criterion->Read(payload + kCriterionHeadSize, payloadSize - kCriterionHeadSize))
                return true; // its values cannot be read: the reading ends without it
            out.criteria.push_back(std::move(criterion));
            break;
        }
        default: break;
        }
    }
    return true;
}

bool WriteSavedSearchFile(const std::u16string& path, const SavedSearch& search)
{
    std::vector<BYTE> bytes;
    if (!WriteSavedSearchBytes(search, bytes))
        return false;
    // The temporary file is made in the target's own folder, so the final move stays within one
    // folder. "/a/x.search" gives "/a", "/x.search" gives "/", and a bare name gives ".".
    const size_t slash = path.find_last_of(u'/');
    const std::u16string folder = slash == std::u16string::npos ? u"." : path.substr(0, slash == 0 ? 1 : slash);
    WCHAR temporary[MAX_PATH] = {};
    if (!GetTempFileNameW(folder.c_str(), u"srch", 0, temporary))
        return false;
    HANDLE file = CreateFileW(temporary, GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE)
    {
        DeleteFileW(temporary);
        return false;
    }
    DWORD written = 0;
    // A short write counts as a failure. The target is replaced only once the bytes are flushed
    // and the file is closed, so a failure before that leaves an earlier file as it was.
    const BOOL wrote = WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr) &&
                       written == bytes.size() && FlushFileBuffers(file);
    const BOOL closed = CloseHandle(file);
    if (!wrote || !closed || !MoveFileExW(temporary, path.c_str(), MOVEFILE_REPLACE_EXISTING))
    {
        DeleteFileW(temporary);
        return false;
    }
    return true;
}

bool ReadSavedSearchFile(const std::u16string& path, SavedSearch& out)
{
    out = SavedSearch();
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    std::vector<BYTE> bytes;
    BYTE chunk[16384];
    DWORD got = 0;
    BOOL ok = TRUE;
    // A successful read of 0 bytes is the end of the file; ok turns false only on a failed read,
    // and then nothing is parsed. An empty file gets as far as the header check, which refuses it.
    while ((ok = ReadFile(file, chunk, sizeof chunk, &got, nullptr)) && got > 0)
        bytes.insert(bytes.end(), chunk, chunk + got);
    CloseHandle(file);
    if (!ok)
        return false;
    return ReadSavedSearchBytes(bytes.data(), bytes.size(), out);
}
