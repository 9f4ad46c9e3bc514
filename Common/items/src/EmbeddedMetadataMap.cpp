#include "Common/items/EmbeddedMetadataMap.h"

#include "Common/imaging/Image.h"
#include "Common/items/DirEntry.h"
#include "Common/metadata/MetadataHandler.h"
#include "Common/plugins/MetadataList.h"
#include "Platform/win32/Time.h"
#include "Platform/win32/Utf.h"

#include <cstring>
#include <string>

namespace
{
enum
{
    kFieldComment = 52,
    kExifFirst = 49,
    kExifLast = 156,
    kMakerNoteFirst = 181,
    kMakerNoteLast = 349,
    kMakerNoteTag = 37500,
};

// The EXIF value kinds of the plug-in interface.
enum
{
    kByte = 1,
    kAscii = 2,
    kShort = 3,
    kLong = 4,
    kRational = 5,
    kSByte = 6,
    kUndefined = 7,
    kSShort = 8,
    kSLong = 9,
    kSRational = 10,
};

uint32_t TypeSize(uint16_t type)
{
    switch (type)
    {
    case kByte:
    case kAscii:
    case kSByte:
    case kUndefined:
        return 1;
    case kShort:
    case kSShort:
        return 2;
    case kLong:
    case kSLong:
        return 4;
    case kRational:
    case kSRational:
        return 8;
    default:
        return 0;
    }
}

// The entry's bytes (little-endian), checked against its count; null when
// they are missing or the size does not add up.
const uint8_t* Bytes(const MD_ExifEntry* e, size_t& size)
{
    const uint64_t bytes = uint64_t(e->count) * TypeSize(e->type);
    if (bytes == 0 || bytes > (uint64_t(1) << 24))
        return nullptr;
    size = size_t(bytes);
    return bytes <= 4 ? e->value.bytes : static_cast<const uint8_t*>(e->value.block);
}

uint32_t U32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// The first value as a number; false for text and unknown kinds.
bool FirstNumber(const MD_ExifEntry* e, INT64& numerator, INT64& denominator)
{
    size_t size = 0;
    const uint8_t* p = Bytes(e, size);
    if (!p)
        return false;
    denominator = 1;
    switch (e->type)
    {
    case kByte:
    case kUndefined:
        numerator = p[0];
        return true;
    case kSByte:
        numerator = int8_t(p[0]);
        return true;
    case kShort:
        numerator = U16(p);
        return true;
    case kSShort:
        numerator = int16_t(U16(p));
        return true;
    case kLong:
        numerator = U32(p);
        return true;
    case kSLong:
        numerator = int32_t(U32(p));
        return true;
    case kRational:
        numerator = U32(p);
        denominator = U32(p + 4);
        return true;
    case kSRational:
        numerator = int32_t(U32(p));
        denominator = int32_t(U32(p + 4));
        return true;
    default:
        return false;
    }
}

std::string Trimmed(std::string s)
{
    const size_t first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const size_t last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

// An ASCII entry's text up to its first NUL, at most `limit` bytes.
std::string AsciiText(const MD_ExifEntry* e, size_t limit)
{
    size_t size = 0;
    const uint8_t* p = Bytes(e, size);
    if (!p || e->type != kAscii)
        return {};
    size_t n = 0;
    while (n < size && n < limit && p[n])
        ++n;
    return std::string(reinterpret_cast<const char*>(p), n);
}

// "YYYY:MM:DD HH:MM:SS" as written, without a time-zone change; false for
// a blank or malformed date.
bool ParseExifDate(const std::string& text, FILETIME& out)
{
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    if (std::sscanf(text.c_str(), "%4d:%2d:%2d %2d:%2d:%2d", &y, &mo, &d, &h, &mi, &s) < 3)
        return false;
    if (y < 1601 || mo < 1 || mo > 12 || d < 1 || d > 31 || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 60)
        return false;
    SYSTEMTIME st{};
    st.wYear = WORD(y), st.wMonth = WORD(mo), st.wDay = WORD(d);
    st.wHour = WORD(h), st.wMinute = WORD(mi), st.wSecond = WORD(s);
    return SystemTimeToFileTime(&st, &out) != 0;
}

// The text of a value for a lookup-list field: the decimal of the first
// number, or the trimmed ASCII text, at most 40 characters.
constexpr size_t kShortTextLimit = 40;
constexpr size_t kTextLimit = 10240;

std::string ShortText(const MD_ExifEntry* e)
{
    INT64 numerator = 0, denominator = 1;
    if (e->type == kAscii)
        return Trimmed(AsciiText(e, kShortTextLimit));
    if (!FirstNumber(e, numerator, denominator))
        return {};
    return denominator == 1 ? std::to_string(numerator) : std::to_string(numerator) + "/" + std::to_string(denominator);
}

// A value of a lookup-list field from its text: the list's item, else a
// new item registered with the catalog (a value read from the file is kept
// even when the list did not know it yet).
bool LookupValue(CMetadataHandler* handler, const MetadataField* field, const std::string& text, MetadataValue& value)
{
    if (text.empty())
        return false;
    const std::u16string wide = win32::Utf8ToUtf16(text);
    value.SetLookupKey(field, wide.c_str());
    MetadataItemList list;
    if (value.GetList(list))
        return true;
    CDBLookupListItemRec record;
    if (!handler || !handler->GetTagInfo(field->GetTag(), wide.c_str(), record))
        return false;
    MetadataItemList added;
    added.items.push_back(record);
    return value.SetList(field, added);
}

// The entry as a value of the field's data type; false when the entry gives
// none.
bool ToValue(CMetadataHandler* handler, const MetadataField* field, const MD_ExifEntry* e, MetadataValue& value)
{
    INT64 numerator = 0, denominator = 1;
    switch (field->GetDataType())
    {
    case MetadataInteger:
    case MetadataBoolean:
        return FirstNumber(e, numerator, denominator) && denominator != 0 &&
               value.SetInteger(field, static_cast<int>(numerator / denominator));
    case MetadataDouble:
        return FirstNumber(e, numerator, denominator) && denominator != 0 &&
               value.SetDouble(field, double(numerator) / double(denominator));
    case MetadataDateTime: {
        FILETIME t{};
        return ParseExifDate(AsciiText(e, kTextLimit), t) && value.SetDateTime(field, t);
    }
    case MetadataString:
    case MetadataMemo: {
        std::string text;
        if (e->type == kAscii)
            text = Trimmed(AsciiText(e, kTextLimit));
        else if (FirstNumber(e, numerator, denominator))
            text = denominator == 1 ? std::to_string(numerator)
                                    : std::to_string(numerator) + "/" + std::to_string(denominator);
        return !text.empty() && value.SetString(field, win32::Utf8ToUtf16(text).c_str());
    }
    case MetadataSingleLookupList:
        return LookupValue(handler, field, ShortText(e), value);
    case MetadataRational:
        if ((e->type == kRational || e->type == kSRational) && FirstNumber(e, numerator, denominator))
            return value.SetRational(field, static_cast<int>(numerator), static_cast<int>(denominator));
        if (e->type == kShort && e->count == 1 && FirstNumber(e, numerator, denominator))
            return value.SetRational(field, static_cast<int>(numerator), 1);
        return value.SetRational(field, 0, 0);
    default:
        return false;
    }
}

void Store(const DirEntryRefCountPtr& entry, int field, const MetadataValue& value, int writeFlags)
{
    entry->SetMetadataValue(field, value, writeFlags, 0);
}

bool KnownType(Image* image)
{
    if (!image)
        return false;
    const int type = image->GetImageType();
    return type != 0 && type != 1;
}

void ClearRule(const DirEntryRefCountPtr& entry, CMetadataHandler* handler, int fieldId, int clearMode, bool seen,
               int writeFlags)
{
    if ((clearMode == 0 || clearMode == 4) && fieldId != -1 && !seen && handler)
    {
        MetadataValue empty;
        empty.SetEmpty(handler->GetTagField(fieldId));
        Store(entry, fieldId, empty, writeFlags);
    }
}
} // namespace

bool CEmbeddedMetadataMap::ReadExifMetadata(Image* image, const DirEntryRefCountPtr& entry, int fieldId,
                                            CMetadataHandler* handler, int clearMode, int writeFlags)
{
    if (entry.IsNull() || !KnownType(image))
        return false;
    MD_MetadataList* list = image->GetMetadata(-1, &MDKIND_EXIF);
    if (!list)
        return false;
    const auto* first = static_cast<const MD_ExifEntry*>(FindMetadataItemByKey(list, MDKIND_EXIF));
    if (!first)
    {
        list->vtbl->Release(list);
        return false;
    }
    bool seen = false;
    for (const MD_ExifEntry* e = first; e; e = e->next)
    {
        if (e->tag == kMakerNoteTag)
            continue;
        int field = -1;
        if (!handler || !handler->TagFromSourceCode(SourceExif, e->tag, &field) || field < 0)
            continue;
        if (fieldId != -1 && field != fieldId)
            continue;
        const MetadataField* target = handler ? handler->GetTagField(field) : nullptr;
        MetadataValue value;
        if (!target || !ToValue(handler, target, e, value))
            continue;
        Store(entry, field, value, writeFlags);
        seen = seen || field == fieldId;
    }
    list->vtbl->Release(list);
    ClearRule(entry, handler, fieldId, clearMode, seen, writeFlags);
    return true;
}

bool CEmbeddedMetadataMap::ReadCommentField(Image* image, const DirEntryRefCountPtr& entry, int fieldId,
                                            CMetadataHandler* handler, int clearMode, int writeFlags)
{
    (void)clearMode;
    if (entry.IsNull() || !KnownType(image) || (fieldId != -1 && fieldId != kFieldComment))
        return false;
    MD_MetadataList* list = image->GetMetadata(-1, &MDKIND_COMMENT);
    if (!list)
        return false;
    uint32_t length = 0;
    const BYTE* bytes = GetMetadataBlob(list, MDKIND_COMMENT, &length);
    std::string text;
    if (bytes)
    {
        size_t n = 0;
        while (n < length && n < 10240 && bytes[n])
            ++n;
        text = Trimmed(std::string(reinterpret_cast<const char*>(bytes), n));
    }
    list->vtbl->Release(list);
    if (text.empty())
        return false;
    MetadataValue value;
    if (!handler || !value.SetString(handler->GetTagField(kFieldComment), win32::Utf8ToUtf16(text).c_str()))
        return false;
    Store(entry, kFieldComment, value, writeFlags);
    return true;
}

bool CEmbeddedMetadataMap::CollectFileMetadata(Image* image, const DirEntryRefCountPtr& entry, int fieldId,
                                               CMetadataHandler* handler, int clearMode, int writeFlags,
                                               int includeReserved, int* ownFound)
{
    (void)includeReserved;
    if (ownFound)
        *ownFound = 0;
    if (entry.IsNull())
        return false;
    if (fieldId == -1)
    {
        // Fields of the sources read below go before they are read again.
        for (int f = kExifFirst; f <= kExifLast; ++f)
            entry->ClearMetadataValue(f);
        for (int f = kMakerNoteFirst; f <= kMakerNoteLast; ++f)
            entry->ClearMetadataValue(f);
    }
    bool any = ReadExifMetadata(image, entry, fieldId, handler, clearMode, writeFlags);
    any = ReadCommentField(image, entry, fieldId, handler, clearMode, writeFlags) || any;
    return any;
}
