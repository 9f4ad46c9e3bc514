// The batch time stamp tool: its settings, the new time of a file, the two
// passes over the files and the wizard's pages.
#include "Products/Lumio/batch/tools/BatchTimeStamp.h"

#include "Common/foundation/LocaleFormat.h"
#include "Common/foundation/SettingsKey.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/MetadataUtility.h"
#include "Platform/mfc/DataExchange.h"
#include "Platform/mfc/DateTimeCtrl.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/Format.h"
#include "Platform/win32/WideString.h"
#include "Platform/windows/CommonControls.h"
#include "Platform/windows/MessageBox.h"
#include "Products/Lumio/batch/tools/ImageOperationHelper.h"

#include <algorithm>

using namespace batchtools;

namespace timestamptool
{
enum TimeStampText : UINT
{
    kTextCaption = 4240,
    kTextSourceTitle = 4261,
    kTextSourceSubtitle = 4262,
    kTextDestinationTitle = 4243,
    kTextDestinationSubtitle = 4244,
    kTextProgressTitle = 4259,
    kTextProgressSubtitle = 4260,
    kTextFinishTitle = 4251,
    kTextFinishSubtitle = 4252,
    kTextSourceTab = 4236,
    kTextOptionsTab = 4135,
    kTextStartLabel = 4253,
    kTextFileCount = 4267,       // "%d files"
    kTextWayFirst = 4022,        // the way's description, 4022 to 4025
    kTextWayNameFirst = 4780,    // the way combo's entries, 4780 to 4783
    kTextFromDateTaken = 4250,
    kTextFromCreated = 4241,
    kTextFromModified = 4256,
    kTextFromCatalog = 4239,
    kTextFromNow = 4242,
    kTextCannotOpen = 4019,
    kTextNoDateTaken = 4063,
    kTextNoCatalogDate = 4060,
    kTextDateTakenFailed = 4248,
    kTextModifiedFailed = 4249,
    kTextCreatedFailed = 4246,
    kTextCatalogRefused = 4245,
    kTextSomeReadOnly = 4123,
    kTextReadOnlyCaption = 4136,
};
constexpr UINT kSourceTemplate = 4629, kDestinationTemplate = 4625, kProgressTemplate = 4628,
               kFinishTemplate = 4626, kSourceTabTemplate = 4630, kOptionsTabTemplate = 4627;
constexpr UINT kWatermarkBitmap = 4277, kHeaderBitmap = 4276;
constexpr int kTab = 4464, kKindRadio = 4311;
constexpr int kSkipOptionsBox = 4462, kCloseBox = 4282, kRememberBox = 4510;
constexpr int kWayCombo = 4521, kWayLabel = 4474, kSourceCombo = 4297, kDateLabel = 4475, kTimeLabel = 4476,
              kDatePicker = 4304, kTimePicker = 4479, kEarliestButton = 4706;
constexpr int kLaterRadio = 4317, kEarlierRadio = 4283, kHoursEdit = 4318, kHoursSpin = 4470, kMinutesEdit = 4678,
              kMinutesSpin = 4679, kSecondsEdit = 4680, kSecondsSpin = 4681, kHoursLabel = 4682,
              kMinutesLabel = 4683, kSecondsLabel = 4684;
constexpr int kOverallBar = 4331, kCountText = 4480, kFinishEdit = 4310;
constexpr DWORD kTimeStampHelp = 5000;
constexpr int kMaxHours = 32767, kMaxMinutes = 59, kMaxSeconds = 59;
constexpr ULONGLONG kUnitsPerSecond = 10000000ULL; // 100-nanosecond units

constexpr LPCWSTR kSkipValue = u"BatchTimeStampSkipOptions", kAutoCloseValue = u"BatchTimeStampAutoClose",
                  kSourceValue = u"BatchTimeStampSource", kDestinationValue = u"BatchTimeStampDestination",
                  kSyncToValue = u"BatchTimeStampSyncTo", kDirectionValue = u"BatchTimeStampDirection",
                  kHoursValue = u"BatchTimeStampHours", kMinutesValue = u"BatchTimeStampMinutes",
                  kSecondsValue = u"BatchTimeStampSeconds", kSavedTimeValue = u"BatchTimeStampSavedFileTime";

// The copy sources the combo offers for each changed kind, in order.
struct SourceItem
{
    UINT text;
    int source;
};
constexpr SourceItem kSourcesForKind[4][4] = {
    {{kTextFromCreated, kFromCreated}, {kTextFromModified, kFromModified}, {kTextFromCatalog, kFromCatalog},
     {kTextFromNow, kFromNow}},
    {{kTextFromDateTaken, kFromDateTaken}, {kTextFromCreated, kFromCreated}, {kTextFromCatalog, kFromCatalog},
     {kTextFromNow, kFromNow}},
    {{kTextFromDateTaken, kFromDateTaken}, {kTextFromModified, kFromModified}, {kTextFromCatalog, kFromCatalog},
     {kTextFromNow, kFromNow}},
    {{kTextFromDateTaken, kFromDateTaken}, {kTextFromCreated, kFromCreated}, {kTextFromModified, kFromModified},
     {kTextFromNow, kFromNow}},
};

ULONGLONG Units(const FILETIME& t) { return (static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime; }
FILETIME FromUnits(ULONGLONG u)
{
    return FILETIME{static_cast<DWORD>(u & 0xFFFFFFFFu), static_cast<DWORD>(u >> 32)};
}
bool IsZero(const FILETIME& t) { return t.dwLowDateTime == 0 && t.dwHighDateTime == 0; }

bool IsUtcKind(int kind) { return kind == kStampModified || kind == kStampCreated; }
bool IsUtcSource(int source) { return source == kFromCreated || source == kFromModified; }

bool SamePathNoCase(const std::u16string& a, const std::u16string& b) { return _wcsicmp(a.c_str(), b.c_str()) == 0; }

HWND Item(HWND dialog, int id) { return ::GetDlgItem(dialog, id); }
bool Checked(HWND dialog, int id) { return ::IsDlgButtonChecked(dialog, id) == BST_CHECKED; }
void Check(HWND dialog, int id, int on) { ::CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED); }
void Show(HWND dialog, std::initializer_list<int> ids, bool show)
{
    for (int id : ids)
        ::ShowWindow(Item(dialog, id), show ? SW_SHOW : SW_HIDE);
}

// The entry may be changed: the test that also turns the editing commands
// off for it (a location without catalog access, or offline media).
bool MayChange(const DirEntryRefCountPtr& entry)
{
    return !entry.IsNull() && !entry->IsCatalogVetoed() && !entry->IsOnOfflineMedia();
}
} // namespace timestamptool

using namespace timestamptool;

// ---- the operation -----------------------------------------------------------------------------

CBatchTimeStamp::CBatchTimeStamp(IBrowser* host, CDirRefTable* changed, CDirRefTable* added, CDirRefTable* removed,
                                 LPCWSTR helpFile)
    : CBatchOperation(host, changed, added, removed, helpFile)
{
    m_watermark = ::LoadBitmapW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kWatermarkBitmap));
    m_header = ::LoadBitmapW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kHeaderBitmap));
}

CBatchTimeStamp::~CBatchTimeStamp()
{
    if (m_watermark)
        ::DeleteObject(m_watermark);
    if (m_header)
        ::DeleteObject(m_header);
}

void CBatchTimeStamp::LoadSettings(const std::u16string& settingsKey, const std::u16string&, CDirRefTable* files)
{
    m_loaded = 1;
    m_rememberSettings = 1;
    m_settingsKey = settingsKey;
    SetFiles(files);
    m_fixedDate = FILETIME{};
    CSettingsKey key(HKEY_CURRENT_USER, settingsKey.c_str());
    m_skipOptions = static_cast<int>(key.GetDWORD(kSkipValue, 0));
    m_closeWhenDone = static_cast<int>(key.GetDWORD(kAutoCloseValue, 0));
    m_kind = std::clamp(static_cast<int>(key.GetDWORD(kSourceValue, kStampModified)), 0, 3);
    m_way = std::clamp(static_cast<int>(key.GetDWORD(kDestinationValue, kWayCopy)), 0, 3);
    m_source = std::clamp(static_cast<int>(key.GetDWORD(kSyncToValue, kFromCreated)), 0, 4);
    m_direction = key.GetDWORD(kDirectionValue, 0) ? 1 : 0;
    m_hours = std::clamp(static_cast<int>(key.GetDWORD(kHoursValue, 1)), 0, kMaxHours);
    m_minutes = std::clamp(static_cast<int>(key.GetDWORD(kMinutesValue, 0)), 0, kMaxMinutes);
    m_seconds = std::clamp(static_cast<int>(key.GetDWORD(kSecondsValue, 0)), 0, kMaxSeconds);
    BYTE stored[8] = {};
    DWORD size = sizeof stored;
    if (key.QueryValue(kSavedTimeValue, stored, &size) == ERROR_SUCCESS && size == sizeof stored)
        m_fixedDate = FILETIME{static_cast<DWORD>(stored[0] | stored[1] << 8 | stored[2] << 16 | stored[3] << 24),
                               static_cast<DWORD>(stored[4] | stored[5] << 8 | stored[6] << 16 | stored[7] << 24)};
}

void CBatchTimeStamp::SaveSettings()
{
    // Before loading there is no key to write under.
    if (!m_loaded || !m_rememberSettings)
        return;
    CSettingsKey key(HKEY_CURRENT_USER, m_settingsKey.c_str());
    key.SetDWORD(kSkipValue, static_cast<DWORD>(m_skipOptions));
    key.SetDWORD(kAutoCloseValue, static_cast<DWORD>(m_closeWhenDone));
    key.SetDWORD(kSourceValue, static_cast<DWORD>(m_kind));
    key.SetDWORD(kDestinationValue, static_cast<DWORD>(m_way));
    key.SetDWORD(kSyncToValue, static_cast<DWORD>(m_source));
    key.SetDWORD(kDirectionValue, static_cast<DWORD>(m_direction));
    key.SetDWORD(kHoursValue, static_cast<DWORD>(m_hours));
    key.SetDWORD(kMinutesValue, static_cast<DWORD>(m_minutes));
    key.SetDWORD(kSecondsValue, static_cast<DWORD>(m_seconds));
    const BYTE stored[8] = {static_cast<BYTE>(m_fixedDate.dwLowDateTime), static_cast<BYTE>(m_fixedDate.dwLowDateTime >> 8),
                            static_cast<BYTE>(m_fixedDate.dwLowDateTime >> 16),
                            static_cast<BYTE>(m_fixedDate.dwLowDateTime >> 24),
                            static_cast<BYTE>(m_fixedDate.dwHighDateTime),
                            static_cast<BYTE>(m_fixedDate.dwHighDateTime >> 8),
                            static_cast<BYTE>(m_fixedDate.dwHighDateTime >> 16),
                            static_cast<BYTE>(m_fixedDate.dwHighDateTime >> 24)};
    key.SetBinary(kSavedTimeValue, stored, sizeof stored);
}

INT_PTR CBatchTimeStamp::Run(const std::u16string& settingsKey, const std::u16string& defaultFolder,
                             CDirRefTable* files)
{
    // The chosen entries in a table of the run's own.
    m_ownFiles = std::make_unique<CDirRefTable>();
    if (files)
        for (int i = 0; i < files->GetCount(); ++i)
            m_ownFiles->Add(files->GetAt(i));
    LoadSettings(settingsKey, defaultFolder, m_ownFiles.get());
    static const DWORD kNoHelpMap[] = {0, 0};
    CPropertySheetWithHelp sheet(kTextCaption, nullptr, 0, m_watermark, m_header);
    sheet.m_psh.dwFlags |= PSH_WIZARD97 | PSH_HASHELP;
    sheet.m_helpMap = kNoHelpMap;
    CTimeStampSourceDialog source(this);
    CTimeStampDestinationDialog destination(this, *m_ownFiles);
    CTimeStampProgressDialog progress(this);
    CBatchFinishPage finish(this, kFinishTemplate, kTextFinishTitle, kTextFinishSubtitle, kFinishEdit,
                            kTimeStampHelp);
    for (CPropertyPage* page : std::initializer_list<CPropertyPage*>{&source, &destination, &progress, &finish})
    {
        page->m_psp.dwFlags |= PSP_HASHELP;
        sheet.AddPage(page);
    }
    const INT_PTR result = sheet.DoModal();
    if (result == ID_WIZFINISH)
        SaveSettings();
    return result;
}

FILETIME CBatchTimeStamp::CurrentTime()
{
    if (!m_nowTaken)
    {
        FILETIME utc{};
        ::GetSystemTimeAsFileTime(&utc);
        ::FileTimeToLocalFileTime(&utc, &m_now);
        m_nowTaken = true;
    }
    return m_now;
}

int CBatchTimeStamp::ReadTimeStamp(HANDLE file, const DirEntryRefCountPtr& entry, FILETIME* out, int kind)
{
    FILETIME t{};
    switch (kind)
    {
    case kStampDateTaken:
        if (entry.IsNull() || !entry->GetExifDate(&t, AccessDefault) || IsZero(t))
            return kStampNoDateTaken;
        break;
    case kStampModified: ::GetFileTime(file, nullptr, nullptr, &t); break;
    case kStampCreated: ::GetFileTime(file, &t, nullptr, nullptr); break;
    case kStampCatalog:
        if (entry.IsNull() || !entry->GetDatabaseDate(&t, AccessDefault) || IsZero(t))
            return kStampNoCatalogDate;
        break;
    default: return kStampRead; // no such kind: nothing read
    }
    *out = t;
    return kStampRead;
}

int CBatchTimeStamp::ComputeNewTime(HANDLE file, const DirEntryRefCountPtr& entry, FILETIME* out, int way,
                                    const FILETIME& earliest)
{
    switch (way)
    {
    case kWayCopy:
        switch (m_source)
        {
        case kFromDateTaken: return ReadTimeStamp(file, entry, out, kStampDateTaken);
        case kFromCreated: return ReadTimeStamp(file, entry, out, kStampCreated);
        case kFromModified: return ReadTimeStamp(file, entry, out, kStampModified);
        case kFromCatalog: return ReadTimeStamp(file, entry, out, kStampCatalog);
        default: *out = CurrentTime(); return kStampRead;
        }
    case kWayFixed: *out = m_fixedDate; return kStampRead;
    case kWayKeepSteps:
    {
        FILETIME current{};
        if (const int read = ReadTimeStamp(file, entry, &current, m_kind); read != kStampRead)
            return read;
        *out = FromUnits(Units(m_fixedDate) + (Units(current) - Units(earliest)));
        return kStampRead;
    }
    default:
    {
        FILETIME current{};
        if (const int read = ReadTimeStamp(file, entry, &current, m_kind); read != kStampRead)
            return read;
        const ULONGLONG shift =
            ((static_cast<ULONGLONG>(m_hours) * 60 + static_cast<ULONGLONG>(m_minutes)) * 60 +
             static_cast<ULONGLONG>(m_seconds)) *
            kUnitsPerSecond;
        *out = FromUnits(m_direction == 0 ? Units(current) + shift : Units(current) - shift);
        return kStampRead;
    }
    }
}

int CBatchTimeStamp::SetModifiedTime(const DirEntryRefCountPtr& entry, const FILETIME& utc, HANDLE file)
{
    if (!::SetFileTime(file, nullptr, nullptr, &utc))
        return 0;
    FILETIME local{};
    if (!entry.IsNull() && ::FileTimeToLocalFileTime(&utc, &local))
        entry->SetModifiedTime(&local);
    return 1;
}

int CBatchTimeStamp::SetCreatedTime(const DirEntryRefCountPtr& entry, const FILETIME& utc, HANDLE file)
{
    if (!::SetFileTime(file, &utc, nullptr, nullptr))
        return 0;
    FILETIME local{};
    if (!entry.IsNull() && ::FileTimeToLocalFileTime(&utc, &local))
        entry->SetCreatedTime(&local);
    return 1;
}

int CBatchTimeStamp::SetCatalogDate(const DirEntryRefCountPtr& entry, const FILETIME& local)
{
    if (!MayChange(entry) || !entry->SetDatabaseDate(&local, /*mode=*/0))
        return kStampRefused;
    return 0;
}

bool CBatchTimeStamp::EarliestDate(const CDirRefTable& entries, FILETIME* out)
{
    bool found = false;
    for (int i = 0; i < entries.GetCount(); ++i)
    {
        const DirEntryRefCountPtr entry = entries.GetAt(i);
        if (entry.IsNull())
            continue;
        FILETIME t{};
        if (!(entry->GetExifDate(&t, AccessDefault) && !IsZero(t)) && !entry->GetModifiedTime(&t, AccessDefault))
            continue;
        if (IsZero(t))
            continue;
        if (!found || ::CompareFileTime(&t, out) < 0)
            *out = t;
        found = true;
    }
    return found;
}

void CBatchTimeStamp::ChangeTimeStamps(CWnd* progressPage, ContinueCallback callback, void* context)
{
    const int count = GetFileCount();
    HWND parent = progressPage ? progressPage->GetSafeHwnd() : nullptr;
    // First pass: read-only files, and for way 2 the run's earliest value.
    bool anyReadOnly = false, haveEarliest = false;
    FILETIME earliest{};
    for (int i = 0; i < count; ++i)
    {
        if (!callback(context))
            return;
        const std::u16string path = EntryPathOf(GetFile(i));
        const DWORD attributes = ::GetFileAttributesW(path.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_READONLY))
            anyReadOnly = true;
        if (m_way != kWayKeepSteps)
            continue;
        HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            continue;
        FILETIME value{};
        if (ReadTimeStamp(file, GetFile(i), &value, m_kind) == kStampRead &&
            (!haveEarliest || ::CompareFileTime(&value, &earliest) < 0))
        {
            earliest = value;
            haveEarliest = true;
        }
        ::CloseHandle(file);
    }
    if (anyReadOnly && ::MessageBoxW(parent, ToolText(kTextSomeReadOnly).c_str(),
                                     ToolText(kTextReadOnlyCaption).c_str(), MB_YESNO) == IDNO)
    {
        m_endedByQuestion = 1;
        return;
    }
    // Second pass: the change, file by file.
    for (int i = 0; i < count; ++i)
    {
        if (!callback(context))
            return;
        const DirEntryRefCountPtr entry = GetFile(i);
        const std::u16string path = EntryPathOf(entry);
        const DWORD attributes = ::GetFileAttributesW(path.c_str());
        const bool readOnly = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
        if (readOnly)
            ::SetFileAttributesW(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
        bool written = false;
        HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            AddError(kTextCannotOpen, path);
        else
        {
            FILETIME value{};
            const int computed = ComputeNewTime(file, entry, &value, m_way, earliest);
            if (computed == kStampNoDateTaken)
                AddError(kTextNoDateTaken, path);
            else if (computed == kStampNoCatalogDate)
                AddError(kTextNoCatalogDate, path);
            else
            {
                // The time base: UTC in the file system, local time elsewhere;
                // a shift keeps the base of what it shifts.
                const bool fromUtc = m_way == kWayCopy && IsUtcSource(m_source);
                const bool fromLocal = m_way == kWayCopy ? !IsUtcSource(m_source) : m_way != kWayShift;
                FILETIME converted = value;
                if (fromUtc && !IsUtcKind(m_kind))
                    ::FileTimeToLocalFileTime(&value, &converted);
                else if (fromLocal && IsUtcKind(m_kind))
                    ::LocalFileTimeToFileTime(&value, &converted);
                switch (m_kind)
                {
                case kStampDateTaken:
                    ::CloseHandle(file);
                    file = INVALID_HANDLE_VALUE;
                    written = !entry.IsNull() && entry->SetExifDate(&converted, /*mode=*/0);
                    if (!written)
                        AddError(kTextDateTakenFailed, path);
                    break;
                case kStampModified:
                    written = SetModifiedTime(entry, converted, file) != 0;
                    if (!written)
                        AddError(kTextModifiedFailed, path);
                    break;
                case kStampCreated:
                    written = SetCreatedTime(entry, converted, file) != 0;
                    if (!written)
                        AddError(kTextCreatedFailed, path);
                    break;
                default:
                    ::CloseHandle(file);
                    file = INVALID_HANDLE_VALUE;
                    written = SetCatalogDate(entry, converted) == 0;
                    if (!written)
                        AddError(kTextCatalogRefused, path);
                    break;
                }
            }
            if (file != INVALID_HANDLE_VALUE)
                ::CloseHandle(file);
        }
        // Reported as changed: the entry itself when its path is the file's,
        // else the data manager's entry for the path.
        bool reported = false;
        if (written && m_changed)
        {
            if (!entry.IsNull() && SamePathNoCase(EntryPathOf(entry), path))
            {
                m_changed->Add(entry);
                reported = true;
            }
            else if (m_data)
            {
                const DirEntryRefCountPtr own = m_data->GetDirEntry(path.c_str());
                if (!own.IsNull())
                {
                    m_changed->Add(own);
                    reported = true;
                }
            }
        }
        if (readOnly)
            ::SetFileAttributesW(path.c_str(), attributes);
        // Every file is registered again with its catalog information.
        CatalogInfo info;
        const bool haveInfo = CMetadataUtility::GetCatalogInfo(entry, info);
        RescanFile(entry, TRUE, TRUE);
        (void)reported; // the file was there before: it is not added anew
        CImageOperationHelper::TransferCatalogInfo(entry, path, haveInfo ? &info : nullptr, /*copy=*/true,
                                                   /*addToCatalog=*/false, m_data);
    }
}

// ---- the source page ---------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CTimeStampSourceDialog, CPropertyPage)
ON_NOTIFY(TCN_SELCHANGE, 4464, OnTabChanged)
ON_COMMAND(ID_HELP, OnHelp)
END_MESSAGE_MAP()

CTimeStampSourceDialog::CTimeStampSourceDialog(CBatchTimeStamp* operation)
    : CPropertyPage(kSourceTemplate, kTextCaption, kTextSourceTitle, kTextSourceSubtitle), m_operation(operation)
{
}

CTimeStampSourceDialog::~CTimeStampSourceDialog() = default;

BOOL CTimeStampSourceDialog::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    HWND tab = Item(m_hWnd, kTab);
    const std::u16string names[2] = {ToolText(kTextSourceTab), ToolText(kTextOptionsTab)};
    for (int i = 0; i < 2; ++i)
    {
        std::u16string text = names[i];
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = text.data();
        ::SendMessageW(tab, TCM_INSERTITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    }
    m_sourceTab = std::make_unique<CTimeStampSourceTabDialog>(m_operation, this);
    m_optionsTab = std::make_unique<CTimeStampOptionsTabDialog>(m_operation, this, this);
    m_sourceTab->Create(kSourceTabTemplate, this);
    m_optionsTab->Create(kOptionsTabTemplate, this);
    RECT area{};
    ::GetWindowRect(tab, &area);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&area), 2);
    ::SendMessageW(tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
    area.left -= 2;
    for (CDialog* child : {static_cast<CDialog*>(m_sourceTab.get()), static_cast<CDialog*>(m_optionsTab.get())})
        ::SetWindowPos(child->GetSafeHwnd(), HWND_TOP, area.left, area.top, area.right - area.left,
                       area.bottom - area.top, SWP_NOACTIVATE);
    ::ShowWindow(m_sourceTab->GetSafeHwnd(), SW_SHOW);
    ::ShowWindow(m_optionsTab->GetSafeHwnd(), SW_HIDE);
    return TRUE;
}

void CTimeStampSourceDialog::OnTabChanged(NMHDR*, LRESULT* result)
{
    const LRESULT tab = ::SendMessageW(Item(m_hWnd, kTab), TCM_GETCURSEL, 0, 0);
    ::ShowWindow(m_sourceTab->GetSafeHwnd(), tab == 0 ? SW_SHOW : SW_HIDE);
    ::ShowWindow(m_optionsTab->GetSafeHwnd(), tab == 1 ? SW_SHOW : SW_HIDE);
    if (result)
        *result = 0;
}

void CTimeStampSourceDialog::ApplyStartLabel(bool start)
{
    if (start)
        m_startLabel.Apply(GetSheetWindow(), ToolText(kTextStartLabel), /*moveBack=*/false);
    else
        m_startLabel.Restore(GetSheetWindow());
}

BOOL CTimeStampSourceDialog::OnSetActive()
{
    ::SendMessageW(GetSheetWindow(), PSM_SETWIZBUTTONS, 0, PSWIZB_NEXT);
    if (m_operation->m_skipOptions)
        ApplyStartLabel(true);
    return CPropertyPage::OnSetActive();
}

void CTimeStampSourceDialog::SaveTabs()
{
    m_sourceTab->Exchange(true);
    m_optionsTab->Exchange(true);
}

BOOL CTimeStampSourceDialog::OnKillActive()
{
    SaveTabs();
    ApplyStartLabel(false);
    return TRUE;
}

LRESULT CTimeStampSourceDialog::OnWizardNext()
{
    SaveTabs();
    return m_operation->m_skipOptions ? static_cast<LRESULT>(kProgressTemplate) : 0;
}

void CTimeStampSourceDialog::OnHelp() { ShowToolHelp(*m_operation, m_hWnd, kTimeStampHelp); }

CTimeStampSourceTabDialog::CTimeStampSourceTabDialog(CBatchTimeStamp* operation, CWnd* parent)
    : CDialog(kSourceTabTemplate, parent), m_operation(operation)
{
}

BOOL CTimeStampSourceTabDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    Exchange(false);
    return TRUE;
}

void CTimeStampSourceTabDialog::Exchange(bool save)
{
    if (!m_hWnd)
        return;
    if (save)
    {
        for (int kind = 0; kind < 4; ++kind)
            if (Checked(m_hWnd, kKindRadio + kind))
                m_operation->m_kind = kind;
        return;
    }
    ::CheckRadioButton(m_hWnd, kKindRadio, kKindRadio + 3, kKindRadio + m_operation->m_kind);
}

BEGIN_MESSAGE_MAP(CTimeStampOptionsTabDialog, CDialog)
ON_BN_CLICKED(4462, OnSkipOptions)
END_MESSAGE_MAP()

CTimeStampOptionsTabDialog::CTimeStampOptionsTabDialog(CBatchTimeStamp* operation, CTimeStampSourceDialog* page,
                                                       CWnd* parent)
    : CDialog(kOptionsTabTemplate, parent), m_operation(operation), m_page(page)
{
}

BOOL CTimeStampOptionsTabDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    Exchange(false);
    return TRUE;
}

void CTimeStampOptionsTabDialog::Exchange(bool save)
{
    if (!m_hWnd)
        return;
    if (save)
    {
        m_operation->m_skipOptions = Checked(m_hWnd, kSkipOptionsBox);
        m_operation->m_closeWhenDone = Checked(m_hWnd, kCloseBox);
        m_operation->m_rememberSettings = Checked(m_hWnd, kRememberBox);
        return;
    }
    Check(m_hWnd, kSkipOptionsBox, m_operation->m_skipOptions);
    Check(m_hWnd, kCloseBox, m_operation->m_closeWhenDone);
    Check(m_hWnd, kRememberBox, m_operation->m_rememberSettings);
}

void CTimeStampOptionsTabDialog::OnSkipOptions()
{
    m_operation->m_skipOptions = Checked(m_hWnd, kSkipOptionsBox);
    m_page->ApplyStartLabel(m_operation->m_skipOptions != 0);
}

// ---- the destination page ----------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CTimeStampDestinationDialog, CPropertyPage)
ON_CONTROL(CBN_SELCHANGE, 4521, OnWayChanged)
ON_BN_CLICKED(4706, OnEarliest)
ON_COMMAND(ID_HELP, OnHelp)
END_MESSAGE_MAP()

CTimeStampDestinationDialog::CTimeStampDestinationDialog(CBatchTimeStamp* operation, const CDirRefTable& files)
    : CPropertyPage(kDestinationTemplate, kTextCaption, kTextDestinationTitle, kTextDestinationSubtitle), m_operation(operation)
{
    for (int i = 0; i < files.GetCount(); ++i)
        m_files.Add(files.GetAt(i));
}

BOOL CTimeStampDestinationDialog::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    ::SendMessageW(Item(m_hWnd, kHoursSpin), UDM_SETRANGE32, 0, kMaxHours);
    ::SendMessageW(Item(m_hWnd, kMinutesSpin), UDM_SETRANGE32, 0, kMaxMinutes);
    ::SendMessageW(Item(m_hWnd, kSecondsSpin), UDM_SETRANGE32, 0, kMaxSeconds);
    HWND way = Item(m_hWnd, kWayCombo);
    for (UINT i = 0; i < 4; ++i)
        ::SendMessageW(way, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(ToolText(kTextWayNameFirst + i).c_str()));
    // The pickers: the user's short date, and the time of day.
    m_date.Attach(Item(m_hWnd, kDatePicker));
    m_time.Attach(Item(m_hWnd, kTimePicker));
    WCHAR picture[64] = {};
    GetLocalDateTimeFormat(picture, 64, /*withDate=*/FALSE, /*withTime=*/TRUE);
    m_date.SetFormat(nullptr);
    m_time.SetFormat(picture);
    // They show the stored fixed date; now where none is stored.
    ShowPickers(IsZero(m_operation->m_fixedDate) ? m_operation->CurrentTime() : m_operation->m_fixedDate);
    Exchange(false);
    Layout();
    return TRUE;
}

void CTimeStampDestinationDialog::ShowPickers(const FILETIME& local)
{
    SYSTEMTIME st{};
    if (!::FileTimeToSystemTime(&local, &st))
        return;
    st.wMilliseconds = 0;
    m_date.SetTime(&st);
    m_time.SetTime(&st);
}

void CTimeStampDestinationDialog::Layout()
{
    const int way = m_operation->m_way;
    ::SetDlgItemTextW(m_hWnd, kWayLabel, ToolText(kTextWayFirst + static_cast<UINT>(way)).c_str());
    Show(m_hWnd, {kSourceCombo}, way == kWayCopy);
    Show(m_hWnd, {kDateLabel, kTimeLabel, kDatePicker, kTimePicker}, way == kWayFixed || way == kWayKeepSteps);
    Show(m_hWnd, {kEarliestButton}, way == kWayKeepSteps);
    Show(m_hWnd,
         {kLaterRadio, kEarlierRadio, kHoursEdit, kHoursSpin, kMinutesEdit, kMinutesSpin, kSecondsEdit, kSecondsSpin,
          kHoursLabel, kMinutesLabel, kSecondsLabel},
         way == kWayShift);
}

bool CTimeStampDestinationDialog::Exchange(bool save)
{
    if (!m_hWnd)
        return true;
    CBatchTimeStamp& o = *m_operation;
    HWND way = Item(m_hWnd, kWayCombo), source = Item(m_hWnd, kSourceCombo);
    if (!save)
    {
        ::SendMessageW(way, CB_SETCURSEL, static_cast<WPARAM>(o.m_way), 0);
        ::CheckRadioButton(m_hWnd, kLaterRadio, kEarlierRadio, o.m_direction ? kEarlierRadio : kLaterRadio);
        ::SetDlgItemInt(m_hWnd, kHoursEdit, static_cast<UINT>(o.m_hours), FALSE);
        ::SetDlgItemInt(m_hWnd, kMinutesEdit, static_cast<UINT>(o.m_minutes), FALSE);
        ::SetDlgItemInt(m_hWnd, kSecondsEdit, static_cast<UINT>(o.m_seconds), FALSE);
        return true;
    }
    // The numbers first: one out of its range keeps the page, as the
    // framework's range check does.
    int hours = o.m_hours, minutes = o.m_minutes, seconds = o.m_seconds;
    try
    {
        CDataExchange dx(this, TRUE);
        DDX_Text(&dx, kHoursEdit, hours);
        DDV_MinMaxInt(&dx, hours, 0, kMaxHours);
        DDX_Text(&dx, kMinutesEdit, minutes);
        DDV_MinMaxInt(&dx, minutes, 0, kMaxMinutes);
        DDX_Text(&dx, kSecondsEdit, seconds);
        DDV_MinMaxInt(&dx, seconds, 0, kMaxSeconds);
    }
    catch (CUserException*)
    {
        return false;
    }
    o.m_hours = hours;
    o.m_minutes = minutes;
    o.m_seconds = seconds;
    const LRESULT chosen = ::SendMessageW(way, CB_GETCURSEL, 0, 0);
    if (chosen >= 0 && chosen <= 3)
        o.m_way = static_cast<int>(chosen);
    o.m_direction = Checked(m_hWnd, kEarlierRadio) ? 1 : 0;
    const LRESULT item = ::SendMessageW(source, CB_GETCURSEL, 0, 0);
    if (item >= 0)
        o.m_source = static_cast<int>(::SendMessageW(source, CB_GETITEMDATA, static_cast<WPARAM>(item), 0));
    if (o.m_way == kWayFixed || o.m_way == kWayKeepSteps)
    {
        SYSTEMTIME date{}, time{};
        if (m_date.GetTime(&date) == GDT_VALID && m_time.GetTime(&time) == GDT_VALID)
        {
            date.wHour = time.wHour;
            date.wMinute = time.wMinute;
            date.wSecond = time.wSecond;
            date.wMilliseconds = 0;
            FILETIME fixed{};
            if (::SystemTimeToFileTime(&date, &fixed))
                o.m_fixedDate = fixed;
        }
    }
    return true;
}

void CTimeStampDestinationDialog::FillSources()
{
    HWND combo = Item(m_hWnd, kSourceCombo);
    ::SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    int selected = -1;
    for (int i = 0; i < 4; ++i)
    {
        const SourceItem& item = kSourcesForKind[m_operation->m_kind][i];
        const LRESULT at = ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(ToolText(item.text).c_str()));
        ::SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(at), item.source);
        if (item.source == m_operation->m_source)
            selected = static_cast<int>(at);
    }
    if (selected < 0)
    {
        selected = 0;
        m_operation->m_source = static_cast<int>(::SendMessageW(combo, CB_GETITEMDATA, 0, 0));
    }
    ::SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
}

BOOL CTimeStampDestinationDialog::OnSetActive()
{
    HWND sheet = GetSheetWindow();
    ::SendMessageW(sheet, PSM_SETWIZBUTTONS, 0, PSWIZB_BACK | PSWIZB_NEXT);
    FillSources();
    Layout();
    // Next reads Start; Back moves left by the change of width.
    m_startLabel.Apply(sheet, ToolText(kTextStartLabel), /*moveBack=*/true);
    return CPropertyPage::OnSetActive();
}

BOOL CTimeStampDestinationDialog::OnKillActive()
{
    if (!Exchange(true))
        return FALSE;
    m_startLabel.Restore(GetSheetWindow());
    return TRUE;
}

LRESULT CTimeStampDestinationDialog::OnWizardNext() { return Exchange(true) ? 0 : -1; }

void CTimeStampDestinationDialog::OnWayChanged()
{
    Exchange(true);
    Layout();
}

void CTimeStampDestinationDialog::OnEarliest()
{
    FILETIME earliest{};
    if (!CBatchTimeStamp::EarliestDate(m_files, &earliest))
        return;
    ShowPickers(earliest);
    m_operation->m_fixedDate = earliest;
}

void CTimeStampDestinationDialog::OnHelp() { ShowToolHelp(*m_operation, m_hWnd, kTimeStampHelp); }

// ---- the progress page -------------------------------------------------------------------------

CTimeStampProgressDialog::CTimeStampProgressDialog(CBatchTimeStamp* operation)
    : CBatchProgressPage(operation, kProgressTemplate, kTextProgressTitle, kTextProgressSubtitle, /*perFileBar=*/0,
                         kOverallBar, /*pathText=*/0, /*counterText=*/0, kTimeStampHelp),
      m_stamp(operation)
{
}

BOOL CTimeStampProgressDialog::OnInitDialog()
{
    CBatchProgressPage::OnInitDialog();
    ::SetDlgItemTextW(m_hWnd, kCountText,
                      win32::Format(ToolText(kTextFileCount).c_str(), m_stamp->GetFileCount()).c_str());
    return TRUE;
}

int CTimeStampProgressDialog::Continue(void* context)
{
    auto* page = static_cast<CTimeStampProgressDialog*>(context);
    ::SendMessageW(page->m_overallBar.GetSafeHwnd(), PBM_STEPIT, 0, 0);
    page->DrainMessages();
    return page->m_cancel ? 0 : 1;
}

bool CTimeStampProgressDialog::BeforeRun()
{
    // Each of the two passes steps the bar once per file.
    ::SendMessageW(m_overallBar.GetSafeHwnd(), PBM_SETRANGE32, 0, 2 * m_stamp->GetFileCount());
    ::SendMessageW(m_overallBar.GetSafeHwnd(), PBM_SETPOS, 0, 0);
    m_stamp->ChangeTimeStamps(this, &Continue, this);
    return false;
}
