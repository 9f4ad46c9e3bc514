// The batch rename tool's settings and name builder (BatchRename.h).
#include "Products/Lumio/batch/tools/BatchRename.h"

#include "Common/foundation/SettingsKey.h"
#include "Common/items/DataManager.h"
#include "Common/items/FileOperation.h"
#include "Common/items/MetadataUtility.h"
#include "Platform/win32/ShellPath.h"
#include "Products/Lumio/app/Browser.h"
#include "Products/Lumio/app/BrowserOptions.h"
#include "Products/Lumio/app/Options.h"

#include <algorithm>
#include <climits>

namespace batchrename
{
namespace
{
constexpr int kLetterBase = 26;

// The stored names of the settings.
constexpr const WCHAR* kUseTemplate = u"BatchRenameUseTemplate";
constexpr const WCHAR* kUseNumbers = u"BatchRenameUseNumbers";
constexpr const WCHAR* kUseSearchAndReplace = u"BatchRenameUseSearchAndReplace";
constexpr const WCHAR* kUseCaseSensitive = u"BatchRenameUseCaseSensitive";
constexpr const WCHAR* kAutoClose = u"BatchRenameAutoClose";
constexpr const WCHAR* kAutoResolveConflicts = u"BatchRenameAutoResolveConflicts";
constexpr const WCHAR* kFileNameCase = u"BatchRenameFileNameCase";
constexpr const WCHAR* kNoExtensionWarning = u"BatchRenameNoWarnAboutExtensionChange";
constexpr const WCHAR* kStartAtValue = u"BatchRenameStartAt";
constexpr const WCHAR* kFixedValue = u"BatchRenameFixedValue";
constexpr const WCHAR* kTemplateValue = u"BatchRenameTemplate";
constexpr const WCHAR* kSearchFor = u"BatchRenameSearchFor";
constexpr const WCHAR* kReplaceWith = u"BatchRenameReplaceWith";

bool IsDigit(WCHAR c) { return c >= u'0' && c <= u'9'; }

CString StoredString(const CSettingsKey& key, const WCHAR* name)
{
    DWORD size = 0;
    BYTE* bytes = key.GetStringValue(name, &size);
    if (!bytes)
        return CString();
    const auto* text = reinterpret_cast<const WCHAR*>(bytes);
    const size_t units = size / sizeof(WCHAR);
    size_t length = 0;
    while (length < units && text[length])
        ++length;
    CString value;
    value.Append(text, static_cast<int>(length));
    delete[] bytes;
    return value;
}

// The case-insensitive replacement: hits are looked for in a lower-cased
// copy, each one before the limit replaced in the copy and the name alike.
void ReplaceIgnoringCase(CString& name, const CString& searchFor, const CString& replaceWith)
{
    CString lower = name;
    lower.MakeLower();
    CString needle = searchFor;
    needle.MakeLower();
    CString lowerReplacement = replaceWith;
    lowerReplacement.MakeLower();
    for (int from = 0;;)
    {
        const int hit = lower.Find(needle.GetString(), from);
        if (hit < 0 || hit >= kSearchLimit)
            break;
        lower.Delete(hit, needle.GetLength());
        lower.Insert(hit, lowerReplacement.GetString());
        name.Delete(hit, needle.GetLength());
        name.Insert(hit, replaceWith.GetString());
        from = hit + replaceWith.GetLength();
    }
}

void ReplaceMatchingCase(CString& name, const CString& searchFor, const CString& replaceWith)
{
    CString result;
    for (int from = 0;;)
    {
        const int hit = name.Find(searchFor.GetString(), from);
        if (hit < 0)
        {
            result += name.Mid(from);
            break;
        }
        result += name.Mid(from, hit - from);
        result += replaceWith;
        from = hit + searchFor.GetLength();
    }
    name = result;
}
} // namespace
} // namespace batchrename

using namespace batchrename;

int LettersNeeded(std::int64_t number)
{
    if (number <= 0)
        return 0;
    int count = 0;
    // 26 to the power 14 exceeds every 64-bit number; the loop stops there.
    for (std::int64_t power = 1; count < 14 && number >= power; power *= kLetterBase)
        ++count;
    return count;
}

CString NumberToLetters(std::int64_t number, int leastCount)
{
    const std::int64_t value = std::max<std::int64_t>(number, 0);
    const int count = std::max(leastCount, LettersNeeded(value));
    CString text;
    if (count <= 0)
        return text;
    WCHAR* letters = text.GetBufferSetLength(count);
    std::int64_t rest = value;
    for (int i = count - 1; i >= 0; --i)
    {
        letters[i] = static_cast<WCHAR>(u'A' + rest % kLetterBase);
        rest /= kLetterBase;
    }
    text.ReleaseBuffer(count);
    return text;
}

std::int64_t LettersToNumber(const CString& text)
{
    std::uint64_t value = 0; // wraps like the 64-bit sum it stands for
    for (int i = 0; i < text.GetLength(); ++i)
        value = value * kLetterBase + static_cast<std::uint64_t>(static_cast<std::int64_t>(text[i]) - u'A');
    return static_cast<std::int64_t>(value);
}

CString SequenceDigits(int number, int width)
{
    const long long value = number;
    WCHAR digits[24];
    int count = 0;
    for (long long rest = value < 0 ? -value : value; count == 0 || rest > 0; rest /= 10)
        digits[count++] = static_cast<WCHAR>(u'0' + rest % 10);
    CString text;
    if (value < 0)
        text += u'-';
    for (int pad = width - count - (value < 0 ? 1 : 0); pad > 0; --pad)
        text += u'0';
    while (count > 0)
        text += digits[--count];
    return text;
}

CString ExpandNamePlaceholders(const CString& text, CDataManager* data, COptions* options,
                               const DirEntryRefCountPtr& entry)
{
    CString output = text;
    if (data && options && !entry.IsNull())
    {
        MetadataExpansion how;
        CString dateFormat, timeFormat;
        {
            auto browser = options->GetBrowserOptions();
            auto guard = browser.Lock(); // the group's lock while the three are read
            how.givenFormats = guard->outputCustomFormatSelected != 0;
            dateFormat = guard->GetOutputDateFormat();
            timeFormat = guard->GetOutputTimeFormat();
        }
        how.dateFormat = dateFormat.IsEmpty() ? nullptr : dateFormat.GetString();
        how.timeFormat = timeFormat.IsEmpty() ? nullptr : timeFormat.GetString();
        CWideString expanded;
        CMetadataUtility::ExpandMetadataTags(data->GetMetadataHandler(), output.GetString(), expanded, entry, how);
        output = expanded.GetText() ? CString(expanded.GetText()) : CString();
    }
    CString valid;
    for (int i = 0; i < output.GetLength(); ++i)
        valid += (PathGetCharTypeW(output[i]) & GCT_LFNCHAR) ? output[i] : u'-';
    return valid;
}

CString ApplyFileNameCase(const CString& name, int caseOption)
{
    CString result = name;
    switch (caseOption)
    {
    case kCaseAllLower: result.MakeLower(); return result;
    case kCaseAllUpper: result.MakeUpper(); return result;
    case kCaseNameLower:
    case kCaseExtensionLower:
    case kCaseNameUpper:
    case kCaseExtensionUpper: break;
    default: return result;
    }
    const int dot = name.ReverseFind(u'.');
    CString stem = dot < 0 ? name : name.Left(dot);
    CString extension = dot < 0 ? CString() : name.Mid(dot + 1);
    if (caseOption == kCaseNameLower)
        stem.MakeLower();
    else if (caseOption == kCaseNameUpper)
        stem.MakeUpper();
    else if (caseOption == kCaseExtensionLower)
        extension.MakeLower();
    else
        extension.MakeUpper();
    return extension.IsEmpty() ? stem : stem + u'.' + extension;
}

CBatchRename::CBatchRename(IBrowser* host, CDirRefTable* changed, CDirRefTable* added, CDirRefTable* removed,
                           LPCWSTR helpFile)
    : CBatchOperation(host, changed, added, removed, helpFile), m_placeholderData(GetDataManager()),
      m_options(host ? host->GetOptions() : nullptr)
{
}

CBatchRename::~CBatchRename() = default;

void CBatchRename::LoadSettings(const std::u16string& settingsKey, CDirRefTable* files)
{
    m_settingsKey = settingsKey;
    SetFiles(files);
    m_historyValue = kHistoryValue;
    m_saveSettings = 1;
    CSettingsKey key(HKEY_CURRENT_USER, settingsKey.c_str());
    m_useTemplate = key.GetDWORD(kUseTemplate, 1);
    m_numberStyle = key.GetDWORD(kUseNumbers, kStyleDigits);
    m_searchAndReplace = key.GetDWORD(kUseSearchAndReplace, 0);
    m_caseSensitive = key.GetDWORD(kUseCaseSensitive, 0);
    m_autoClose = key.GetDWORD(kAutoClose, 0);
    m_autoResolveConflicts = key.GetDWORD(kAutoResolveConflicts, 0);
    m_fileNameCase = key.GetDWORD(kFileNameCase, kCaseUnchanged);
    m_noExtensionWarning = key.GetDWORD(kNoExtensionWarning, 0);
    m_startAt = key.GetDWORD(kStartAtValue, kStartFixed);
    m_fixedValue = key.GetDWORD(kFixedValue, 1);
    m_template = StoredString(key, kTemplateValue);
    if (m_template.IsEmpty())
        m_template = kDefaultTemplate;
    m_searchFor = StoredString(key, kSearchFor);
    m_replaceWith = StoredString(key, kReplaceWith);
    m_startNumber = static_cast<int>(m_fixedValue);
    BuildGroups();
}

void CBatchRename::SaveSettings()
{
    CSettingsKey key(HKEY_CURRENT_USER, m_settingsKey.c_str());
    key.SetDWORD(kUseTemplate, m_useTemplate);
    key.SetDWORD(kUseNumbers, m_numberStyle);
    key.SetDWORD(kUseSearchAndReplace, m_searchAndReplace);
    key.SetDWORD(kUseCaseSensitive, m_caseSensitive);
    key.SetDWORD(kAutoClose, m_autoClose);
    key.SetDWORD(kAutoResolveConflicts, m_autoResolveConflicts);
    key.SetDWORD(kFileNameCase, m_fileNameCase);
    key.SetDWORD(kNoExtensionWarning, m_noExtensionWarning);
    key.SetDWORD(kStartAtValue, m_startAt);
    key.SetDWORD(kFixedValue, m_fixedValue);
    key.SetString(kTemplateValue, m_template.GetString());
    key.SetString(kSearchFor, m_searchFor.GetString());
    key.SetString(kReplaceWith, m_replaceWith.GetString());
}

int CBatchRename::DeriveTemplateFromName(const CString& fileName, CString& templateText)
{
    CString copy = fileName;
    const int length = copy.GetLength();
    int at = copy.ReverseFind(u'.');
    if (at <= 0)
        at = length - 1;
    // Back to the nearest digit, then over the digits before it.
    while (at >= 0 && !IsDigit(copy[at]))
        --at;
    int number = 0;
    if (at >= 0)
    {
        const int last = at;
        while (at > 0 && IsDigit(copy[at - 1]))
            --at;
        long long value = 0;
        for (int i = at; i <= last; ++i)
        {
            value = value * 10 + (copy[i] - u'0');
            if (value > INT_MAX)
                value = INT_MAX; // a run longer than an int holds stays at the largest
            copy.GetBuffer()[i] = u'#';
        }
        copy.ReleaseBuffer(length);
        number = static_cast<int>(value);
    }
    const int dot = copy.ReverseFind(u'.');
    if (dot >= 0)
        copy = copy.Left(dot);
    if (copy.Find(u'#') < 0)
        copy += u"###";
    templateText = copy;
    return number;
}

void CBatchRename::BuildNewName(const CString& oldName, const CString& templateText, int number, int caseOption,
                                int letters, int searchAndReplace, const CString& searchFor,
                                const CString& replaceWith, const DirEntryRefCountPtr& entry, CString& newName) const
{
    CString name;
    const int length = templateText.GetLength();
    for (int at = 0; at < length;)
    {
        const WCHAR c = templateText[at];
        if (c == u'#')
        {
            int end = at;
            while (end < length && templateText[end] == u'#')
                ++end;
            const int run = end - at;
            name += letters ? NumberToLetters(number, run) : SequenceDigits(number, run);
            at = end;
        }
        else if (c == u'*')
        {
            name += oldName;
            const int dot = name.ReverseFind(u'.');
            if (dot >= 0)
                name = name.Left(dot);
            ++at;
        }
        else if (c == u'\\')
        {
            // The next character as it is; a lone final backslash is copied.
            name += at + 1 < length ? templateText[at + 1] : c;
            at += 2;
        }
        else
        {
            name += c;
            ++at;
        }
    }

    name = ExpandNamePlaceholders(name, m_placeholderData, m_options, entry);

    if (templateText.Find(u'.') < 0)
    {
        const int dot = oldName.ReverseFind(u'.');
        if (dot >= 0)
        {
            CString extension = oldName.Mid(dot);
            if (caseOption == kCaseExtensionLower)
                extension.MakeLower();
            else if (caseOption == kCaseExtensionUpper)
                extension.MakeUpper();
            name += extension;
        }
    }
    else if (templateText[length - 1] == u'.' && !name.IsEmpty())
        name = name.Left(name.GetLength() - 1);

    if (searchAndReplace && !searchFor.IsEmpty())
    {
        if (m_caseSensitive)
            ReplaceMatchingCase(name, searchFor, replaceWith);
        else
            ReplaceIgnoringCase(name, searchFor, replaceWith);
    }
    newName = ApplyFileNameCase(name, caseOption);
}

void CBatchRename::BuildGroups()
{
    m_groups.clear();
    m_fileRecords.clear();
    int next = 0;
    for (int i = 0; i < GetFileCount(); ++i)
    {
        const DirEntryRefCountPtr entry = GetFile(i);
        if (entry.IsNull())
            continue;
        auto record = std::make_unique<FileOperationFile>();
        record->entry = entry;
        m_fileRecords.push_back(std::move(record));
        const std::u16string name = batchtools::FileNameOfPath(batchtools::EntryPathOf(entry));
        const size_t dot = name.rfind(u'.');
        const std::u16string base = dot == std::u16string::npos ? name : name.substr(0, dot);
        if (m_groups.emplace(base, next).second)
            ++next;
    }
    // The side files of all of them at once (none that is itself in the list).
    std::vector<DirEntryRefCountPtr> entries;
    std::vector<CDirRefTable*> tables;
    for (const auto& record : m_fileRecords)
    {
        entries.push_back(record->entry);
        tables.push_back(&record->sideFiles);
    }
    FindCompanions(entries, tables, /*skipWritable=*/false);
}

int CBatchRename::GroupIndexOf(const CString& baseName) const
{
    const auto found = m_groups.find(std::u16string(baseName.GetString()));
    return found == m_groups.end() ? -1 : found->second;
}

CString CBatchRename::PreviewName(int fileIndex) const
{
    const DirEntryRefCountPtr entry = GetFile(fileIndex);
    if (entry.IsNull())
        return CString();
    const CString name(batchtools::FileNameOfPath(batchtools::EntryPathOf(entry)).c_str());
    const int dot = name.ReverseFind(u'.');
    const int group = GroupIndexOf(dot < 0 ? name : name.Left(dot));
    if (group < 0)
        return CString();
    CString newName;
    BuildNewName(name, m_template, m_startNumber + group, static_cast<int>(m_fileNameCase),
                 static_cast<int>(m_numberStyle), static_cast<int>(m_searchAndReplace), m_searchFor, m_replaceWith,
                 entry, newName);
    return newName;
}
