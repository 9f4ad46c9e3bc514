/*
 * Moves metadata between picture files and the fields of catalog entries. CollectFileMetadata
 * drives the reading: a full read first clears the fields, then the own, EXIF, IPTC, media and
 * comment passes go over the same Image. Apart from the comment pass, which fills one fixed field,
 * they map source codes to fields through the handler, convert to the field's data type and store
 * the result on the entry. The writers go the other way: they open the picture, take its table or
 * start a new one, put the values in and pass the table on to be written. Own fields can go to an
 * XMP companion instead of the picture.
 */
#include "Common/items/EmbeddedMetadataMap.h"

#include "Common/imaging/EmbeddedMetadataWriter.h"
#include "Common/imaging/Image.h"
#include "Common/items/Asset.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/metadata/ExifMetadata.h"
#include "Common/metadata/IptcMetadata.h"
#include "Common/metadata/MakerNotes.h"
#include "Common/metadata/MediaMetadata.h"
#include "Common/metadata/MetadataHandler.h"
#include "Common/metadata/VorMetadata.h"
#include "Common/metadata/XmpMapping.h"
#include "Common/metadata/XmpValueForms.h"
#include "Common/plugins/EncoderPlugIn.h"
#include "Common/plugins/MetadataList.h"
#include "Common/plugins/PlugInManager.h"
#include "Common/plugins/SpecialPlugIns.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/Format.h"
#include "Platform/win32/Time.h"
#include "Platform/win32/Utf.h"
#include "FieldIds.h"
#include "ItemSupport.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Field numbers; both ends of a range belong to it. The reserved fields 22 to 24 lie inside the
// own range 17 to 30. EXIF fields are read from 49 on but written only from 53 on, so
// WriteExifFields passes over 49 to 52.
enum : int
{
    kEmbeddedOwnFirst = 17,
    kEmbeddedOwnLast = 30,
    kReservedFirst = 22,
    kReservedLast = 24,
    kFieldUnwritten = 26,
    kExifFirst = 49,
    kExifWritableFirst = 53,
    kExifLast = 156,
    kMakerNoteFirst = 181,
    kMakerNoteLast = 349,
    kFieldReleaseDate = 359,
    kFieldDateCreated = 361,
};

// Bounds of what a pass reads of one value.
constexpr int kTextLimit = 10240;
// In characters without the closing null, which is why the buffers of this size have one more.
constexpr size_t kShortTextLimit = 40;
constexpr size_t kOwnTextLimit = 51200;
constexpr int kMinutesPerHour = 60;
// File times count in steps of 100 nanoseconds: 60 seconds x 10000000 steps make 600000000.
constexpr LONGLONG kTicksPerMinute = 600000000LL;
constexpr uint32_t kFormatDng = 0x00474E44; // "DNG"

// Blanks, tabs and line ends go from both ends and stay inside: "  a b " becomes "a b". A text of
// nothing else becomes an empty one, so callers can test the length.
CWideString Trimmed(const std::u16string& text)
{
    const size_t first = text.find_first_not_of(u" \t\r\n");
    if (first == std::u16string::npos)
        return CWideString(u"");
    const size_t last = text.find_last_not_of(u" \t\r\n");
    return CWideString(text.substr(first, last - first + 1).c_str());
}

std::string TrimmedNarrow(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

std::u16string DisplayText(const ExifMetadataItem& e, bool littleEndian)
{
    std::u16string buffer(kTextLimit, u'\0');
    e.GetDisplayText(buffer.data(), kTextLimit, nullptr, littleEndian);
    // Cuts the buffer to the text before its first null. The buffer starts as zeros and c_str()
    // closes it with a null, so the search ends even when it was filled to the last character.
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
    // The cut comes before the trimming, so a blank left at the cut end is dropped too and does
    // not make a list item of its own.
    return Trimmed(DisplayText(e, littleEndian).substr(0, kShortTextLimit)).GetText();
}

// The list item of a text: the field's own item, else a new one registered
// with the catalog; false when the text is empty or cannot be registered.
bool LookupItem(CMetadataHandler* handler, const MetadataField* field, const std::u16string& text,
                CMetaLookupItemRec& out)
{
    if (text.empty())
        return false;
    // The field's own list is searched first and needs no handler; only a text that is not in it
    // has to be registered, which does.
    if (CLookupList* list = field->GetLookupList())
        if (const CMetaLookupItemRec* found = list->FindValue(text.c_str()))
        {
            out = *found;
            return true;
        }
    // A single-choice field keeps only what the catalog listed at load: the
    // item counts once the catalog has registered it.
    if (!handler)
        return false;
    handler->AddTagLookupValue(field->GetTag(), text.c_str(), &out);
    // Registration is judged by the record it filled in: item number 0 counts as a failure, and
    // the text then gives no value.
    return out.itemId != 0;
}

// A value of a single-choice field from its text.
bool LookupValue(CMetadataHandler* handler, const MetadataField* field, const std::u16string& text,
                 MetadataValue& value)
{
    CMetaLookupItemRec record;
    if (!LookupItem(handler, field, text, record))
        return false;
    MetadataItemList list;
    list.items.push_back(record);
    return value.SetList(field, list);
}

// A list value from texts: each non-empty text's item; none, no value.
bool ListValue(CMetadataHandler* handler, const MetadataField* field,
               const std::vector<std::u16string>& texts, MetadataValue& value)
{
    MetadataItemList list;
    for (const std::u16string& text : texts)
    {
        // A fresh record for each text, so that the number of the item before cannot pass for a
        // successful registration. Texts that give no item are left out, and the rest keep their
        // order.
        CMetaLookupItemRec record;
        if (LookupItem(handler, field, text, record))
            list.items.push_back(record);
    }
    return list.GetCount() > 0 && value.SetList(field, list);
}

bool RationalValue(const MetadataField* field, const MD_ExifEntry& e, const uint8_t* p, int shortValue,
                   bool hasShort, MetadataValue& value)
{
    if ((e.type == ExifRational || e.type == ExifSRational) && p && e.count > 0)
    {
        const auto word = [p](int i)
        {
            // Puts four bytes together with the lowest first. The numerator starts at byte 0 and
            // the denominator at byte 4, so 01 00 00 00 08 00 00 00 gives 1/8. A count above 0
            // means at least these eight bytes for both rational types.
            return static_cast<int>(uint32_t(p[i]) | uint32_t(p[i + 1]) << 8 | uint32_t(p[i + 2]) << 16 |
                                    uint32_t(p[i + 3]) << 24);
        };
        return value.SetRational(field, word(0), word(4));
    }
    // A single short stands for a whole number: 8 becomes 8/1.
    if (e.type == ExifShort && e.count == 1 && hasShort)
        return value.SetRational(field, shortValue, 1);
    // Other types and missing data are passed on as 0/0, and SetRational decides whether that
    // makes a value.
    return value.SetRational(field, 0, 0);
}

// The EXIF entry as a value of the field's data type; false when it gives none.
bool ToValue(CMetadataHandler* handler, const MetadataField* field, const ExifMetadataItem& e,
             bool littleEndian, MetadataValue& value)
{
    // The field's type picks the conversion, not the type of the entry. Reading and setting are
    // joined by &&, so a value is set only from an entry that could be read. Types without a case,
    // the multiple-choice lists among them, give no value, and the caller leaves the field alone.
    switch (field->GetDataType())
    {
    case MetadataInteger:
    case MetadataBoolean:
    {
        int v = 0;
        return e.GetInteger(&v) && value.SetInteger(field, v);
    }
    case MetadataDouble:
    {
        double v = 0;
        return e.GetDouble(&v) && value.SetDouble(field, v);
    }
    case MetadataDateTime:
    {
        SYSTEMTIME st{};
        FILETIME t{};
        return e.GetDateTime(&st) && SystemTimeToFileTime(&st, &t) && value.SetDateTime(field, t);
    }
    case MetadataString:
    case MetadataMemo:
    {
        const CWideString text = Trimmed(DisplayText(e, littleEndian));
        return text.GetLength() > 0 && value.SetString(field, text.GetText());
    }
    case MetadataSingleLookupList:
        return LookupValue(handler, field, ShortText(e, littleEndian), value);
    case MetadataRational:
    {
        int v = 0;
        const bool hasShort = e.type == ExifShort && e.GetInteger(&v);
        return RationalValue(field, e, e.GetValuePtr(), v, hasShort, value);
    }
    default:
        return false;
    }
}

// The values the reading passes find, and the empty ones of ClearRule, reach the entry here. own
// is 1 for the own pass and for a rating taken from EXIF, and 0 for the other passes.
void Store(const DirEntryRefCountPtr& entry, int field, const MetadataValue& value, int writeFlags,
           int own = 0)
{
    entry->SetMetadataValue(field, value, writeFlags, own);
}

// A write over the list the picture has read already (the table to write
// came from it), so that the writer does not read the file's list again.
// An empty list (nothing read, or a failed read) leaves the reading to the
// writer, so that a passing failure cannot drop what the file holds.
template <class Write>
bool WriteHeldList(Image& image, Write write)
{
    MD_MetadataList* held = image.GetMetadata(-1, nullptr);
    const bool filled = held && held->vtbl->GetCount(held) > 0;
    const int result = write(filled ? held : nullptr);
    // Released only after the write, which may use the list, and also when it was empty and the
    // writer got null in its place.
    if (held)
        held->vtbl->Release(held);
    return result == kMetadataWritten;
}

// Image types 0 and 1 count as not recognised, and so does a missing image. The passes and writers
// test this before they ask an image for its tables.
bool KnownType(Image* image)
{
    if (!image)
        return false;
    const int type = image->GetImageType();
    return type != 0 && type != 1;
}

// After a read of one field, stores an empty value if the pass did not find that field, so that an
// old value does not stay behind. With fieldId 60 and seen false, field 60 is emptied. For -1
// nothing happens here, since CollectFileMetadata has cleared the ranges beforehand. seen speaks
// for the calling pass alone.
void ClearRule(const DirEntryRefCountPtr& entry, CMetadataHandler* handler, int fieldId, bool applies,
               bool seen, int writeFlags, int own = 0)
{
    if (applies && fieldId != -1 && !seen && handler)
    {
        MetadataValue empty;
        empty.SetEmpty(handler->GetTagField(fieldId));
        Store(entry, fieldId, empty, writeFlags, own);
    }
}

bool ClearModeApplies(int clearMode)
{
    return clearMode == 0 || clearMode == 4;
}

// The file name's extension is "jpg" (no case).
bool IsJpegName(const CWideString& path)
{
    const WCHAR* text = path.GetText() ? path.GetText() : u"";
    const WCHAR* dot = wcsrchr(text, u'.');
    // Only this one spelling counts: "A.JPG" passes, while "a.jpeg" and a name without a dot do
    // not.
    return dot && _wcsicmp(dot + 1, u"jpg") == 0;
}

// The maker note's pairs into the fields of the maker's group.
void ReadMakerNote(Image* image, const ExifMetadata& table, const DirEntryRefCountPtr& entry, int fieldId,
                   CMetadataHandler* handler, int writeFlags, bool& seen)
{
    MD_MetadataList* list = image->GetMetadata(0, &MDKIND_MAKERNOTE_OFFSET);
    if (!list)
        return;
    // offset points into the list, so the list is released only at the end, after the decoder has
    // used it. Without exactly one item there is no offset, and the note is left undecoded.
    const auto* offset =
        list->vtbl->GetCount(list) == 1
            ? static_cast<const uint32_t*>(FindMetadataItemByKey(list, MDKIND_MAKERNOTE_OFFSET))
            : nullptr;
    StringTable names, values;
    int code = 0;
    if (offset && DecodeMakerNote(&table, *offset, names, values, nullptr, &code, image->IsLittleEndian(),
                                  IsJpegName(entry->GetPath(FALSE))))
    {
        const MetadataSourceRow* rows = nullptr;
        int rowCount = 0;
        // The decoder reports in code which maker's layout it found, and that picks the rows by
        // which the names below become fields.
        CMetadataHandler::GetMakerNoteRows(code, &rows, &rowCount);
        // Names and values are parallel tables, the value at i belonging to the name at i. The
        // smaller count keeps the loop inside both.
        const int pairs = std::min(names.GetCount(), values.GetCount());
        for (int i = 0; i < pairs; ++i)
        {
            int field = -1;
            if (!CMetadataHandler::FindRowTagByName(rows, rowCount, names.GetAt(i), &field))
                continue;
            MetadataValue value;
            const CWideString text = Trimmed(values.GetAt(i) ? values.GetAt(i) : u"");
            // An empty text is not passed over here, unlike in the EXIF and IPTC passes; whether
            // it makes a value is up to SetString.
            if (!value.SetString(handler->GetTagField(field), text.GetText()))
                continue;
            Store(entry, field, value, writeFlags);
            seen = seen || field == fieldId;
        }
    }
    list->vtbl->Release(list);
}

// ---- own kind --------------------------------------------------------------------------------

bool FormatOf(const DirEntryRefCountPtr& entry, DWORD* format)
{
    // The type known to the row: reading a file's metadata asks the catalog
    // nothing.
    CAsset* asset = entry->GetAsset();
    return asset && asset->GetImageTypeCode(format, AccessCached);
}

// Whether the handler lists the kind for the format (the kind's 16 bytes as
// four words, as the handler keeps them).
bool HandlerLists(CMetadataHandler* handler, DWORD format, const MD_GUID& kind)
{
    // The 16 bytes are copied rather than read through a cast pointer, which keeps the access
    // valid for the compiler; the assertion holds the two sizes together.
    DWORD w[4];
    static_assert(sizeof w == sizeof kind);
    std::memcpy(w, &kind, sizeof w);
    return handler && handler->SupportsMetadataKind(format, w[0], w[1], w[2], w[3]);
}

bool ReadWholeFile(const CWideString& path, std::string& out)
{
    std::ifstream in(win32::Utf16ToUtf8(path.GetText() ? path.GetText() : u""), std::ios::binary);
    if (!in)
        return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// The companion's text for the own pass; empty when there is none to read.
std::string CompanionText(const DirEntryRefCountPtr& entry)
{
    // XMP files and raw entries are given no companion text, even if a companion lies beside them.
    if (entry->IsXmpFile() || entry->IsRaw() || !entry->HasXmpSidecar(TRUE))
        return {};
    CWideString path = entry->GetXmpSidecarPath(FALSE);
    if (CDataManager* dm = entry->GetDataManager())
    {
        // The companion may have an entry of its own with a local path, and that one is read when
        // it is known. Otherwise the path worked out from this entry stays in use.
        const DirEntryRefCountPtr companion = dm->GetDirEntry(path.GetText());
        CWideString local;
        if (!companion.IsNull() && companion->GetLocalPath(local, 0) && local.GetLength() > 0)
            path = local;
    }
    std::string text;
    if (!ReadWholeFile(path, text))
        return {};
    // Cuts the text at its first null byte, because it is handed on as a C string. A file that
    // starts with a null counts as having no text.
    text.resize(std::strlen(text.c_str()));
    return text;
}

// The own item of the image's list copied into a host item (the image's
// list is left as it is), or a new empty one.
CMetadataItem* OwnItemOf(Image* image, bool& listed)
{
    MD_MetadataList* list = image->GetMetadata(-1, &MDKIND_VOR);
    // Set as soon as there is a list, even if no own item is found in it. The caller then still
    // parses the companion, starting from a null item.
    listed = list != nullptr;
    if (!list)
        return nullptr;
    const auto* chain = static_cast<const MD_TextEntry*>(FindMetadataItemByKey(list, MDKIND_VOR));
    CMetadataItem* item = chain ? new CVorMetadataItem(VorMetadata(chain).ToItemList()) : nullptr;
    list->vtbl->Release(list);
    return item;
}

std::u16string Utf8Text(const VorMetadataItem& e, size_t limit)
{
    // limit counts bytes of UTF-8, not characters, and one byte more holds the closing null.
    // Trimming comes before the conversion, so blanks are not converted.
    std::vector<char> buffer(limit + 1, 0);
    e.GetText(buffer.data(), int(buffer.size()));
    return win32::Utf8ToUtf16(TrimmedNarrow(buffer.data()));
}

// One own entry into field f; false when it gives no value (or field 23,
// which the data manager takes).
bool OwnToValue(const DirEntryRefCountPtr& entry, CMetadataHandler* handler, const MetadataField* field,
                const VorMetadataItem& e, MetadataValue& value)
{
    // Category XML is not stored as a value: the data manager gets it, and the result is false so
    // that the caller stores nothing.
    if (field->GetTag() == kFieldCategories)
    {
        std::vector<char> xml(kTextLimit + 1, 0);
        e.GetText(xml.data(), int(xml.size()));
        if (CDataManager* dm = entry->GetDataManager())
            dm->OnCategoryAssignment(entry, xml.data());
        return false;
    }
    switch (field->GetDataType())
    {
    case MetadataInteger:
    case MetadataBoolean:
    {
        int v = 0;
        // An entry that does not give a number directly is read from its first text by atoi:
        // "12px" gives 12, and a text that does not start with a number gives 0, which is then
        // stored. An empty text gives no value.
        if (!e.GetNumber(&v))
        {
            const std::vector<std::string> texts = e.Values();
            if (texts.empty() || texts[0].empty())
                return false;
            v = std::atoi(texts[0].c_str());
        }
        return value.SetInteger(field, v);
    }
    case MetadataDateTime:
    {
        std::vector<char> text(kTextLimit + 1, 0);
        e.GetText(text.data(), int(text.size()));
        std::string trimmed = TrimmedNarrow(text.data());
        SYSTEMTIME st{};
        int bias = 0;
        FILETIME t{};
        // A zone in the text does not move the time: it is the local time
        // it was written as.
        return ParseXmpDate(trimmed.c_str(), &st, &bias) && SystemTimeToFileTime(&st, &t) &&
               value.SetDateTime(field, t);
    }
    case MetadataString:
    case MetadataMemo:
    {
        const std::u16string text = Utf8Text(e, kOwnTextLimit);
        return !text.empty() && value.SetString(field, text.c_str());
    }
    case MetadataSingleLookupList:
    case MetadataMultiLookupList:
    case MetadataMultiStringList:
    {
        std::vector<std::u16string> texts;
        // Empty texts may pass here, since ListValue drops them.
        for (const std::string& t : e.Values())
            texts.push_back(win32::Utf8ToUtf16(t));
        return ListValue(handler, field, texts, value);
    }
    default:
        return false;
    }
}

// ---- IPTC ------------------------------------------------------------------------------------

std::u16string IptcText(const IptcMetadataItem& e, int limit)
{
    std::u16string buffer(size_t(limit), u'\0');
    e.GetText(buffer.data(), limit);
    buffer.resize(std::char_traits<char16_t>::length(buffer.c_str()));
    return Trimmed(buffer).GetText();
}

std::vector<std::u16string> IptcTexts(const IptcMetadataItem& e)
{
    StringTable table;
    std::vector<std::u16string> out;
    // A missing string becomes an empty text, so no null goes into a string; ListValue leaves the
    // empty ones out later.
    if (e.GetValues(table))
        for (int i = 0; i < table.GetCount(); ++i)
            out.emplace_back(table.GetAt(i) ? table.GetAt(i) : u"");
    return out;
}

// A date and time pair of IPTC entries (either may be missing) as the local
// time: a time with a zone other than the one in force on that date is
// moved into it.
bool IptcPairTime(const IptcMetadataItem* date, const IptcMetadataItem* time, FILETIME& out)
{
    // A date alone gives midnight of that day. A time alone leaves year, month and day at 0, which
    // SystemTimeToFileTime refuses, so the result is false.
    if (!date && !time)
        return false;
    SYSTEMTIME st{};
    if (date)
    {
        SYSTEMTIME d{};
        if (date->GetDate(&d))
        {
            st.wYear = d.wYear;
            st.wMonth = d.wMonth;
            st.wDay = d.wDay;
        }
    }
    int zone = 0;
    bool timed = false;
    if (time)
    {
        SYSTEMTIME t{};
        if ((timed = time->GetTime(&t, &zone) != 0))
        {
            st.wHour = t.wHour;
            st.wMinute = t.wMinute;
            st.wSecond = t.wSecond;
            st.wMilliseconds = t.wMilliseconds;
        }
    }
    if (!SystemTimeToFileTime(&st, &out))
        return false;
    if (date && timed)
    {
        const int local = ZoneOffsetAt(st);
        // Both zones are in minutes. A time of 12:00 in zone 120, with 60 in force here, moves
        // back by 60 minutes to 11:00. In zone 0 the difference is -60, and subtracting it as an
        // unsigned number wraps round to the addition that gives 13:00.
        if (zone != local)
            out = win32::FileTimeFromUInt64(win32::FileTimeToUInt64(out) -
                                            ULONGLONG(LONGLONG(zone - local) * kTicksPerMinute));
    }
    return true;
}

// ---- writers ---------------------------------------------------------------------------------

// The TIFF type of a new EXIF entry, by tag; 0 when none is made.
uint16_t NewExifType(uint16_t tag)
{
    // WriteExifFields asks this only for a tag the file does not hold yet, and passes over the
    // field when the answer is 0. Tags that are not listed here can therefore be changed where
    // they exist, but not added.
    switch (tag)
    {
    case ExifTagImageDescription:
    case ExifTagMake:
    case ExifTagModel:
    case ExifTagDateTime:
    case ExifTagArtist:
    case ExifTagCopyright:
    case ExifTagDateTimeOriginal:
    case ExifTagDateTimeDigitized:
    case ExifTagGpsLatitudeRef:
    case ExifTagGpsLongitudeRef:
        return ExifAscii;
    case ExifTagUserComment:
        return ExifUndefined;
    case ExifTagPixelXDimension:
    case ExifTagPixelYDimension:
        return ExifLong;
    case ExifTagGpsLatitude:
    case ExifTagGpsLongitude:
        return ExifRational;
    default:
        return 0;
    }
}

SYSTEMTIME SystemTimeOf(const MetadataValue& value, bool& zero)
{
    FILETIME t{};
    SYSTEMTIME st{};
    // A value without a date and a file time of 0 are treated alike. The result is then all zeros
    // and not a valid date, so callers have to look at zero before they use it.
    zero = !value.GetDateTime(&t) || win32::FileTimeToUInt64(t) == 0;
    if (!zero)
        FileTimeToSystemTime(&t, &st);
    return st;
}

// The text a value is written as.
std::string ValueText(const MetadataValue& value)
{
    // Dates and lists come out empty here, so the writers deal with those types before they turn
    // to this function.
    const MetadataField* field = value.GetField();
    if (!field)
        return {};
    switch (field->GetDataType())
    {
    case MetadataInteger:
    case MetadataBoolean:
    {
        int v = 0;
        return value.GetInteger(&v) ? std::to_string(v) : std::string();
    }
    case MetadataDouble:
    {
        double v = 0;
        // Ten significant digits without trailing zeros: 2.8 stays "2.8", and a third becomes
        // "0.3333333333".
        return value.GetDouble(&v) ? win32::Utf16ToUtf8(win32::Format(u"%.10g", v)) : std::string();
    }
    case MetadataString:
    case MetadataMemo:
    {
        CWideString text;
        return value.GetString(text) && text.GetText() ? win32::Utf16ToUtf8(text.GetText()) : std::string();
    }
    case MetadataRational:
    {
        int n = 0, d = 0;
        // Written as a fraction, so that nothing is lost by rounding: 1 and 250 give "1/250".
        return value.GetRational(&n, &d) ? std::to_string(n) + "/" + std::to_string(d) : std::string();
    }
    default:
        return {};
    }
}

std::vector<std::u16string> ListTexts(const MetadataValue& value)
{
    MetadataItemList list;
    std::vector<std::u16string> out;
    // A value that holds no list gives no texts. An item without a text still adds an empty one.
    if (value.GetList(list))
        for (const CMetaLookupItemRec& item : list.items)
        {
            const CWideString text = MetadataItemList::TextOf(item);
            out.emplace_back(text.GetText() ? text.GetText() : u"");
        }
    return out;
}

bool Exists(const WCHAR* path)
{
    const DWORD a = GetFileAttributesW(path);
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool ReadOnly(const std::u16string& path)
{
    const DWORD a = GetFileAttributesW(path.c_str());
    // A path that does not exist is not read-only; a caller that must tell the two apart asks
    // Exists as well.
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_READONLY);
}

DWORD ImageFormat(Image& image)
{
    // Types 0 and 1, which KnownType refuses, become format 0, and so would a negative one.
    return image.GetImageType() > 1 ? DWORD(image.GetImageType()) : 0;
}

// The image's table of a kind to write into, or a new one (kept in `made`)
// when the image has none and the handler lists the kind for its format;
// null otherwise.
template <class Table>
Table* TableToWrite(Image& image, Table* existing, CMetadataHandler* handler, const MD_GUID& kind,
                    std::unique_ptr<Table>& made)
{
    // A table the image already has is used even if the handler does not list the kind. made then
    // stays empty, so that the caller's pointer frees only a table that was created here.
    if (existing)
        return existing;
    if (!HandlerLists(handler, ImageFormat(image), kind))
        return nullptr;
    made = std::make_unique<Table>();
    return made.get();
}

// The own date as it goes into the file: the local time with the zone in
// force at it.
std::string OwnDateText(const SYSTEMTIME& t)
{
    // Fixed widths with leading zeros, for example "2020-05-01T09:07:03.040", followed by the
    // designator of the zone. The zone is looked up for this date, so summer and winter dates can
    // differ.
    return win32::Utf16ToUtf8(win32::Format(u"%04hu-%02hu-%02huT%02hu:%02hu:%02hu.%03hu", t.wYear, t.wMonth,
                                            t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds)) +
           ZoneDesignator(ZoneOffsetAt(t));
}
} // namespace

// ---- reading ---------------------------------------------------------------------------------

bool CEmbeddedMetadataMap::ParseXmpPacket(const char* text, CMetadataItem** item)
{
    try
    {
        // The leading :: picks the free function; without it this method would call itself. An
        // exception of the parser becomes false here, so a damaged packet does not end the whole
        // read.
        return ::ParseXmpPacket(text, item);
    }
    catch (const std::exception&)
    {
        return false;
    }
}

// Reads the program's own fields from the picture, its companion or both. A result of true means
// that there was a table to read, even if it gave no value; found tells whether an entry matched.
bool CEmbeddedMetadataMap::ReadOwnMetadata(Image* image, const DirEntryRefCountPtr& entry, int fieldId,
                                           CMetadataHandler* handler, int clearMode, int writeFlags,
                                           int includeReserved, int sidecarOnly, int notifyHost, int* found)
{
    if (found)
        *found = 0;
    if (entry.IsNull() || !handler)
        return false;
    std::string companion;
    if (sidecarOnly)
        companion = CompanionText(entry);
    else
    {
        DWORD format = 0;
        const bool writable = IsWritableFormat(entry);
        // The type in the catalog row is asked first, and the image's own serves when the row has
        // none. With neither, format is unknown and the companion is not looked for.
        const bool known = FormatOf(entry, &format) || (image && (format = ImageFormat(*image)) != 0);
        // The companion counts only where the picture cannot carry the own data itself: its format
        // is not writable, or the handler does not list the own kind for it.
        if (known && (!writable || !HandlerLists(handler, format, MDKIND_VOR)))
            companion = CompanionText(entry);
    }
    // The table of this pass: the image's own, or one made from an item the
    // companion was read into.
    std::unique_ptr<VorMetadata> made;
    const VorMetadata* table = nullptr;
    CMetadataItem* item = nullptr;
    // There are three sources: the companion alone, when it was asked for or the image is not
    // recognised; the image alone, when there is no companion text; and otherwise both, with the
    // companion parsed into a copy of the image's item.
    if (sidecarOnly || !KnownType(image))
    {
        if (!companion.empty() && ParseXmpPacket(companion.c_str(), &item) && item)
            made = std::make_unique<VorMetadata>(static_cast<const MD_TextEntry*>(item->Payload()));
    }
    else if (companion.empty())
        table = image->GetVorMetadata(-1);
    else
    {
        bool listed = false;
        item = OwnItemOf(image, listed);
        if (listed)
        {
            // The result is not looked at: whatever item there is afterwards makes the table, be
            // it the image's copy or one the parser made.
            ParseXmpPacket(companion.c_str(), &item);
            if (item)
                made = std::make_unique<VorMetadata>(static_cast<const MD_TextEntry*>(item->Payload()));
        }
    }
    // The item can go before the loop, because the table made from it holds a copy; ChooseOwnPlace
    // frees its chain right after the same step.
    if (item)
        item->vtbl->Release(item);
    if (made)
        table = made.get();
    if (!table)
        return false;
    bool seen = false;
    int converted = 0;
    for (int i = 0; i < table->GetCount(); ++i)
    {
        const VorMetadataItem& e = *table->GetAt(i);
        int field = -1;
        if (!handler->TagFromSourceCode(SourceOwn, e.key, &field) || field < 0)
            continue;
        // Left out unless the caller asks for them, also when fieldId names one of them.
        if (!includeReserved && field >= kReservedFirst && field <= kReservedLast)
            continue;
        // An own field (up to 48) is read from the file each time it is
        // asked for, so a one-field read takes only that one.
        if (fieldId != -1 && field != fieldId)
            continue;
        const MetadataField* target = handler->GetTagField(field);
        MetadataValue value;
        // Counted before the conversion: found and the notice to the data manager mean that the
        // file has a matching own entry, not that a value was stored.
        ++converted;
        // Also set before the conversion, so an entry that is there but gives no value does not
        // lead ClearRule to empty the field.
        seen = seen || field == fieldId;
        if (target && OwnToValue(entry, handler, target, e, value))
            Store(entry, field, value, writeFlags, 1);
    }
    if (converted > 0)
    {
        if (found)
            *found = 1;
        if (notifyHost)
            if (CDataManager* dm = entry->GetDataManager())
                dm->OnOwnMetadataRead(entry);
    }
    // The own pass empties a missing field in mode kClearKeep as well, which the other passes do
    // not.
    ClearRule(entry, handler, fieldId, ClearModeApplies(clearMode) || clearMode == kClearKeep, seen,
              writeFlags, 1);
    return true;
}

// Stores every field the table yields, even when one field was asked for; fieldId serves only the
// clearing at the end. The result says whether the image had an EXIF table, not whether something
// was stored.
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
        // The maker note is no single value. It waits until after the loop, where its decoder gets
        // the whole table.
        if (e.tag == ExifTagMakerNote)
            continue;
        int field = -1;
        if (!handler->TagFromSourceCode(SourceExif, e.tag, &field) || field < 0)
            continue;
        const MetadataField* target = handler->GetTagField(field);
        MetadataValue value;
        if (!target || !ToValue(handler, target, e, littleEndian, value))
            continue;
        Store(entry, field, value, writeFlags);
        // Reached only after a stored value: an asked field whose entry could not be converted
        // counts as not seen and may be emptied below.
        seen = seen || field == fieldId;
    }
    if (table->Find(ExifTagMakerNote))
        ReadMakerNote(image, *table, entry, fieldId, handler, writeFlags, seen);
    ClearRule(entry, handler, fieldId, ClearModeApplies(clearMode), seen, writeFlags);
    return true;
}

bool CEmbeddedMetadataMap::ReadIptcMetadata(Image* image, const DirEntryRefCountPtr& entry, int fieldId,
                                            CMetadataHandler* handler, int clearMode, int writeFlags)
{
    if (entry.IsNull() || !KnownType(image) || !handler)
        return false;
    IptcMetadata* table = image->GetIptcMetadata(-1);
    if (!table)
        return false;
    bool seen = false;
    // IPTC keeps a date and its time in two separate entries, in whatever order the table has
    // them. The loop only remembers them, and they are joined after it. If one occurs twice, the
    // later one is used.
    const IptcMetadataItem* releaseDate = nullptr;
    const IptcMetadataItem* releaseTime = nullptr;
    const IptcMetadataItem* createdDate = nullptr;
    const IptcMetadataItem* createdTime = nullptr;
    for (int i = 0; i < table->GetCount(); ++i)
    {
        const IptcMetadataItem& e = *table->GetAt(i);
        switch (e.key)
        {
        case IptcReleaseDate:
            releaseDate = &e;
            continue;
        case IptcReleaseTime:
            releaseTime = &e;
            continue;
        case IptcDateCreated:
            createdDate = &e;
            continue;
        case IptcTimeCreated:
            createdTime = &e;
            continue;
        default:
            break;
        }
        // Data set 0 of a record is its version number, a binary number and
        // no field's value; its key (the record number alone) would reach
        // the own codes 1 to 11 through the look-up's fall-back.
        if ((e.key >> 16) == 0)
            continue;
        int field = -1;
        if (!handler->TagFromSourceCode(SourceIptc, e.key, &field) || field < 0)
            continue;
        const MetadataField* target = handler->GetTagField(field);
        if (!target)
            continue;
        MetadataValue value;
        bool made = false;
        switch (target->GetDataType())
        {
        case MetadataString:
        case MetadataMemo:
        {
            const std::u16string text = IptcText(e, kTextLimit);
            made = !text.empty() && value.SetString(target, text.c_str());
            break;
        }
        // An item text longer than the short limit is cut while it is read, so the cut text is
        // what gets looked up or registered.
        case MetadataSingleLookupList:
            made = LookupValue(handler, target, IptcText(e, int(kShortTextLimit) + 1), value);
            break;
        case MetadataMultiLookupList:
        case MetadataMultiStringList:
            made = ListValue(handler, target, IptcTexts(e), value);
            break;
        default:
            break;
        }
        if (!made)
            continue;
        Store(entry, field, value, writeFlags);
        seen = seen || field == fieldId;
    }
    const struct
    {
        int field;
        const IptcMetadataItem* date;
        const IptcMetadataItem* time;
    } pairs[] = {{kFieldReleaseDate, releaseDate, releaseTime},
                 {kFieldDateCreated, createdDate, createdTime}};
    // Runs after the loop, when both halves of a pair are known. A pair with neither half, or
    // whose date is not valid, gives no value and does not count as seen.
    for (const auto& pair : pairs)
    {
        FILETIME t{};
        if (!IptcPairTime(pair.date, pair.time, t))
            continue;
        MetadataValue value;
        if (value.SetDateTime(handler->GetTagField(pair.field), t))
        {
            Store(entry, pair.field, value, writeFlags);
            seen = seen || pair.field == fieldId;
        }
    }
    ClearRule(entry, handler, fieldId, ClearModeApplies(clearMode), seen, writeFlags);
    return true;
}

bool CEmbeddedMetadataMap::ReadMediaMetadata(Image* image, const DirEntryRefCountPtr& entry, int fieldId,
                                             CMetadataHandler* handler, int clearMode, int writeFlags)
{
    if (entry.IsNull() || !KnownType(image) || !handler)
        return false;
    MediaMetadata* table = image->GetMediaMetadata(-1);
    if (!table)
        return false;
    bool seen = false;
    for (int i = 0; i < table->GetCount(); ++i)
    {
        const MediaMetadataItem& e = *table->GetAt(i);
        int field = -1;
        if (!handler->TagFromSourceCode(SourceMedia, e.tag, &field) || field < 0)
            continue;
        const MetadataField* target = handler->GetTagField(field);
        if (!target)
            continue;
        MetadataValue value;
        bool made = false;
        // Works as the EXIF conversion does, but through the readers of the media item, and a list
        // field takes the text of the entry's flags. A type without a case leaves made false, and
        // the entry is skipped.
        switch (target->GetDataType())
        {
        case MetadataInteger:
        case MetadataBoolean:
        {
            int v = 0;
            made = e.GetInteger(&v) && value.SetInteger(target, v);
            break;
        }
        case MetadataDouble:
        {
            double v = 0;
            made = e.GetReal(&v) && value.SetDouble(target, v);
            break;
        }
        case MetadataString:
        case MetadataMemo:
        {
            std::u16string text(kTextLimit, u'\0');
            e.GetDisplayText(text.data(), kTextLimit, nullptr);
            // Passed as a C string, so what lies behind the first null of the large buffer is
            // dropped before the trimming.
            const CWideString trimmed = Trimmed(text.c_str());
            made = trimmed.GetLength() > 0 && value.SetString(target, trimmed.GetText());
            break;
        }
        case MetadataSingleLookupList:
        {
            WCHAR number[kShortTextLimit + 1] = {};
            made = e.GetFlagsText(number, int(kShortTextLimit) + 1) &&
                   LookupValue(handler, target, number, value);
            break;
        }
        case MetadataRational:
        {
            int v = 0;
            const bool hasShort = e.type == ExifShort && e.GetInteger(&v);
            made = RationalValue(target, e, e.GetValuePtr(), v, hasShort, value);
            break;
        }
        default:
            break;
        }
        if (!made)
            continue;
        Store(entry, field, value, writeFlags);
        seen = seen || field == fieldId;
    }
    ClearRule(entry, handler, fieldId, ClearModeApplies(clearMode), seen, writeFlags);
    return true;
}

// Stores the picture's comment whichever field was asked for. There is no clearing here: a picture
// without a comment, or with a blank one, leaves the field as it is and gives false.
bool CEmbeddedMetadataMap::ReadCommentField(Image* image, const DirEntryRefCountPtr& entry, int fieldId,
                                            CMetadataHandler* handler, int clearMode, int writeFlags)
{
    (void)clearMode;
    (void)fieldId;
    if (entry.IsNull() || !KnownType(image))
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
        // The block need not end in a null. Reading stops at its length, at 10240 bytes or at the
        // first null, whichever comes first, and the test of the length stands before the access.
        while (n < length && n < size_t(kTextLimit) && bytes[n])
            ++n;
        text = Trimmed(win32::Utf8ToUtf16(std::string(reinterpret_cast<const char*>(bytes), n)));
    }
    // text is a converted copy by now, so the list that bytes points into can go.
    list->vtbl->Release(list);
    if (text.GetLength() == 0)
        return false;
    MetadataValue value;
    if (!handler || !value.SetString(handler->GetTagField(kFieldComment), text.GetText()))
        return false;
    Store(entry, kFieldComment, value, writeFlags);
    return true;
}

namespace
{
constexpr int kMostStars = 5;

// Stars another program kept in EXIF (0x4746), taken as the file's rating
// when its own metadata gave none (that one comes first: the program's own).
void ReadExifRating(Image* image, const DirEntryRefCountPtr& entry, CMetadataHandler* handler, int writeFlags)
{
    CAsset* asset = entry->GetAsset();
    // The rating the own pass stored has to be on the record by now, or the EXIF stars would
    // replace it. This function must therefore run after ReadOwnMetadata.
    if (!handler || !asset || asset->HasRecordValue(kFieldRating) || !KnownType(image))
        return;
    ExifMetadata* table = image->GetExifMetadata(-1);
    const ExifMetadataItem* e = table ? table->Find(ExifTagRating) : nullptr;
    int stars = 0;
    MetadataValue value;
    // Only 1 to 5 are taken: 0 stars and a number such as 6 leave the field without a rating.
    if (e && e->GetInteger(&stars) && stars >= 1 && stars <= kMostStars &&
        value.SetInteger(handler->GetTagField(kFieldRating), stars))
        Store(entry, kFieldRating, value, writeFlags, 1);
}
} // namespace

// Runs the passes over one image and tells whether one of them had something to read. The own pass
// must stay ahead of ReadExifRating, which fills the rating only where the record has none.
bool CEmbeddedMetadataMap::CollectFileMetadata(Image* image, const DirEntryRefCountPtr& entry, int fieldId,
                                               CMetadataHandler* handler, int clearMode, int writeFlags,
                                               int includeReserved, int* ownFound)
{
    if (ownFound)
        *ownFound = 0;
    if (entry.IsNull())
        return false;
    // Only for a full read; a read of one field leaves the others as they are. Without this step,
    // a field that has gone from the file would keep its old value, since ClearRule does nothing
    // for -1.
    if (fieldId == -1)
    {
        // The fields the passes fill go before they are read again.
        const int ranges[][2] = {{kEmbeddedOwnFirst, kEmbeddedOwnLast},
                                 {kExifFirst, kExifLast},
                                 {kMediaFirst, kMediaLast},
                                 {kMakerNoteFirst, kMakerNoteLast},
                                 {kIptcFirst, kIptcLast}};
        for (const auto& r : ranges)
            for (int f = r[0]; f <= r[1]; ++f)
                entry->ClearMetadataValue(f);
    }
    // The data manager is told about own fields only when the caller did not pass ownFound. A
    // caller that did gets the answer there instead.
    bool any = ReadOwnMetadata(image, entry, fieldId, handler, clearMode, writeFlags, includeReserved, 0,
                               ownFound ? 0 : 1, ownFound);
    // The call stands to the left of || so that it runs in any case. Written the other way round,
    // the pass would be skipped as soon as an earlier one had succeeded.
    any = ReadExifMetadata(image, entry, fieldId, handler, clearMode, writeFlags) || any;
    if (fieldId == -1 || fieldId == kFieldRating)
        ReadExifRating(image, entry, handler, writeFlags);
    any = ReadIptcMetadata(image, entry, fieldId, handler, clearMode, writeFlags) || any;
    any = ReadMediaMetadata(image, entry, fieldId, handler, clearMode, writeFlags) || any;
    any = ReadCommentField(image, entry, fieldId, handler, clearMode, writeFlags) || any;
    return any;
}

// ---- writing ---------------------------------------------------------------------------------

bool CEmbeddedMetadataMap::WriteExifFields(const WCHAR* path, const int* fieldIds,
                                           const MetadataValue* values, int count, CMetadataHandler* handler)
{
    if (!path || !handler)
        return false;
    Image image(path, u"WriteExifFields");
    if (!KnownType(&image))
        return false;
    std::unique_ptr<ExifMetadata> made;
    ExifMetadata* table = TableToWrite(image, image.GetExifMetadata(-1), handler, MDKIND_EXIF, made);
    if (!table)
        return false;
    int set = 0;
    for (int i = 0; i < count; ++i)
    {
        const int field = fieldIds[i];
        // Fields outside the writable EXIF and maker note ranges are passed over without an error,
        // so a mixed list of fields may be given.
        if (!((field >= kExifWritableFirst && field <= kExifLast) ||
              (field >= kMakerNoteFirst && field <= kMakerNoteLast)))
            continue;
        ExifMetadataItem* target = nullptr;
        // Looks for an entry whose source row leads to this field. The test of target in the
        // condition ends the search at the first match.
        for (int k = 0; k < table->GetCount() && !target; ++k)
        {
            const MetadataSourceRow* row = nullptr;
            if (handler->FindSourceRow(SourceExif, table->GetAt(k)->tag, &row) && row &&
                int(row->tag) == field)
                target = table->GetAt(k);
        }
        if (!target)
        {
            const MetadataField* descriptor = handler->GetTagField(field);
            const DWORD tag = descriptor ? descriptor->GetSourceCode() : 0;
            const uint16_t type = tag ? NewExifType(uint16_t(tag)) : 0;
            // A field without a source code, or whose tag cannot be created, is skipped and does
            // not count as set.
            if (!type)
                continue;
            target = new ExifMetadataItem(uint16_t(tag), type);
            // Joined to the table before it has its text, so the early return below leaves no
            // loose entry behind.
            table->Add(target);
        }
        const MetadataValue& value = values[i];
        std::string text;
        switch (value.GetField() ? value.GetField()->GetDataType() : -1)
        {
        case MetadataDateTime:
        {
            bool zero = false;
            const SYSTEMTIME t = SystemTimeOf(value, zero);
            // EXIF writes dates with colons in the day part too, as in "2020:05:01 09:07:03". A
            // missing or zero date leaves the text empty.
            if (!zero)
                text = win32::Utf16ToUtf8(win32::Format(u"%04hu:%02hu:%02hu %02hu:%02hu:%02hu", t.wYear,
                                                        t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond));
            break;
        }
        case MetadataSingleLookupList:
        {
            MetadataItemList list;
            // The first item's key goes into the file, not its display text. An empty list leaves
            // an empty text.
            if (value.GetList(list) && list.GetCount() > 0)
                text = list.items[0].key;
            break;
        }
        default:
            text = ValueText(value);
            break;
        }
        // One value that is not accepted ends the call before the file has been touched, so the
        // given fields are not written in part.
        if (!target->SetFromText(text.c_str()))
            return false;
        ++set;
    }
    // When all fields were skipped, the file is left alone and the result is false.
    if (set == 0)
        return false;
    // TIFF wants the entries of a directory in ascending order of their tags, and new ones were
    // added at the end.
    table->Sort();
    return WriteHeldList(image, [&](MD_MetadataList* held) { return WriteMetadataToFile(path, held, table); });
}

// Splits one point in time into the date entry and the time entry that IptcPairTime joins again on
// reading. Fields other than the release date are taken as the creation date, so the caller has to
// check the number first.
bool CEmbeddedMetadataMap::WriteIptcDateTime(const MetadataValue& value, int field, IptcMetadata& table)
{
    const uint32_t dateKey = field == kFieldReleaseDate ? IptcReleaseDate : IptcDateCreated;
    const uint32_t timeKey = field == kFieldReleaseDate ? IptcReleaseTime : IptcTimeCreated;
    IptcMetadataItem* date = table.Find(dateKey);
    IptcMetadataItem* time = table.Find(timeKey);
    if (!date)
        table.Add(date = new IptcMetadataItem(dateKey));
    if (!time)
        table.Add(time = new IptcMetadataItem(timeKey));
    bool zero = false;
    const SYSTEMTIME t = SystemTimeOf(value, zero);
    // A missing or zero date is an error here, not a deletion: WriteIptcFields gives up on it and
    // writes nothing.
    if (zero)
        return false;
    const int zone = ZoneOffsetAt(t);
    // Both halves get the zone in force on that date, so reading them back under the same zone
    // rules needs no shift.
    const bool ok = date->SetDateTime(t, zone) && time->SetDateTime(t, zone);
    table.Sort();
    return ok;
}

bool CEmbeddedMetadataMap::WriteIptcFields(const WCHAR* path, const int* fieldIds,
                                           const MetadataValue* values, int count, CMetadataHandler* handler)
{
    if (!path || !handler)
        return false;
    Image image(path, u"WriteIptcFields");
    if (!KnownType(&image))
        return false;
    std::unique_ptr<IptcMetadata> made;
    IptcMetadata* table = TableToWrite(image, image.GetIptcMetadata(-1), handler, MDKIND_IPTC, made);
    if (!table)
        return false;
    for (int i = 0; i < count; ++i)
    {
        const int field = fieldIds[i];
        const MetadataValue& value = values[i];
        // These two fields fill two entries each, so they go their own way, past the search for a
        // single entry below.
        if (field == kFieldReleaseDate || field == kFieldDateCreated)
        {
            if (!WriteIptcDateTime(value, field, *table))
                return false;
            continue;
        }
        IptcMetadataItem* target = nullptr;
        for (int k = 0; k < table->GetCount() && !target; ++k)
        {
            int mapped = -1;
            if (handler->TagFromSourceCode(SourceIptc, table->GetAt(k)->key, &mapped) && mapped == field)
                target = table->GetAt(k);
        }
        if (!target)
        {
            const MetadataField* descriptor = handler->GetTagField(field);
            const DWORD key = descriptor ? descriptor->GetSourceCode() : 0;
            // Unlike WriteExifFields, which skips such a field, a field without a source code
            // makes the whole call fail.
            if (!key)
                return false;
            target = new IptcMetadataItem(key);
            table->Add(target);
        }
        bool ok = false;
        switch (value.GetField() ? value.GetField()->GetDataType() : -1)
        {
        case MetadataString:
        case MetadataMemo:
        {
            CWideString text;
            ok = value.GetString(text) && target->SetText(text.GetText() ? text.GetText() : u"");
            break;
        }
        case MetadataSingleLookupList:
        {
            // A listed entry goes in by its key (urgency "3", object cycle
            // "a"), as the data set holds it; its text is the catalog's.
            MetadataItemList list;
            if (value.GetList(list) && !list.items.empty() && !list.items[0].key.empty())
                ok = target->SetText(win32::Utf8ToUtf16(list.items[0].key).c_str());
            else
            {
                // An item without a key is written by its text, and only the first one counts. A
                // value without items fails.
                const std::vector<std::u16string> texts = ListTexts(value);
                ok = !texts.empty() && target->SetText(texts[0].c_str());
            }
            break;
        }
        case MetadataMultiLookupList:
        case MetadataMultiStringList:
        {
            // The table owns its strings, so each text is copied into an array of its own. The
            // list the loop runs over is gone by the time SetValues reads the table.
            StringTable texts;
            texts.SetOwnsItems(1);
            for (const std::u16string& text : ListTexts(value))
            {
                auto* copy = new WCHAR[text.size() + 1];
                std::copy(text.begin(), text.end(), copy);
                copy[text.size()] = 0;
                texts.Add(copy);
            }
            ok = target->SetValues(texts) != 0;
            break;
        }
        default:
            break;
        }
        if (!ok)
            return false;
    }
    // Texts that are not ASCII are UTF-8; the mark says so to other programs.
    table->MarkUtf8WhenNeeded();
    table->Sort();
    return WriteHeldList(image, [&](MD_MetadataList* held) { return WriteIptcMetadataToFile(path, held, table); });
}

namespace
{
using Map = CEmbeddedMetadataMap;

// Where an own write goes: the file (its own table copied, so that the new
// values join what it holds) or the companion (a new table; the companion
// keeps what it holds besides).
struct OwnPlace
{
    std::unique_ptr<VorMetadata> table;
    bool toCompanion = false;
};

// The place for an own write, or why there is none. The picture is let go
// before the answer: the table is a copy.
int ChooseOwnPlace(const WCHAR* path, CMetadataHandler* handler, bool allowCompanion, bool forceCompanion,
                   OwnPlace& place)
{
    // Ends with this function, so the picture is closed before WriteOwnIntoFile or
    // WriteOwnCompanion starts on the path.
    Image image(path, u"WriteOwnFields");
    VorMetadata* held = nullptr;
    // A forced companion skips the look at the picture: held stays null, and the write starts from
    // an empty table.
    if (forceCompanion)
        place.toCompanion = true;
    else if (KnownType(&image))
    {
        const DWORD format = ImageFormat(image);
        int index = -1;
        IE_PlugIn* encoder = GetPlugInManager().FindEncoderPlugIn(format, &index);
        // Without leave to use a companion, a format handled by a raw decoder is refused, unless
        // it is the one found for DNG.
        if (!allowCompanion && encoder && IsRawDecoderPlugIn(encoder) &&
            format != GetPlugInManager().IsDecodableExtension(u"DNG"))
            return Map::kOwnWriteNoPlace;
        const bool listed = HandlerLists(handler, format, MDKIND_VOR);
        held = image.GetVorMetadata(-1);
        // A picture that already holds own data keeps receiving it, unless the handler does not
        // list the kind and a companion is allowed. Without own data, a listed format takes it
        // into the file; another one needs the companion or is refused.
        if (held)
            place.toCompanion = !listed && allowCompanion;
        else if (listed)
            place.toCompanion = false;
        else if (!allowCompanion)
            return Map::kOwnWriteNoPlace;
        else
            place.toCompanion = true;
    }
    else
    {
        // Tells a file that is not there from one that is there but not a recognised picture. Only
        // the second can still get a companion.
        if (!Exists(path))
            return Map::kOwnWriteMissing;
        if (!allowCompanion)
            return Map::kOwnWriteNoPlace;
        place.toCompanion = true;
    }
    if (held && !place.toCompanion)
    {
        MD_TextEntry* chain = held->ToItemList();
        place.table = std::make_unique<VorMetadata>(chain);
        // The table has made its own copy of the chain, which would otherwise stay allocated.
        FreeTextEntries(chain);
    }
    else
        place.table = std::make_unique<VorMetadata>();
    return Map::kOwnWriteOk;
}

// The entry of the table for a field: the one there, or a new one under the
// field's own key; null when the field has no key.
VorMetadataItem* OwnEntryFor(VorMetadata& table, CMetadataHandler* handler, int field)
{
    // Compares by field rather than by key, so an entry stored under another key of the same field
    // is reused and not doubled.
    for (int k = 0; k < table.GetCount(); ++k)
    {
        int mapped = -1;
        if (handler->TagFromSourceCode(SourceOwn, table.GetAt(k)->key, &mapped) && mapped == field)
            return table.GetAt(k);
    }
    const MetadataField* descriptor = handler->GetTagField(field);
    const DWORD key = descriptor ? descriptor->GetSourceCode() : 0;
    if (!key)
        return nullptr;
    auto* made = new VorMetadataItem(key);
    table.Add(made);
    return made;
}

// The value as the own kind stores it: numbers and dates as text, lists as
// arrays, categories as their XML.
bool SetOwnValue(VorMetadataItem& target, int field, const MetadataValue& value)
{
    // The flags (tagged, edited, RPP used) are "True" or "False", the only
    // texts their readers take.
    if (double number = 0; value.GetNumber(&number) && target.SetBoolean(number != 0))
        return true;
    switch (value.GetField() ? value.GetField()->GetDataType() : -1)
    {
    case MetadataBoolean:
    {
        int v = 0;
        return value.GetInteger(&v) && target.SetText(std::to_string(v).c_str());
    }
    case MetadataDateTime:
    {
        bool zero = false;
        const SYSTEMTIME t = SystemTimeOf(value, zero);
        // A missing or zero date is written as an empty text and is no error, unlike in the IPTC
        // writer.
        return target.SetText(zero ? "" : OwnDateText(t).c_str());
    }
    case MetadataInteger:
    case MetadataString:
    case MetadataMemo:
    {
        if (field == kFieldCategories)
        {
            CWideString xml;
            // The XML is taken from a copy, so the caller's value stays as it was.
            MetadataValue copy = value;
            return copy.GetCategoryXml(xml) && target.SetText(xml.GetText() ? xml.GetText() : u"");
        }
        if (field == kFieldRating)
        {
            int v = 0;
            // A rating without an integer fails here; ValueText would turn it into an empty text
            // and that would be stored.
            return value.GetInteger(&v) && target.SetText(std::to_string(v).c_str());
        }
        return target.SetText(ValueText(value).c_str());
    }
    case MetadataMultiStringList:
    case MetadataMultiLookupList:
    {
        std::vector<std::string> items;
        for (const std::u16string& text : ListTexts(value))
            items.push_back(win32::Utf16ToUtf8(text));
        return target.SetValues(items) != 0;
    }
    default:
        return false;
    }
}

bool WriteOwnCompanion(const WCHAR* path, const VorMetadata& table)
{
    CMetadataList* list = new CMetadataList();
    MD_MetadataItem* item = new CVorMetadataItem(table.ToItemList());
    list->Add(item);
    // The list keeps its own hold on the item, so this one is given back at once; the item then
    // goes with the list at the end.
    item->vtbl->Release(item);
    bool written = false;
    // Caught here so that the list is released even when the update throws. The caller sees an
    // exception as a plain failure.
    try
    {
        written = UpdateXmpSidecar(path, list);
    }
    catch (const std::exception&)
    {
        written = false;
    }
    list->Release();
    return written;
}

// Into the file itself, which keeps its last-write time; the error when it fails.
int WriteOwnIntoFile(const WCHAR* path, VorMetadata& table)
{
    FILETIME lastWrite{};
    bool timed = false;
    // Read before the write, which would change it. Other programs may have the file open
    // meanwhile; if it cannot be opened here, the write still goes on, and the time is then not
    // put back.
    if (HANDLE h = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                               0, nullptr);
        h != INVALID_HANDLE_VALUE)
    {
        timed = GetFileTime(h, nullptr, nullptr, &lastWrite) != FALSE;
        CloseHandle(h);
    }
    const int r = WriteVorMetadataToFile(path, 0, &table, nullptr, nullptr);
    if (r == kMetadataWritten)
    {
        if (timed)
            if (HANDLE h = CreateFileW(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       nullptr, OPEN_EXISTING, 0, nullptr);
                h != INVALID_HANDLE_VALUE)
            {
                // The two nulls leave the creation and access times alone. A failure to put the
                // time back is not reported, since the data itself has been written.
                SetFileTime(h, nullptr, nullptr, &lastWrite);
                CloseHandle(h);
            }
        return Map::kOwnWriteOk;
    }
    if (r == kMetadataFileMissing)
        return Map::kOwnWriteMissing;
    // The read-only error is given only if the file has that attribute; a refusal for another
    // reason ends as a general failure.
    if (r == kMetadataNotWritable && ReadOnly(path))
        return Map::kOwnWriteReadOnly;
    return Map::kOwnWriteFailed;
}
} // namespace

// Writes own fields into the picture or its companion and names the reason in error when it fails.
// The values are put into a table in memory first, so a value that cannot be stored stops the call
// before the picture or companion is changed.
bool CEmbeddedMetadataMap::WriteOwnFields(const WCHAR* path, const int* fieldIds, const MetadataValue* values,
                                          int count, CMetadataHandler* handler, bool allowCompanion,
                                          bool refuse, int* error, bool forceCompanion)
{
    // Lets each exit set the reason and return false in one step, and allows error to be null.
    const auto fail = [&](int why)
    {
        if (error)
            *error = why;
        return false;
    };
    if (error)
        *error = kOwnWriteOk;
    // Stands before the check of path and handler, so a refused write is reported as refused even
    // if those are missing too.
    if (refuse)
        return fail(kOwnWriteRefused);
    if (!path || !handler)
        return fail(kOwnWriteFailed);
    OwnPlace place;
    if (const int why = ChooseOwnPlace(path, handler, allowCompanion, forceCompanion, place);
        why != kOwnWriteOk)
        return fail(why);
    VorMetadata& table = *place.table;
    for (int i = 0; i < count; ++i)
    {
        const int field = fieldIds[i];
        // Passed over without an error; if it is the only field given, the table is still written.
        if (field == kFieldUnwritten)
            continue;
        VorMetadataItem* target = OwnEntryFor(table, handler, field);
        if (!target || !SetOwnValue(*target, field, values[i]))
            return fail(kOwnWriteFailed);
    }
    table.Sort();
    if (place.toCompanion)
    {
        if (WriteOwnCompanion(path, table))
            return true;
        std::u16string companion;
        CompanionPathOf(path, companion);
        // Read-only is reported only for a companion that exists with that attribute. One that
        // could not be created counts as a general failure.
        return fail(Exists(companion.c_str()) && ReadOnly(companion) ? kOwnWriteCompanionReadOnly
                                                                     : kOwnWriteFailed);
    }
    const int code = WriteOwnIntoFile(path, table);
    // On success the right side of || is not run, so error keeps the value for no error set at the
    // start.
    return code == kOwnWriteOk || fail(code);
}

bool CEmbeddedMetadataMap::WriteCommentField(const WCHAR* path, const int* fieldIds,
                                             const MetadataValue* values, int count,
                                             CMetadataHandler* handler)
{
    (void)fieldIds;
    (void)handler;
    if (!path || count < 1)
        return false;
    {
        // In a block of its own, so that the image is gone before the file is written. It serves
        // only to check that the file is a recognised picture.
        Image image(path, u"WriteCommentField");
        if (!KnownType(&image))
            return false;
    }
    CWideString text;
    // Only the first value is written, whatever count says. A value without a text is written as
    // an empty comment.
    values[0].GetString(text);
    return WriteStringMetadataToFile(path, 0, text.GetText() ? text.GetText() : u"", nullptr, nullptr) ==
           kMetadataWritten;
}
