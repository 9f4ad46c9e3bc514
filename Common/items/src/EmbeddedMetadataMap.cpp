#include "Common/items/EmbeddedMetadataMap.h"

#include "Common/imaging/Image.h"
#include "Common/items/DirEntry.h"
#include "Common/items/DataManager.h"
#include "Common/metadata/ExifMetadata.h"
#include "Common/metadata/MakerNotes.h"
#include "Common/metadata/MetadataHandler.h"
#include "Common/plugins/MetadataList.h"
#include "Platform/win32/Time.h"
#include "Platform/win32/Utf.h"

#include <algorithm>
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
};

// Bounds of what a pass reads of one value.
constexpr int kTextLimit = 10240;
constexpr size_t kShortTextLimit = 40;

CWideString Trimmed(const std::u16string& text)
{
    const size_t first = text.find_first_not_of(u" \t\r\n");
    if (first == std::u16string::npos)
        return CWideString(u"");
    const size_t last = text.find_last_not_of(u" \t\r\n");
    return CWideString(text.substr(first, last - first + 1).c_str());
}

std::u16string DisplayText(const ExifMetadataItem& e, bool littleEndian)
{
    std::u16string buffer(kTextLimit, u'\0');
    e.GetDisplayText(buffer.data(), kTextLimit, nullptr, littleEndian);
    buffer.resize(std::char_traits<char16_t>::length(buffer.c_str()));
    return buffer;
}

// The short text of a value for a lookup-list field: the editor's text of a
// tag with enumerated values, else the display text, at most 40 characters.
std::u16string ShortText(const ExifMetadataItem& e, bool littleEndian)
{
    WCHAR edit[kShortTextLimit + 1] = {};
    if (e.GetEditText(edit, kShortTextLimit + 1))
        return edit;
    return Trimmed(DisplayText(e, littleEndian).substr(0, kShortTextLimit)).GetText();
}

// A value of a lookup-list field from its text: the list's item, else a new
// item registered with the catalog (a value read from the file is kept even
// when the list did not know it yet).
bool LookupValue(CMetadataHandler* handler, const MetadataField* field, const std::u16string& text,
                 MetadataValue& value)
{
    if (text.empty())
        return false;
    value.SetLookupKey(field, text.c_str());
    MetadataItemList list;
    if (value.GetList(list))
        return true;
    CDBLookupListItemRec record;
    if (!handler || !handler->GetTagInfo(field->GetTag(), text.c_str(), record))
        return false;
    MetadataItemList added;
    added.items.push_back(record);
    return value.SetList(field, added);
}

// The entry as a value of the field's data type; false when it gives none.
bool ToValue(CMetadataHandler* handler, const MetadataField* field, const ExifMetadataItem& e, bool littleEndian,
             MetadataValue& value)
{
    switch (field->GetDataType())
    {
    case MetadataInteger:
    case MetadataBoolean: {
        int v = 0;
        return e.GetInteger(&v) && value.SetInteger(field, v);
    }
    case MetadataDouble: {
        double v = 0;
        return e.GetDouble(&v) && value.SetDouble(field, v);
    }
    case MetadataDateTime: {
        SYSTEMTIME st{};
        FILETIME t{};
        return e.GetDateTime(&st) && SystemTimeToFileTime(&st, &t) && value.SetDateTime(field, t);
    }
    case MetadataString:
    case MetadataMemo: {
        const CWideString text = Trimmed(DisplayText(e, littleEndian));
        return text.GetLength() > 0 && value.SetString(field, text.GetText());
    }
    case MetadataSingleLookupList:
        return LookupValue(handler, field, ShortText(e, littleEndian), value);
    case MetadataRational: {
        const uint8_t* p = e.GetValuePtr();
        if ((e.type == ExifRational || e.type == ExifSRational) && p && e.count > 0)
        {
            const auto word = [p](int i) {
                return static_cast<int>(uint32_t(p[i]) | uint32_t(p[i + 1]) << 8 | uint32_t(p[i + 2]) << 16 |
                                        uint32_t(p[i + 3]) << 24);
            };
            return value.SetRational(field, word(0), word(4));
        }
        int v = 0;
        if (e.type == ExifShort && e.count == 1 && e.GetInteger(&v))
            return value.SetRational(field, v, 1);
        return value.SetRational(field, 0, 0);
    }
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

// The file name's extension is "jpg" (no case).
bool IsJpegName(const CWideString& path)
{
    const WCHAR* text = path.GetText() ? path.GetText() : u"";
    const WCHAR* dot = wcsrchr(text, u'.');
    return dot && _wcsicmp(dot + 1, u"jpg") == 0;
}

// The maker note's pairs into the fields of the maker's group.
void ReadMakerNote(Image* image, const ExifMetadata& table, const DirEntryRefCountPtr& entry, int fieldId,
                   int writeFlags, bool& seen)
{
    MD_MetadataList* list = image->GetMetadata(0, &MDKIND_MAKERNOTE_OFFSET);
    if (!list)
        return;
    const auto* offset = list->vtbl->GetCount(list) == 1
                             ? static_cast<const uint32_t*>(FindMetadataItemByKey(list, MDKIND_MAKERNOTE_OFFSET))
                             : nullptr;
    StringTable names, values;
    int code = 0;
    if (offset && DecodeMakerNote(&table, *offset, names, values, nullptr, &code, image->IsLittleEndian(),
                                  IsJpegName(entry->GetPath(FALSE))))
    {
        const MetadataSourceRow* rows = nullptr;
        int rowCount = 0;
        CMetadataHandler::GetMakerNoteRows(code, &rows, &rowCount);
        CDataManager* dm = entry->GetDataManager();
        CMetadataHandler* handler = dm ? dm->GetMetadataHandler() : nullptr;
        const int pairs = std::min(names.GetCount(), values.GetCount());
        for (int i = 0; handler && i < pairs; ++i)
        {
            int field = -1;
            if (!CMetadataHandler::FindRowTagByName(rows, rowCount, names.GetAt(i), &field))
                continue;
            if (fieldId != -1 && field != fieldId)
                continue;
            MetadataValue value;
            const CWideString text = Trimmed(values.GetAt(i) ? values.GetAt(i) : u"");
            if (!value.SetString(handler->GetTagField(field), text.GetText()))
                continue;
            Store(entry, field, value, writeFlags);
            seen = seen || field == fieldId;
        }
    }
    list->vtbl->Release(list);
}
} // namespace

bool CEmbeddedMetadataMap::ReadExifMetadata(Image* image, const DirEntryRefCountPtr& entry, int fieldId,
                                            CMetadataHandler* handler, int clearMode, int writeFlags)
{
    if (entry.IsNull() || !KnownType(image) || !handler)
        return false;
    ExifMetadata* table = image->GetExifMetadata(-1);
    if (!table)
        return false;
    bool seen = false;
    const bool littleEndian = image->IsLittleEndian();
    for (int i = 0; i < table->GetCount(); ++i)
    {
        const ExifMetadataItem& e = *table->GetAt(i);
        if (e.tag == ExifTagMakerNote)
            continue;
        int field = -1;
        if (!handler->TagFromSourceCode(SourceExif, e.tag, &field) || field < 0)
            continue;
        if (fieldId != -1 && field != fieldId)
            continue;
        const MetadataField* target = handler->GetTagField(field);
        MetadataValue value;
        if (!target || !ToValue(handler, target, e, littleEndian, value))
            continue;
        Store(entry, field, value, writeFlags);
        seen = seen || field == fieldId;
    }
    if (table->Find(ExifTagMakerNote))
        ReadMakerNote(image, *table, entry, fieldId, writeFlags, seen);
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
    CWideString text;
    if (bytes)
    {
        size_t n = 0;
        while (n < length && n < size_t(kTextLimit) && bytes[n])
            ++n;
        text = Trimmed(win32::Utf8ToUtf16(std::string(reinterpret_cast<const char*>(bytes), n)));
    }
    list->vtbl->Release(list);
    if (text.GetLength() == 0)
        return false;
    MetadataValue value;
    if (!handler || !value.SetString(handler->GetTagField(kFieldComment), text.GetText()))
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
