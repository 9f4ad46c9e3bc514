// The output options (BatchOutputOption.h).
#include "Products/Lumio/batch/settings/BatchOutputOption.h"

#include "ElementText.h"
#include "Common/foundation/TextConvert.h"
#include "Common/plugins/EncoderPlugIn.h"
#include "Common/plugins/PlugInManager.h"
#include "Platform/win32/CodePage.h"
#include "Products/Lumio/batch/profiles/ValueText.h"

#include <algorithm>
#include <cstring>

namespace
{
// The words: their text numbers and their numbers, in the order added.
constexpr struct
{
    // The id of a string resource: BuildWordList loads the word itself, so the words follow the
    // resource table rather than this source.
    UINT text;
    // What the option fields store and what GetWordOfNumber looks up. It must be above zero, since
    // SetWordField takes zero or less for an unknown word.
    int number;
} kWords[] = {
    {21046, 1},   {21065, 65},  {21067, 68},  {21069, 72},  {21075, 80}, {21066, 129}, {21068, 132},
    {21070, 136}, {21071, 37},  {21072, 40},  {21073, 296}, {21074, 48}, {21049, 2},   {21050, 3},
    {21051, 4},   {21052, 5},   {21053, 7},   {21054, 9},   {21055, 8},  {21056, 6},
};

// A plug-in's narrow text (the ANSI code page: UTF-8 here), its bound kept.
CString Narrow(const char* text, size_t bound)
{
    // The plug-in's fields are fixed arrays. A name that fills its array has no terminating null,
    // and the bound keeps the scan from running into the next field.
    const size_t length = strnlen(text, bound);
    return CString(text, static_cast<int>(length));
}

// An encoder settings block starts with its own total size, these four bytes included: 10 00 00 00
// reads as 16, so 12 bytes of data follow. The caller must make sure that at least four bytes can
// be read.
DWORD BlockSize(const BYTE* block)
{
    // Copied rather than read through a cast pointer, because a byte block need not be aligned for
    // a DWORD.
    DWORD size = 0;
    std::memcpy(&size, block, sizeof size); // little-endian, as the machine
    return size;
}
} // namespace

// Delegates with the program's plug-in manager; the other constructor lets a caller supply a
// different one.
CBatchOutputOption::CBatchOutputOption() : CBatchOutputOption(GetPlugInManager()) {}

// The word and format lists are built here once. SetDefaults does not touch them, nor the records
// and the log, so it can be called again later to reset options alone.
CBatchOutputOption::CBatchOutputOption(CPlugInManager& plugIns)
{
    BuildWordList();
    BuildFormatList(plugIns);
    m_records.clear();
    SetDefaults();
}

CBatchOutputOption::~CBatchOutputOption() = default;

// Fills the list through which numbers become words in GetXMLString and words become numbers in
// SetWordField.
void CBatchOutputOption::BuildWordList()
{
    for (const auto& w : kWords)
    {
        const CWideString text = LoadResourceString(nullptr, w.text);
        // A text that did not load has a null pointer. Its number is still added, with an empty
        // word, so the list keeps one entry for each row of the table.
        AddWord(text.GetText() ? CString(text.GetText()) : CString(), w.number);
    }
}

// Lists the formats the usable encoders offer, one entry per format id. The joined text is the
// word GetXMLString writes for the format, and SetFormatWord looks up that same whole text.
void CBatchOutputOption::BuildFormatList(CPlugInManager& plugIns)
{
    EncoderTable encoders;
    plugIns.GetEncoderPlugIns(encoders, /*all=*/false);
    // The format ids already listed, across all encoders.
    std::vector<DWORD> taken;
    for (int i = 0; i < encoders.GetCount(); ++i)
    {
        IE_PlugIn* encoder = encoders.GetAt(i);
        // The tests run in this order so that Info is called neither on an empty table slot nor on
        // an encoder without the usable flag. An encoder that returns no info is passed over as
        // well.
        const IEP_PlugInInfoHost* info = encoder && (encoder->flags.load() & PIF_USABLE) ? encoder->Info() : nullptr;
        if (!info)
            continue;
        for (const IEP_FormatInfoS& format : info->formatList)
        {
            // The negative-file format is the raw encoder's, never a batch output.
            if (std::strncmp(format.shortName, "DNG", sizeof format.shortName) == 0)
                continue;
            // Two encoders may offer the same format. The first in table order supplies the word,
            // so an id never gets a second one.
            if (std::find(taken.begin(), taken.end(), format.formatId) != taken.end())
                continue;
            taken.push_back(format.formatId);
            // A short name "ABC" with the description "Some format" becomes "ABC - Some format".
            // Changing the separator would stop words in saved profiles from matching.
            AddCode(Narrow(format.shortName, sizeof format.shortName) + u" - " +
                        Narrow(format.description, sizeof format.description),
                    format.formatId);
        }
    }
}

void CBatchOutputOption::SetDefaults()
{
    m_nDestinationOption = kNextToSource;
    m_nStartNumber = 1;
    m_bCreateSubFolder = 0;
    m_bNumbers = 1;
    m_nFileNameOption = kKeepName;
    m_nFormatCode = kJpgCode;
    // Here -1 means that no pixel format is chosen; SetPixelFormatWord falls back to the same
    // value.
    m_nPixelFormat = -1;
    m_pEncoderSettings.reset();
    m_nMetadata = kDefaultMetadata;
    m_bPreserveModifiedDate = 0;
    m_bCopyDatabaseInfo = 1;
    m_nOutputExistOption = kExistAsk;
}

// Empty text is refused and the field keeps what it had; the result tells the caller which of the
// two happened.
bool CBatchOutputOption::SetText(CString& field, const CString& text)
{
    if (text.IsEmpty())
        return false;
    field = text;
    return true;
}

// The field is written in both cases: an unknown word replaces the old number with the fallback,
// and false reports it.
bool CBatchOutputOption::SetWordField(const CString& word, int& field, int fallback)
{
    const int number = GetNumberOfWord(word);
    field = number > 0 ? number : fallback;
    return number > 0;
}

// The word for kPixelFormatOwn and an unknown word both end as -1 in the field. The result still
// tells them apart: true for the listed word, false for the unknown one.
bool CBatchOutputOption::SetPixelFormatWord(const CString& word)
{
    const bool known = SetWordField(word, m_nPixelFormat, -1);
    if (m_nPixelFormat == kPixelFormatOwn)
        m_nPixelFormat = -1;
    return known;
}

// The word has to be in the list built from the encoders loaded now. A profile that names a format
// none of them offers gets kJpgCode and the result false.
bool CBatchOutputOption::SetFormatWord(const CString& word)
{
    const DWORD code = GetCodeOfWord(word);
    if (code == CBatchCodeList::kNotFound)
    {
        m_nFormatCode = kJpgCode;
        return false;
    }
    m_nFormatCode = code;
    return true;
}

// Returns a new copy that the caller owns and must free with delete[], or null when no settings
// are held. Later changes to the stored block do not reach the copy.
BYTE* CBatchOutputOption::GetEncoderSettings() const
{
    if (!m_pEncoderSettings)
        return nullptr;
    const DWORD size = BlockSize(m_pEncoderSettings.get());
    BYTE* copy = new BYTE[size];
    std::memcpy(copy, m_pEncoderSettings.get(), size);
    return copy;
}

// No separate length is kept: the size is read from the block's own prefix, so it agrees with what
// GetEncoderSettings copies.
DWORD CBatchOutputOption::GetEncoderSettingsSize() const
{
    return m_pEncoderSettings ? BlockSize(m_pEncoderSettings.get()) : 0;
}

// Replaces the stored block with a copy of the given one. The old block goes first, so null, or a
// size prefix below four, leaves no settings. The prefix is believed: the caller must own at least
// that many readable bytes, which ReadHexBlock checks before it calls.
void CBatchOutputOption::SetEncoderSettings(const BYTE* block)
{
    m_pEncoderSettings.reset();
    if (!block)
        return;
    const DWORD size = BlockSize(block);
    if (size < sizeof(DWORD))
        return; // no block holds less than its own size
    m_pEncoderSettings = std::make_unique<BYTE[]>(size);
    std::memcpy(m_pEncoderSettings.get(), block, size);
}

// The bit is a mask, not a position. With m_nMetadata at 5, clearing mask 4 gives 1 and setting
// mask 2 gives 7; the other bits stay as they are.
void CBatchOutputOption::SetMetadataBit(int bit, int on)
{
    if (on)
        m_nMetadata |= bit;
    else
        m_nMetadata &= ~bit;
}

// Spreads the one option over four flags, as for a group of radio buttons. At most one is 1; a
// number outside the four leaves them all 0. None of the pointers may be null.
void CBatchOutputOption::GetOutputExistChoice(int* first, int* second, int* third, int* fourth) const
{
    *first = m_nOutputExistOption == kExistFirst;
    *second = m_nOutputExistOption == kExistSecond;
    *third = m_nOutputExistOption == kExistThird;
    *fourth = m_nOutputExistOption == kExistAsk;
}

// Searches in the order added, by exact name. The record stays owned by m_records; adding others
// does not move it, because the array holds pointers.
const CBatchOutputOption::iRecordItem* CBatchOutputOption::FindRecord(const CString& name) const
{
    for (const auto& r : m_records)
        if (r->name == name)
            return r.get();
    return nullptr;
}

// Names are kept unique here, which is why the other record methods can stop at the first match. A
// new record goes to the end, so existing indexes for GetRecordName stay valid.
bool CBatchOutputOption::AddRecord(const CString& name)
{
    if (FindRecord(name))
        return false;
    auto record = std::make_unique<iRecordItem>();
    record->name = name;
    m_records.push_back(std::move(record));
    return true;
}

// Changes an existing record and never adds one; false means AddRecord has to come first.
bool CBatchOutputOption::SetRecordCode(const CString& name, int code)
{
    // The const lookup is shared with the getters. Casting the const away is sound because this
    // method is itself not const.
    auto* record = const_cast<iRecordItem*>(FindRecord(name));
    if (record)
        record->code = code;
    return record != nullptr;
}

bool CBatchOutputOption::SetRecordValue(const CString& name, const CString& value)
{
    auto* record = const_cast<iRecordItem*>(FindRecord(name));
    if (record)
        record->value = value;
    return record != nullptr;
}

// An index outside 0 to the count less one gives an empty string instead of reading past the
// array.
CString CBatchOutputOption::GetRecordName(int index) const
{
    return index >= 0 && index < GetRecordCount() ? m_records[static_cast<size_t>(index)]->name : CString();
}

// A missing record and a record with an empty value both give an empty string; GetRecordCode's
// result tells them apart.
CString CBatchOutputOption::GetRecordValue(const CString& name) const
{
    const iRecordItem* record = FindRecord(name);
    return record ? record->value : CString();
}

// Pass null for the code to test for the name alone. When the record is missing, the caller's
// variable keeps its value.
bool CBatchOutputOption::GetRecordCode(const CString& name, int* code) const
{
    const iRecordItem* record = FindRecord(name);
    if (record && code)
        *code = record->code;
    return record != nullptr;
}

// Appends deep copies and does not empty the target first, so records already there stay in front.
void CBatchOutputOption::CopyRecordsTo(RecordArray& records) const
{
    for (const auto& r : m_records)
        records.push_back(std::make_unique<iRecordItem>(*r));
}

// Replaces the records held with copies of the given ones, then empties the caller's array. Names
// are not compared here, so the uniqueness AddRecord keeps depends on the array passed in.
void CBatchOutputOption::TakeRecordsFrom(RecordArray& records)
{
    ClearRecords();
    for (auto& r : records)
        m_records.push_back(std::make_unique<iRecordItem>(*r));
    records.clear();
}

void CBatchOutputOption::AddLogItem(const CString& a, const CString& b, const CString& c, const CString& d)
{
    AddLogItemAt(std::time(nullptr), a, b, c, d);
}

void CBatchOutputOption::AddLogItemAt(std::time_t when, const CString& a, const CString& b, const CString& c,
                                      const CString& d)
{
    std::tm local{};
    // These values are printed when the time cannot be converted: the stamp then reads 0000-00-00
    // -1:-1:-1, and the log item is still added.
    int year = 0, month = 0, day = 0, hour = -1, minute = -1, second = -1;
    if (::localtime_r(&when, &local))
    {
        // The C library counts years from 1900 and months from 0: March 2024 arrives as 124 and 2.
        year = local.tm_year + 1900;
        month = local.tm_mon + 1;
        day = local.tm_mday;
        hour = local.tm_hour;
        minute = local.tm_min;
        second = local.tm_sec;
    }
    auto item = std::make_unique<_LogItem>();
    item->texts[0].Format(u"%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute, second);
    item->texts[1] = a;
    item->texts[2] = b;
    item->texts[3] = c;
    item->texts[4] = d;
    m_log.push_back(std::move(item));
}

// Writes the options as an element whose paths CBatchOutputOptionImpl::Read looks up again; an
// element or attribute renamed here must be renamed there too. Free texts go through
// QuotedAttributeText, and the reader decodes them.
CString CBatchOutputOption::GetXMLString(int indent) const
{
    const int i4 = indent + 4, i8 = indent + 8;
    // Hexadecimal digits, two per byte, size prefix included. A lone "0" stands for no settings,
    // and ReadHexBlock skips it.
    const CString settings = m_pEncoderSettings
                                 ? BytesToHex(m_pEncoderSettings.get(), static_cast<int>(GetEncoderSettingsSize()))
                                 : CString(u"0");
    return Indent(indent) + u"<OutputOption>\n" + Indent(i4) +
           u"<DestinationFolder>\n" +
           ElementLine(i8, u"Option", {{u"name", GetWordOfNumber(m_nDestinationOption)}}, kEmptyEnd) +
           ElementLine(i8, u"SpecificFolder", {{u"name", QuotedAttributeText(m_strSpecificFolder)}}, kEmptyEnd) +
           // The one attribute written with blanks around its "=".
           Indent(i8) + u"<CreateSubFolder value = \"" + BoolToText(m_bCreateSubFolder) + u"\" name=\"" +
           QuotedAttributeText(m_strSubFolderName) + u"\"/>\n" + ClosingLine(i4, u"DestinationFolder") + Indent(i4) +
           u"<FileNames>\n" +
           ElementLine(i8, u"Option", {{u"name", GetWordOfNumber(m_nFileNameOption)}}, kEmptyEnd) +
           ElementLine(i8, u"Template",
                       {{u"name", QuotedAttributeText(m_strTemplate)},
                        {u"numbers", BoolToText(m_bNumbers)},
                        {u"start", IntToText(m_nStartNumber)}},
                       kEmptyEnd) +
           ClosingLine(i4, u"FileNames") + Indent(i4) + u"<ImageFileFormat>\n" +
           ElementLine(i8, u"Format", {{u"format", GetWordOfCode(m_nFormatCode)}, {u"settings", settings}}, kEmptyEnd) +
           ElementLine(i8, u"PixelFormat", {{u"name", GetWordOfNumber(m_nPixelFormat)}}, kEmptyEnd) +
           ClosingLine(i4, u"ImageFileFormat") +
           ElementLine(i4, u"Metadata", {{u"value", IntToText(m_nMetadata)}}, kEmptyEnd) +
           ElementLine(i4, u"Other",
                       {{u"PreserveModifiedDate", BoolToText(m_bPreserveModifiedDate)},
                        {u"CopyDatabaseInfo", BoolToText(m_bCopyDatabaseInfo)},
                        {u"OutputExistOption", GetWordOfNumber(m_nOutputExistOption)}},
                       kEmptyEnd) +
           ClosingLine(indent, u"OutputOption");
}

void CBatchOutputOption::Dump() const
{
    DebugLine(CString(u"[BatchOutputOption 90] ") + kDumpRule);
    DebugLine(u"Batch Output Option :");
    DebugValue(u"    destination folder option id    = ", IntToText(m_nDestinationOption));
    DebugValue(u"    destination folder option name  = ", GetWordOfNumber(m_nDestinationOption));
    DebugValue(u"    file name option id             = ", IntToText(m_nFileNameOption));
    DebugValue(u"    file name option                = ", GetWordOfNumber(m_nFileNameOption));
    // The cast makes the number signed: a format id above 2147483647 is shown as negative.
    DebugValue(u"    image file format id            = ", IntToText(static_cast<int>(m_nFormatCode)));
    DebugValue(u"    image file format name          = ", GetWordOfCode(m_nFormatCode));
    DebugValue(u"    Pixel Format                    = ", GetWordOfNumber(m_nPixelFormat));
    DebugValue(u"    debug info                      = ", m_strDebugInfo);
}
