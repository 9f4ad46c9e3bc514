// The acquire wizard (see AcquireWizard.h).

#include "Products/Lumio/acquire/AcquireWizard.h"

#include "Common/foundation/FileOps.h"
#include "Common/foundation/FileOpsUI.h"
#include "Common/foundation/HelpBridge.h"
#include "Common/foundation/SettingsKey.h"
#include "Common/imaging/Image.h"
#include "Common/imaging/ImageFileWriter.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/SpecialFolders.h"
#include "Common/plugins/PlugInManager.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/Format.h"
#include "Platform/win32/Time.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/CommonControls.h"
#include "Platform/windows/CommonDialogs.h"
#include "Platform/windows/ComboBoxEx.h"
#include "Platform/windows/HtmlHelp.h"
#include "Platform/windows/ImageList.h"
#include "Platform/windows/ListView.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/SystemMetrics.h"
#include "Platform/windows/SystemParameters.h"
#include "Products/Lumio/acquire/AcquireDialogs.h"
#include "Products/Lumio/acquire/AcquireNaming.h"
#include "Products/Lumio/acquire/TwainSourceWindow.h"
#include "Products/Lumio/app/AcquireOptions.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/Frames.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/OptionsTemplate.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <cwctype>
#include <filesystem>

namespace
{
// Takes a scan from choosing a TWAIN source to files in a folder, as a wizard sheet. The pages
// reach the sheet's one TWAIN client, settings and page history through Sheet(). The source page
// opens a source, the mode and file-name pages store format, template and folder, and the organise
// page sets up the client, enables the source and gets control back in OnSourceClosed. Separate
// files are written straight to the destination, while multi-page scans go to a temporary folder
// and are combined on Next. The settings are loaded with the sheet and saved when it is destroyed.
constexpr int kScanTitlePoints = 12;
constexpr int kScanPointsPerInch = 72;
constexpr char16_t kScanTitleFace[] = u"Verdana";
constexpr char16_t kScanTempPrefix[] = u"vor";
constexpr int kScanUpDownRange = 999;

CString ScanText(UINT id) { return LoadAppString(id); }

std::u16string ScanWindowText(HWND window)
{
    const int length = ::GetWindowTextLengthW(window);
    std::u16string text(static_cast<size_t>(std::max(length, 0)) + 1, u'\0');
    ::GetWindowTextW(window, text.data(), length + 1);
    // The reported length may exceed the real text, so the string is cut at its first zero.
    text.resize(std::char_traits<char16_t>::length(text.c_str()));
    return text;
}

std::u16string ScanReadText(const CSettingsKey& key, const char16_t* name)
{
    DWORD size = 0;
    std::unique_ptr<BYTE[]> bytes(key.GetString(name, &size));
    if (!bytes)
        return {};
    // Within the value: its units up to the first zero.
    const auto* units = reinterpret_cast<const char16_t*>(bytes.get());
    // The size counts bytes: 10 bytes are 5 units, and an odd last byte is ignored.
    const size_t count = size / sizeof(char16_t);
    size_t length = 0;
    while (length < count && units[length])
        ++length;
    return std::u16string(units, length);
}

// A name as a file name may hold it (characters it cannot hold made "-").
std::u16string ScanAsFileName(std::u16string text)
{
    // Control characters are replaced as well, so "a:b" and a name with a tab both get a dash.
    for (char16_t& c : text)
        if (c < 32 || std::u16string_view(u"\\/:*?\"<>|").find(c) != std::u16string_view::npos)
            c = u'-';
    return text;
}

std::u16string ScanToday()
{
    SYSTEMTIME now{};
    ::GetLocalTime(&now);
    return ScanAsFileName(win32::Format(u"%04d-%02d-%02d", int(now.wYear), int(now.wMonth), int(now.wDay)));
}

std::u16string ScanPicturesFolder()
{
    CWideString display, parsing;
    GetPicturesFolderInfo(display, parsing, nullptr);
    return parsing.GetText() ? parsing.GetText() : u"";
}

// Lower case, or empty when no encoder has the code or the index it reports lies outside its
// format list.
std::u16string ScanFormatExtensionOf(uint32_t code)
{
    int index = -1;
    IE_PlugIn* encoder = GetPlugInManager().FindEncoderPlugIn(code, &index);
    const IEP_PlugInInfoHost* info = encoder ? encoder->Info() : nullptr;
    if (!info || index < 0 || index >= static_cast<int>(info->formatList.size()))
        return u"";
    std::u16string extension = win32::Utf8ToUtf16(info->formatList[static_cast<size_t>(index)].extension);
    for (char16_t& c : extension)
        c = static_cast<char16_t>(std::towlower(c));
    return extension;
}


std::u16string ScanTemporaryPath()
{
    WCHAR folder[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, folder);
    std::u16string path = folder;
    // Trailing slashes go because callers add their own; the size check keeps a lone "/" whole.
    while (path.size() > 1 && path.back() == u'/')
        path.pop_back();
    return path;
}

void ScanShowError(HWND owner, const std::u16string& text)
{
    ::MessageBoxW(owner, text.c_str(), ScanText(IDS_ACQUIRE_WIZARD).GetString(), MB_OK | MB_ICONERROR);
}
} // namespace

// Only the shape is checked, four digits, two and two with dashes between, so "1234-99-99" passes
// too.
bool IsDateLikeFolderName(const std::u16string& name)
{
    if (name.size() != 10)
        return false;
    for (size_t i = 0; i < name.size(); ++i)
    {
        const bool dash = i == 4 || i == 7;
        if (dash ? name[i] != u'-' : !(name[i] >= u'0' && name[i] <= u'9'))
            return false;
    }
    return true;
}

// ---- the settings ----

CTwainWizardSettings::CTwainWizardSettings(const std::u16string& path) : keyPath(path) { Load(); }

// Whatever the pages have stored is written here, however the wizard was ended.
CTwainWizardSettings::~CTwainWizardSettings() { Save(); }

void CTwainWizardSettings::Load()
{
    const CSettingsKey key(HKEY_CURRENT_USER, keyPath.c_str());
    showFirstPage = static_cast<int>(key.GetDWORD(u"TwainWizardShowFirstPage", 1));
    browseToFiles = static_cast<int>(key.GetDWORD(u"TwainWizardBrowseToFiles", 1));
    // A stored value other than zero reads as 1, so a later Save writes back only 0 or 1.
    multiScan = key.GetDWORD(u"TwainWizardMultiScan", 0) ? 1 : 0;
    multiPage = key.GetDWORD(u"TwainWizardMultiPage", 0) ? 1 : 0;
    singleFormat = key.GetDWORD(u"TwainWizardOutputFormatS", kDefaultSingleFormat);
    multiFormat = key.GetDWORD(u"TwainWizardOutputFormatM", kDefaultMultiFormat);
    scannerName = ScanReadText(key, u"TwainWizardScannerName");
    sequence = static_cast<int>(key.GetDWORD(u"TwainWizardSequence", 1));
    fileName = ScanReadText(key, u"TwainWizardFilename");
}

void CTwainWizardSettings::Save() const
{
    CSettingsKey key(HKEY_CURRENT_USER, keyPath.c_str());
    CSettingsKey::WriteGroup group(key);
    key.SetDWORD(u"TwainWizardShowFirstPage", static_cast<DWORD>(showFirstPage));
    key.SetDWORD(u"TwainWizardBrowseToFiles", static_cast<DWORD>(browseToFiles));
    key.SetDWORD(u"TwainWizardMultiScan", static_cast<DWORD>(multiScan));
    key.SetDWORD(u"TwainWizardMultiPage", static_cast<DWORD>(multiPage));
    key.SetDWORD(u"TwainWizardOutputFormatS", singleFormat);
    key.SetDWORD(u"TwainWizardOutputFormatM", multiFormat);
    key.SetString(u"TwainWizardScannerName", scannerName.c_str());
    key.SetDWORD(u"TwainWizardSequence", static_cast<DWORD>(sequence));
    key.SetString(u"TwainWizardFilename", fileName.c_str());
    group.Commit();
}

// ---- the pages' base ----

LRESULT CAcquireWizardPage::OnIdle(WPARAM, LPARAM) { return 0; }

// Null when the handle has no permanent window object or the object is not this wizard, so callers
// check the result before use.
CAcquireWizard* CAcquireWizardPage::Sheet() const
{
    return dynamic_cast<CAcquireWizard*>(CWnd::FromHandlePermanent(GetSheetWindow()));
}

void CAcquireWizardPage::OnHelp()
{
    ::HtmlHelpW(m_hWnd, HelpFilePath.c_str(), HH_HELP_CONTEXT, CAcquireWizard::kHelpContext);
}

// Posted rather than sent, so the buttons change after the notification being handled, such as a
// page becoming active, is finished.
void CAcquireWizardPage::Buttons(DWORD flags)
{
    ::PostMessageW(GetSheetWindow(), PSM_SETWIZBUTTONS, 0, static_cast<LPARAM>(flags));
}

// Goes back along the recorded path, not the order in which the pages were added: the finish page
// stands second there, so the default step back from the mode page would land on it. With no
// history, -1 keeps the current page.
LRESULT CAcquireWizardPage::OnWizardBack()
{
    CAcquireWizard* sheet = Sheet();
    const UINT previous = sheet ? sheet->PopPage() : 0;
    return previous ? static_cast<LRESULT>(previous) : -1;
}

// ---- the source page ----

BEGIN_MESSAGE_MAP(CAcquireSource, CPropertyPage)
ON_BN_CLICKED(kCameraSettings, OnCameraSettings)
ON_COMMAND(ID_HELP, OnHelp)
END_MESSAGE_MAP()

CAcquireSource::CAcquireSource(int start) : CAcquireWizardPage(kTemplate, 0, kHeaderTitle, kHeaderSubtitle), startValue(start)
{
}

CAcquireSource::~CAcquireSource()
{
    if (images)
        ImageList_Destroy(images);
}

BOOL CAcquireSource::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    CAcquireWizard* sheet = Sheet();
    list = ::GetDlgItem(m_hWnd, kList);
    images = ImageList_Create(::GetSystemMetrics(SM_CXSMICON), ::GetSystemMetrics(SM_CYSMICON), ILC_COLOR32 | ILC_MASK,
                              1, 1);
    // The image list keeps its own copy of the icon, so the loaded one is destroyed straight
    // after.
    if (HICON icon = static_cast<HICON>(::LoadImageW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kSourceIcon), IMAGE_ICON,
                                                      ::GetSystemMetrics(SM_CXSMICON),
                                                      ::GetSystemMetrics(SM_CYSMICON), 0)))
    {
        ImageList_AddIcon(images, icon);
        ::DestroyIcon(icon);
    }
    ::SendMessageW(list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(images));
    RECT client{};
    ::GetClientRect(list, &client);
    CString heading = ScanText(kColumnText);
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.pszText = const_cast<LPWSTR>(heading.GetString());
    // Room for a vertical scroll bar is left free, so its appearance does not force a horizontal
    // one: 300 wide with a bar of 17 gives 283.
    column.cx = client.right - client.left - ::GetSystemMetrics(SM_CXVSCROLL);
    ::SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
    // If the client cannot be opened the list stays empty, and with it Next stays off.
    if (sheet && sheet->Client().Open(GetSheetWindow()))
    {
        std::vector<std::u16string> names;
        sheet->Client().GetSourceNames(names);
        std::u16string last;
        bool chosen = false;
        // The source used last, stored by OnWizardNext, is selected again if it is still offered.
        if (COptions* store = sheet->Options().options)
        {
            auto acquire = store->GetAcquireOptions();
            last = acquire.Lock()->twainSource.GetString();
        }
        for (size_t i = 0; i < names.size(); ++i)
        {
            LVITEMW item{};
            item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
            item.iItem = static_cast<int>(i);
            item.pszText = names[i].data();
            item.iImage = 0;
            // The item carries its index in the client's source list, which SelectedIndex returns
            // instead of the row.
            item.lParam = static_cast<LPARAM>(i);
            const int at = static_cast<int>(::SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
            if (!chosen && !last.empty() && names[i] == last)
            {
                chosen = true; // the first of that name
                LVITEMW state{};
                state.stateMask = state.state = LVIS_SELECTED | LVIS_FOCUSED;
                ::SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&state));
            }
        }
    }
    // Read by UpdateButtons, which does not offer Next for an empty list.
    empty = ::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) == 0;
    // The camera settings are offered while a camera plug-in is installed.
    DeviceTable cameras;
    GetPlugInManager().CopyDevicePlugIns(cameras);
    ::ShowWindow(::GetDlgItem(m_hWnd, kCameraSettings), cameras.GetCount() > 0 ? SW_SHOW : SW_HIDE);
    UpdateButtons();
    return TRUE;
}

void CAcquireSource::OnCameraSettings()
{
    // The camera plug-in that has a model of the focused entry's name
    // (without regard to case) shows its own dialog.
    const int focused = static_cast<int>(::SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
    if (focused < 0)
        return;
    WCHAR name[256] = {};
    LVITEMW item{};
    item.pszText = name;
    item.cchTextMax = 256;
    ::SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(focused), reinterpret_cast<LPARAM>(&item));
    const std::string wanted = win32::Utf16ToUtf8(name);
    // Folds one byte at a time, which is enough for ASCII letters; both names go through it before
    // they are compared.
    auto lower = [](std::string text) {
        for (char& c : text)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text;
    };
    DeviceTable cameras;
    GetPlugInManager().CopyDevicePlugIns(cameras);
    for (int i = 0; i < cameras.GetCount(); ++i)
    {
        DC_PlugIn* camera = cameras.GetAt(i);
        // Plug-ins without the usable flag are passed over before their information is asked for.
        const DCP_PlugInInfoHost* info = camera && (camera->flags.load() & PIF_USABLE) ? camera->Info() : nullptr;
        if (!info)
            continue;
        // The model name may fill its array without a closing zero, hence the bounded length. The
        // first match ends the search.
        for (const DCP_DeviceInfo& model : info->deviceList)
            if (lower(std::string(model.name, strnlen(model.name, sizeof model.name))) == lower(wanted))
            {
                camera->ShowPlugInDialog(GetSheetWindow());
                return;
            }
    }
}

// Gives the source's index as OpenSource expects it, or -1 while there is no list or no selection.
int CAcquireSource::SelectedIndex() const
{
    const int at = list ? static_cast<int>(::SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED))
                        : -1;
    if (at < 0)
        return -1;
    LVITEMW item{};
    item.mask = LVIF_PARAM;
    item.iItem = at;
    ::SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    return static_cast<int>(item.lParam);
}

void CAcquireSource::UpdateButtons()
{
    CAcquireWizard* sheet = Sheet();
    DWORD flags = 0;
    if (sheet && sheet->GetActiveIndex() > 0)
        flags |= PSWIZB_BACK;
    // Next needs a selected source; a click on empty space in the list clears the selection and
    // turns it off again.
    if (!empty && SelectedIndex() >= 0)
        flags |= PSWIZB_NEXT;
    Buttons(flags);
}

BOOL CAcquireSource::OnSetActive()
{
    UpdateButtons();
    return CPropertyPage::OnSetActive();
}

BOOL CAcquireSource::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header && header->idFrom == static_cast<UINT_PTR>(kList))
    {
        if (header->code == LVN_ITEMCHANGED)
            UpdateButtons();
        else if (header->code == NM_RETURN || header->code == NM_DBLCLK)
        {
            CAcquireWizard* sheet = Sheet();
            // Return or a double click acts as Next. The press is posted, so this notification
            // ends before the page changes.
            if (sheet && sheet->Client().GetSourceCount() > 0 && SelectedIndex() >= 0)
                ::PostMessageW(GetSheetWindow(), PSM_PRESSBUTTON, PSBTN_NEXT, 0);
        }
    }
    return CPropertyPage::OnNotify(wParam, lParam, pResult);
}

// Opens the chosen source, unless it is the one already open, and goes on to the mode page. A
// failure to open is shown and keeps this page.
LRESULT CAcquireSource::OnWizardNext()
{
    CAcquireWizard* sheet = Sheet();
    const int index = SelectedIndex();
    if (!sheet || index < 0)
        return -1;
    COptions* store = sheet->Options().options;
    if (startValue == 0 && store)
    {
        auto acquire = store->GetAcquireOptions();
        acquire.Lock()->deviceType = 0;
    }
    // Coming back and pressing Next with the same source keeps it open; another index closes the
    // old source first.
    if (!twainList || index != openedSource)
    {
        // The list was made with a pointer to the client, so it is dropped before the client's
        // source is closed.
        twainList.reset();
        sheet->Client().CloseSource();
        if (!sheet->Client().OpenSource(index))
        {
            ScanShowError(m_hWnd, ScanText(kOpenFailedText).GetString());
            // Forgets the index, so another try with the same source opens it afresh.
            openedSource = -1;
            return -1;
        }
        openedSource = index;
        WCHAR name[256] = {};
        LVITEMW item{};
        item.iSubItem = 0;
        item.pszText = name;
        item.cchTextMax = 256;
        const int at = static_cast<int>(::SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
        ::SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&item));
        if (store)
        {
            auto acquire = store->GetAcquireOptions();
            // Kept for the next run, where OnInitDialog selects the source by this name.
            acquire.Lock()->twainSource = name;
        }
        twainList = std::make_unique<CAcquireFLControllerTwain>(&sheet->Client());
    }
    // The mode page is named by its template, because the page that follows in order is the finish
    // page.
    sheet->PushPage(kTemplate);
    return CTwainModePage::kTemplate;
}

// ---- the mode page ----

BEGIN_MESSAGE_MAP(CTwainModePage, CPropertyPage)
ON_CONTROL(CBN_SELCHANGE, kFormat, OnFormatChanged)
ON_BN_CLICKED(kMultiScan, OnModeClicked)
ON_BN_CLICKED(kMultiPageFile, OnModeClicked)
ON_BN_CLICKED(kSeparateFiles, OnModeClicked)
ON_BN_CLICKED(kFormatOptions, OnFormatOptions)
ON_COMMAND(ID_HELP, OnHelp)
END_MESSAGE_MAP()

CTwainModePage::CTwainModePage() : CAcquireWizardPage(kTemplate, 0, kHeaderTitle, kHeaderSubtitle) {}

BOOL CTwainModePage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    CAcquireWizard* sheet = Sheet();
    if (!sheet)
        return TRUE;
    const CTwainWizardSettings& settings = sheet->Settings();
    CheckDlgButton(kMultiScan, settings.multiScan ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(kMultiPageFile, settings.multiPage ? BST_CHECKED : BST_UNCHECKED);
    // The two choices are set as opposites, so exactly one of them starts checked.
    CheckDlgButton(kSeparateFiles, settings.multiPage ? BST_UNCHECKED : BST_CHECKED);
    // Collects the formats of the usable encoders once. FillFormats later chooses between the full
    // list and the multi-page one without asking the plug-ins again.
    EncoderTable encoders;
    GetPlugInManager().GetEncoderPlugIns(encoders, /*all=*/false);
    for (int i = 0; i < encoders.GetCount(); ++i)
    {
        IE_PlugIn* encoder = encoders.GetAt(i);
        const IEP_PlugInInfoHost* info = encoder && (encoder->flags.load() & PIF_USABLE) ? encoder->Info() : nullptr;
        if (!info)
            continue;
        for (const IEP_FormatInfoS& format : info->formatList)
        {
            Format item;
            item.flags = format.value;
            item.code = format.formatId;
            // Shown as the short name followed by the description in brackets.
            item.text = win32::Utf8ToUtf16(format.shortName) + u" (" + win32::Utf8ToUtf16(format.description) + u")";
            allFormats.push_back(item);
            if (format.value & kFormatMultiPage)
                multiPageFormats.push_back(item);
        }
    }
    FillFormats();
    return TRUE;
}

// Both buttons count: a checked multi-page file means nothing while several scans are not allowed.
bool CTwainModePage::MultiPageCase() const
{
    return IsDlgButtonChecked(kMultiScan) == BST_CHECKED && IsDlgButtonChecked(kSeparateFiles) != BST_CHECKED;
}

// Rebuilds the box for the current buttons and selects the format stored for that case.
// OnFormatChanged then stores the selection, so the setting always names a listed format if there
// is one.
void CTwainModePage::FillFormats()
{
    CAcquireWizard* sheet = Sheet();
    if (!sheet)
        return;
    HWND box = ::GetDlgItem(m_hWnd, kFormat);
    ::SendMessageW(box, CB_RESETCONTENT, 0, 0);
    const bool multi = MultiPageCase();
    listed = multi ? multiPageFormats : allFormats;
    const uint32_t stored = multi ? sheet->Settings().multiFormat : sheet->Settings().singleFormat;
    // A stored code that is not in the list leaves the first entry selected.
    int selected = 0;
    for (size_t i = 0; i < listed.size(); ++i)
    {
        // The returned position is used from here on, since a sorting box may place the text
        // elsewhere than at i.
        const int at = static_cast<int>(::SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(listed[i].text.c_str())));
        ::SendMessageW(box, CB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(listed[i].code));
        if (listed[i].code == stored)
            selected = at;
    }
    ::SendMessageW(box, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
    // Selecting by message raises no change notification, so the handler is called by hand.
    OnFormatChanged();
}

// The buttons decide which setting gets the code, so the box must already hold the list for them.
// OnModeClicked keeps to this by refilling the box before anything is stored.
void CTwainModePage::StoreSelected()
{
    CAcquireWizard* sheet = Sheet();
    HWND box = ::GetDlgItem(m_hWnd, kFormat);
    const int selected = static_cast<int>(::SendMessageW(box, CB_GETCURSEL, 0, 0));
    if (!sheet || selected < 0)
        return;
    const auto code = static_cast<uint32_t>(::SendMessageW(box, CB_GETITEMDATA, static_cast<WPARAM>(selected), 0));
    if (MultiPageCase())
        sheet->Settings().multiFormat = code;
    else
        sheet->Settings().singleFormat = code;
}

void CTwainModePage::OnFormatChanged()
{
    HWND box = ::GetDlgItem(m_hWnd, kFormat);
    const int selected = static_cast<int>(::SendMessageW(box, CB_GETCURSEL, 0, 0));
    bool options = false;
    if (selected >= 0)
    {
        const auto code = static_cast<uint32_t>(::SendMessageW(box, CB_GETITEMDATA, static_cast<WPARAM>(selected), 0));
        // The flags are looked up by code in the listed formats, because the box items carry the
        // code alone.
        for (const Format& f : listed)
            if (f.code == code)
                options = (f.flags & kFormatHasOptions) != 0;
    }
    ::EnableWindow(::GetDlgItem(m_hWnd, kFormatOptions), options);
    StoreSelected();
}

// Choosing between one file and several applies only to multiple scans, so both buttons are off
// otherwise. The format list depends on the same buttons and is refilled.
void CTwainModePage::OnModeClicked()
{
    const BOOL multiScan = IsDlgButtonChecked(kMultiScan) == BST_CHECKED;
    ::EnableWindow(::GetDlgItem(m_hWnd, kMultiPageFile), multiScan);
    ::EnableWindow(::GetDlgItem(m_hWnd, kSeparateFiles), multiScan);
    FillFormats();
}

BOOL CTwainModePage::OnSetActive()
{
    Buttons(PSWIZB_BACK | PSWIZB_NEXT);
    // Brings the enabled state and the format list in line with the checks set in OnInitDialog.
    OnModeClicked();
    return CPropertyPage::OnSetActive();
}

void CTwainModePage::OnFormatOptions()
{
    CAcquireWizard* sheet = Sheet();
    HWND box = ::GetDlgItem(m_hWnd, kFormat);
    const int selected = static_cast<int>(::SendMessageW(box, CB_GETCURSEL, 0, 0));
    if (!sheet || selected < 0)
        return;
    const auto code = static_cast<uint32_t>(::SendMessageW(box, CB_GETITEMDATA, static_cast<WPARAM>(selected), 0));
    int index = -1;
    IE_PlugIn* encoder = GetPlugInManager().FindEncoderPlugIn(code, &index);
    // Only encoders that bind the dialog entry can show options.
    if (!encoder || !encoder->BoundEntry(IE_PlugIn::ShowEncodeParamsDialogEntry))
        return;
    const std::u16string& key = sheet->Settings().GetKeyPath();
    // The dialog works on this block in place, and it is saved only when the dialog returns 0. The
    // organise page loads it under the same name and code before scanning.
    std::unique_ptr<BYTE[]> params(LoadEncoderParams(key.c_str(), kTwainEncodeParamsName, code, HKEY_CURRENT_USER));
    if (!params)
        return;
    if (encoder->ShowEncodeParamsDialog(code, m_hWnd, params.get()) == 0)
        SaveEncoderParams(key.c_str(), kTwainEncodeParamsName, code, params.get(), HKEY_CURRENT_USER);
}

LRESULT CTwainModePage::OnWizardNext()
{
    CAcquireWizard* sheet = Sheet();
    if (!sheet)
        return -1;
    // Stored apart from multiScan, so multiPage can be 1 for a single scan; MultiPageMode
    // therefore tests both.
    sheet->Settings().multiPage = IsDlgButtonChecked(kSeparateFiles) == BST_CHECKED ? 0 : 1;
    sheet->Settings().multiScan = IsDlgButtonChecked(kMultiScan) == BST_CHECKED ? 1 : 0;
    StoreSelected();
    sheet->PushPage(kTemplate);
    // Zero moves to the next page in order, which is the file-name page.
    return 0;
}

// ---- the file-name page ----

BEGIN_MESSAGE_MAP(CTwainFilenamePage, CPropertyPage)
ON_BN_CLICKED(kBrowse, OnBrowse)
ON_BN_CLICKED(kDefaultTemplate, OnDefaultTemplate)
ON_BN_CLICKED(kEditTemplate, OnEditTemplate)
ON_WM_DESTROY()
ON_COMMAND(ID_HELP, OnHelp)
END_MESSAGE_MAP()

CTwainFilenamePage::CTwainFilenamePage() : CAcquireWizardPage(kTemplate, 0, kHeaderTitle, kHeaderSubtitle) {}

// Without a data manager the template is built with a null metadata handler.
std::u16string CTwainFilenamePage::DefaultTemplate() const
{
    CAcquireWizard* sheet = Sheet();
    CDataManager* dm = sheet ? sheet->Options().dataManager : nullptr;
    return DefaultAcquireTemplate(dm ? dm->GetMetadataHandler() : nullptr, kScanTemplateGroup, kScanTemplateTag);
}

BOOL CTwainFilenamePage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    CAcquireWizard* sheet = Sheet();
    if (!sheet)
        return TRUE;
    const CTwainWizardSettings& settings = sheet->Settings();
    // An empty stored template means the default one.
    const std::u16string templ = settings.fileName.empty() ? DefaultTemplate() : settings.fileName;
    SetDlgItemText(kTemplateEdit, templ.c_str());
    ::SendDlgItemMessageW(m_hWnd, kStartSpin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(::GetDlgItem(m_hWnd, kStartNumber)), 0);
    ::SendDlgItemMessageW(m_hWnd, kStartSpin, UDM_SETRANGE32, 0, kScanUpDownRange);
    SetDlgItemText(kStartNumber, win32::Format(u"%d", settings.sequence).c_str());
    // The subfolder box: today, then the names typed before.
    HWND sub = ::GetDlgItem(m_hWnd, kSubfolder);
    const std::u16string today = ScanToday();
    ::SendMessageW(sub, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(today.c_str()));
    // The value holds names that each end in a zero, with one more zero to close: "ab" alone is a,
    // b, 0, 0.
    const std::vector<uint8_t> names = ReadBinaryValue(settings.GetKeyPath(), u"TwainNewFolder");
    const auto* units = reinterpret_cast<const char16_t*>(names.data());
    const size_t count = names.size() / sizeof(char16_t);
    for (size_t start = 0; start < count;)
    {
        size_t end = start;
        while (end < count && units[end])
            ++end;
        if (end == start || end == count) // the closing empty name, or one cut off
            break;
        const std::u16string name(units + start, end - start);
        // Dates from earlier runs are left out, as today's already stands first.
        if (!IsDateLikeFolderName(name))
            ::SendMessageW(sub, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
        start = end + 1;
    }
    const CSettingsKey key(HKEY_CURRENT_USER, settings.GetKeyPath().c_str());
    // By default today's date is selected. Mode 0 selects the first remembered name, provided
    // there is one behind the date.
    const DWORD dated = key.GetDWORD(u"TwainNewFolderMode", 1);
    const int items = static_cast<int>(::SendMessageW(sub, CB_GETCOUNT, 0, 0));
    ::SendMessageW(sub, CB_SETCURSEL, dated == 0 && items > 1 ? 1 : 0, 0);
    folders.Attach(::GetDlgItem(m_hWnd, kParentFolder));
    // The box has to be attached first, since Load does nothing without a window.
    folders.Load(ReadBinaryValue(settings.GetKeyPath(), u"TwainWithinFolder"), ScanPicturesFolder());
    return TRUE;
}

BOOL CTwainFilenamePage::OnSetActive()
{
    Buttons(PSWIZB_BACK | PSWIZB_NEXT);
    return CPropertyPage::OnSetActive();
}

void CTwainFilenamePage::OnBrowse()
{
    WCHAR path[MAX_PATH] = {};
    // Cut to leave the last place in the zeroed buffer as its terminator.
    const std::u16string start = folders.SelectedPath().substr(0, MAX_PATH - 1);
    std::copy(start.begin(), start.end(), path);
    const CString title = ScanText(kBrowseTitle);
    if (!win::BrowseForFolderPathW(m_hWnd, title.GetString(), BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE,
                                   path))
        return;
    std::error_code error;
    // The calls below take an error code, so a file system failure does not throw out of the
    // message handler.
    const std::filesystem::path chosen(win32::Utf16ToUtf8(path));
    // A link is replaced by its target.
    const std::filesystem::path target = std::filesystem::is_symlink(chosen, error)
                                             ? std::filesystem::canonical(chosen, error)
                                             : chosen;
    // The chosen folder becomes the selected one, which is what OnWizardNext reads.
    folders.Add(win32::Utf8ToUtf16(target.string()), /*atTop=*/true);
}

void CTwainFilenamePage::OnDefaultTemplate() { SetDlgItemText(kTemplateEdit, DefaultTemplate().c_str()); }

// The editor starts from the text now in the field, stored or not, and changes it only on OK.
void CTwainFilenamePage::OnEditTemplate()
{
    CAcquireWizard* sheet = Sheet();
    if (!sheet)
        return;
    CAcquireEditTemplateDlg editor(sheet->Options().dataManager, sheet->Options().options, this);
    editor.templateText = ScanWindowText(::GetDlgItem(m_hWnd, kTemplateEdit));
    if (editor.DoModal() == IDOK)
        SetDlgItemText(kTemplateEdit, editor.templateText.c_str());
}

// Builds the destination, creates it if needed and stores the template and start number. Each
// failure returns -1, which keeps the page open.
LRESULT CTwainFilenamePage::OnWizardNext()
{
    CAcquireWizard* sheet = Sheet();
    if (!sheet)
        return -1;
    std::u16string path = folders.SelectedPath();
    const std::u16string sub = ScanWindowText(::GetDlgItem(m_hWnd, kSubfolder));
    // The slash is added only where one is missing: "/p" and "/p/" with "x" both give "/p/x".
    if (!sub.empty())
        path += (path.empty() || path.back() != u'/' ? u"/" : u"") + sub;
    if (path.empty())
        return -1;
    if (!win32::IsDirectoryPath(path.c_str()) && !CreateFolderOrReport(path.c_str(), /*quiet=*/FALSE))
        return -1;
    // Tested here so the user hears of it before scanning, not when the first page is saved.
    if (!IsFolderWritable(path.c_str()))
    {
        CString message;
        message.Format(ScanText(kNotWritableText).GetString(), path.c_str());
        ScanShowError(m_hWnd, message.GetString());
        return -1;
    }
    // From here GetDestinationFolder hands the folder to the organise page.
    destination = path;
    sheet->Settings().fileName = ScanWindowText(::GetDlgItem(m_hWnd, kTemplateEdit));
    // Text that is not an unsigned number reads as 0.
    sheet->Settings().sequence = static_cast<int>(GetDlgItemInt(kStartNumber, nullptr, FALSE));
    sheet->PushPage(kTemplate);
    return 0;
}

// Stores the subfolder names and parent folders for the next run, whichever way the wizard ends. A
// window gets this message before its children are destroyed, so the boxes can still be read.
void CTwainFilenamePage::OnDestroy()
{
    CAcquireWizard* sheet = Sheet();
    if (sheet)
    {
        const std::u16string& key = sheet->Settings().GetKeyPath();
        HWND sub = ::GetDlgItem(m_hWnd, kSubfolder);
        const std::u16string current = ScanWindowText(sub);
        std::vector<std::u16string> names;
        // The name in use goes first, so it is the one selected next time. Dates are not
        // remembered.
        if (!current.empty() && !IsDateLikeFolderName(current))
            names.push_back(current);
        const int items = static_cast<int>(::SendMessageW(sub, CB_GETCOUNT, 0, 0));
        // Starts at 1 because item 0 is today's date, and stops once enough names are kept.
        for (int i = 1; i < items && static_cast<int>(names.size()) < kMaxRememberedNames; ++i)
        {
            const int length = static_cast<int>(::SendMessageW(sub, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0));
            std::u16string name(static_cast<size_t>(std::max(length, 0)) + 1, u'\0');
            ::SendMessageW(sub, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(name.data()));
            name.resize(std::char_traits<char16_t>::length(name.c_str()));
            // The current name was added above and is not stored twice.
            if (!name.empty() && name != current && !IsDateLikeFolderName(name))
                names.push_back(name);
        }
        std::vector<uint8_t> value;
        // Writes the low byte first, so "A" becomes 41 00 in hexadecimal, as OnInitDialog reads it
        // back.
        auto put = [&value](char16_t c) {
            value.push_back(static_cast<uint8_t>(c & 0xFF));
            value.push_back(static_cast<uint8_t>(c >> 8));
        };
        for (const auto& name : names)
        {
            for (char16_t c : name)
                put(c);
            put(0);
        }
        // The closing empty name; with no names it is the whole value.
        put(0);
        WriteBinaryValue(key, u"TwainNewFolder", value);
        CSettingsKey settings(HKEY_CURRENT_USER, key.c_str());
        settings.SetDWORD(u"TwainNewFolderMode", IsDateLikeFolderName(current) ? 1 : 0);
        WriteBinaryValue(key, u"TwainWithinFolder", folders.Save());
    }
    // Frees the ID lists, after Save has read them and while the box still exists.
    folders.Clear();
    CPropertyPage::OnDestroy();
}

// ---- the scanned-page list ----

CTwainFileList::CTwainFileList(HWND parent, const RECT& area)
{
    // For a child window the menu argument carries the control's ID.
    window = ::CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, u"",
                               WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_LIST | LVS_SHOWSELALWAYS | LVS_ALIGNLEFT,
                               area.left, area.top, area.right - area.left, area.bottom - area.top, parent,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(kListId)), nullptr, nullptr);
}

CTwainFileList::~CTwainFileList()
{
    // The parent may already have destroyed the list along with itself.
    if (window && ::IsWindow(window))
        ::DestroyWindow(window);
}

std::u16string CTwainFileList::CaptionAt(int index) const
{
    if (index < 0 || index >= GetCount())
        return {};
    if (numbered)
    {
        CString caption;
        // The number is the position plus one, so captions renumber themselves after a move or a
        // removal.
        caption.Format(ScanText(kNumberedCaption).GetString(), index + 1);
        return caption.GetString();
    }
    const CWideString name = entries[static_cast<size_t>(index)]->GetFileName();
    return name.GetText() ? name.GetText() : u"";
}

// Rebuilds all rows from entries, so that row i always shows entry i; the other methods use row
// numbers as entry indexes. Deleting the rows also drops the selection. Redrawing is off meanwhile
// to avoid flicker.
void CTwainFileList::Refresh()
{
    if (!window)
        return;
    ::SendMessageW(window, WM_SETREDRAW, FALSE, 0);
    ::SendMessageW(window, LVM_DELETEALLITEMS, 0, 0);
    for (int i = 0; i < GetCount(); ++i)
    {
        std::u16string caption = CaptionAt(i);
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = i;
        item.pszText = caption.data();
        ::SendMessageW(window, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
    ::SendMessageW(window, WM_SETREDRAW, TRUE, 0);
    ::InvalidateRect(window, nullptr, TRUE);
}

void CTwainFileList::SetNumberedCaptions(bool on)
{
    numbered = on;
    Refresh();
}

void CTwainFileList::AddEntries(const CDirRefTable& table)
{
    for (int i = 0; i < table.GetCount(); ++i)
        entries.push_back(table.GetAt(i));
    Refresh();
}

// Adds to the table without emptying it first.
void CTwainFileList::GetEntries(CDirRefTable& out) const
{
    for (const auto& entry : entries)
        out.Add(entry);
}

void CTwainFileList::RemoveAll()
{
    entries.clear();
    Refresh();
}

std::vector<int> CTwainFileList::Selected() const
{
    std::vector<int> out;
    if (!window)
        return out;
    // The search starts after the given row, so -1 begins at row 0 and the result is in ascending
    // order.
    for (int at = -1;;)
    {
        at = static_cast<int>(::SendMessageW(window, LVM_GETNEXTITEM, static_cast<WPARAM>(at), LVNI_SELECTED));
        if (at < 0)
            break;
        out.push_back(at);
    }
    return out;
}

void CTwainFileList::Select(const std::vector<int>& indexes, int focus)
{
    // Sent with index -1 this applies to every row and clears the old selection and focus.
    LVITEMW none{};
    none.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    ::SendMessageW(window, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&none));
    for (int i : indexes)
    {
        LVITEMW item{};
        item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        item.state = LVIS_SELECTED | (i == focus ? LVIS_FOCUSED : 0u);
        ::SendMessageW(window, LVM_SETITEMSTATE, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    }
}

void CTwainFileList::RemoveSelected()
{
    std::vector<int> selected = Selected();
    // Erasing from the highest index down leaves the others valid: for 1 and 3, first 3, then 1.
    std::sort(selected.rbegin(), selected.rend());
    for (int i : selected)
        entries.erase(entries.begin() + i);
    Refresh();
}

// The position is an insertion point counted before the selected rows are taken out. With A B C D,
// B selected and position 3, taking B out lowers it to 2 and the result is A C B D.
void CTwainFileList::MoveSelectedTo(int position)
{
    const std::vector<int> selected = Selected(); // ascending
    if (selected.empty())
        return;
    const int focused = static_cast<int>(::SendMessageW(window, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
    std::vector<DirEntryRefCountPtr> taken;
    // Remembered as an entry, because its index changes in the move.
    DirEntryRefCountPtr focusEntry = focused >= 0 && focused < GetCount() ? entries[static_cast<size_t>(focused)]
                                                                          : DirEntryRefCountPtr();
    // From the back, so earlier indexes stay valid; inserting at the front of taken restores the
    // original order.
    for (auto it = selected.rbegin(); it != selected.rend(); ++it)
    {
        taken.insert(taken.begin(), entries[static_cast<size_t>(*it)]);
        entries.erase(entries.begin() + *it);
        if (*it < position)
            --position;
    }
    if (position > GetCount())
        position -= static_cast<int>(taken.size());
    // Keeps the insertion inside the shortened list whatever position was passed in.
    position = std::clamp(position, 0, GetCount());
    entries.insert(entries.begin() + position, taken.begin(), taken.end());
    Refresh();
    // Refresh dropped the selection, so the moved rows are selected again at their new places.
    std::vector<int> moved;
    int focus = -1;
    for (size_t i = 0; i < taken.size(); ++i)
    {
        moved.push_back(position + static_cast<int>(i));
        if (!focusEntry.IsNull() && taken[i].Get() == focusEntry.Get())
            focus = position + static_cast<int>(i);
    }
    // If the focused row was not among those moved, the first moved row gets the focus.
    Select(moved, focus >= 0 ? focus : moved.front());
}

void CTwainFileList::MoveSelectedUp()
{
    const std::vector<int> selected = Selected();
    // Row 2 goes to position 1; row 0 stays where it is.
    if (!selected.empty())
        MoveSelectedTo(std::max(selected.front() - 1, 0));
}

void CTwainFileList::MoveSelectedDown()
{
    const std::vector<int> selected = Selected();
    // Two more than the last row, because the position still counts the row being moved: row 1
    // asks for 3 and ends up at 2.
    if (!selected.empty())
        MoveSelectedTo(std::min(selected.back() + 2, GetCount()));
}

// ---- the organise page ----

BEGIN_MESSAGE_MAP(CTwainOrganizePage, CPropertyPage)
ON_BN_CLICKED(kScanAgain, OnScanAgain)
ON_BN_CLICKED(kRemove, OnRemove)
ON_BN_CLICKED(kMoveUp, OnMoveUp)
ON_BN_CLICKED(kMoveDown, OnMoveDown)
ON_MESSAGE(WM_KICKIDLE, OnIdle)
ON_COMMAND(ID_HELP, OnHelp)
END_MESSAGE_MAP()

CTwainOrganizePage::CTwainOrganizePage() : CAcquireWizardPage(kTemplate, 0, kHeaderTitle, kHeaderSubtitle) {}

// Releases the page entries first, then removes the temporary folder with whatever is still in it.
// Errors are ignored, as a destructor must not throw.
CTwainOrganizePage::~CTwainOrganizePage()
{
    pages.reset();
    if (!temporaryFolder.empty())
    {
        std::error_code error;
        std::filesystem::remove_all(win32::Utf16ToUtf8(temporaryFolder), error);
    }
}

BOOL CTwainOrganizePage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    // A placeholder in the template marks the list's area. Its rectangle is converted from screen
    // to page coordinates before the placeholder is destroyed and the real list takes its place.
    HWND place = ::GetDlgItem(m_hWnd, kListPlace);
    RECT area{};
    ::GetWindowRect(place, &area);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&area), 2);
    ::DestroyWindow(place);
    pages = std::make_unique<CTwainFileList>(m_hWnd, area);
    return TRUE;
}

bool CTwainOrganizePage::MultiPageMode() const
{
    CAcquireWizard* sheet = Sheet();
    return sheet && sheet->Settings().multiScan && sheet->Settings().multiPage;
}

// Made on first use and kept for the life of the page, so repeated scans share it. Empty if it
// could not be created, in which case the next call tries again.
const std::u16string& CTwainOrganizePage::TemporaryFolder()
{
    if (!temporaryFolder.empty())
        return temporaryFolder;
    const std::u16string base = ScanTemporaryPath();
    for (unsigned n = 0; n < 0xFFFFFFFFu; ++n)
    {
        // The number is in hexadecimal, so 10 gives "twainA"; names already taken are skipped.
        const std::u16string candidate = base + win32::Format(u"/twain%X", n);
        if (win32::PathExists(candidate.c_str()))
            continue;
        // A folder the pages can be written into (never read-only).
        if (::CreateDirectoryW(candidate.c_str(), nullptr))
            temporaryFolder = candidate;
        break;
    }
    return temporaryFolder;
}

// Next is offered while there are pages. Back is never offered here.
void CTwainOrganizePage::UpdateNext() { Buttons(pages && pages->GetCount() > 0 ? PSWIZB_NEXT : 0); }

// Sets up the client for the chosen mode, then starts a scan. This happens each time the page
// becomes active, and the result arrives in OnSourceClosed.
BOOL CTwainOrganizePage::OnSetActive()
{
    CAcquireWizard* sheet = Sheet();
    if (!sheet)
        return FALSE;
    UpdateNext();
    const bool multi = MultiPageMode();
    ::ShowWindow(::GetDlgItem(m_hWnd, kMoveUp), multi ? SW_SHOW : SW_HIDE);
    ::ShowWindow(::GetDlgItem(m_hWnd, kMoveDown), multi ? SW_SHOW : SW_HIDE);
    ::ShowWindow(::GetDlgItem(m_hWnd, kScanAgain), sheet->Settings().multiScan ? SW_SHOW : SW_HIDE);
    if (pages)
        pages->SetNumberedCaptions(multi);
    CTwainWizardSettings& settings = sheet->Settings();
    counter = settings.sequence;
    CTwainClient& client = sheet->Client();
    const uint32_t format = multi ? settings.multiFormat : settings.singleFormat;
    client.SetOutputFormat(format);
    // Loaded for the format just chosen, under the name the mode page saved them with.
    client.SetEncodeParams(LoadEncoderParams(settings.GetKeyPath().c_str(), kTwainEncodeParamsName, format,
                                             HKEY_CURRENT_USER));
    if (multi)
    {
        // These files are only parts of the final one, so they get a fixed template; the user's
        // template is applied in Combine.
        client.SetDestinationFolder(TemporaryFolder());
        client.SetNameTemplate(kPageTemplate);
    }
    else
    {
        client.SetDestinationFolder(sheet->GetDestinationFolder());
        client.SetNameTemplate(settings.fileName);
    }
    client.SetImageCounter(counter);
    const BOOL shown = CPropertyPage::OnSetActive();
    // Comes last, when format, folder, template and counter are all set.
    client.EnableSource();
    return shown;
}

// Called through the sheet when the source closes. It adds the saved files to the list and then
// decides whether to stay, finish or cancel.
void CTwainOrganizePage::OnSourceClosed()
{
    CAcquireWizard* sheet = Sheet();
    if (!sheet || !pages)
        return;
    CTwainClient& client = sheet->Client();
    std::vector<std::u16string> files;
    client.TakeSavedFiles(files);
    // Kept for OnScanAgain, so further scans go on counting instead of starting over.
    counter = client.GetImageCounter();
    CDataManager* dm = sheet->Options().dataManager;
    CDirRefTable entries;
    // Files for which the data manager gives no entry are left out.
    for (const auto& file : files)
        if (DirEntryRefCountPtr entry = dm ? dm->GetDirEntry(file.c_str()) : DirEntryRefCountPtr(); !entry.IsNull())
            entries.Add(entry);
    pages->AddEntries(entries);
    UpdateNext();
    NoteFrameJournal(win32::Format(u"scan organise %d pages", pages->GetCount()));
    CTwainWizardSettings& settings = sheet->Settings();
    // A single scan needs no organising: one with files goes straight to the finish page, one
    // without ends the wizard.
    if (!settings.multiScan)
    {
        if (files.empty())
        {
            sheet->EndDialog(IDCANCEL);
            return;
        }
        pages->GetEntries(acquired);
        settings.sequence += 1;
        sheet->ShowFinishPage();
        return;
    }
    // With several scans allowed, an empty one cancels only if no earlier pages are listed.
    if (files.empty() && pages->GetCount() == 0)
        sheet->EndDialog(IDCANCEL);
}

void CTwainOrganizePage::OnScanAgain()
{
    CAcquireWizard* sheet = Sheet();
    if (!sheet)
        return;
    // Only the counter is set again; format, folder and template still stand from OnSetActive.
    sheet->Client().SetImageCounter(counter);
    sheet->Client().EnableSource();
}

void CTwainOrganizePage::OnRemove()
{
    if (!pages)
        return;
    CDirRefTable all;
    pages->GetEntries(all);
    CAcquireWizard* sheet = Sheet();
    // The copied table and the list share their indexes until RemoveSelected runs, so the files
    // are dealt with first.
    for (int i : pages->Selected())
        if (i < all.GetCount())
        {
            // A removed page's file goes; a file the user had, standing for
            // a skipped page, only leaves the list.
            const CWideString path = all.GetAt(i)->GetPath(/*followShortcut=*/FALSE);
            if (path.GetText() && !(sheet && sheet->Client().IsExistingFile(path.GetText())))
                ::DeleteFileW(path.GetText());
        }
    pages->RemoveSelected();
    UpdateNext();
}

void CTwainOrganizePage::OnMoveUp()
{
    if (pages)
        pages->MoveSelectedUp();
}

void CTwainOrganizePage::OnMoveDown()
{
    if (pages)
        pages->MoveSelectedDown();
}

// Runs when the dialog is idle, so the buttons follow the selection without a handler for each
// change. All three need exactly one selected page; with the first of three selected, only moving
// up is off.
LRESULT CTwainOrganizePage::OnIdle(WPARAM, LPARAM)
{
    if (!pages)
        return 0;
    const std::vector<int> selected = pages->Selected();
    const int count = pages->GetCount();
    const bool one = selected.size() == 1 && count > 0;
    ::EnableWindow(::GetDlgItem(m_hWnd, kMoveUp), one && selected[0] > 0);
    ::EnableWindow(::GetDlgItem(m_hWnd, kMoveDown), one && selected[0] < count - 1);
    ::EnableWindow(::GetDlgItem(m_hWnd, kRemove), one);
    return 0;
}

// Writes the listed pages into one file in the temporary path, names it by the user's template and
// moves it to the destination. The pages are deleted only when the combined file is in place or
// the user chose to skip it; otherwise KeepPages saves them one by one.
void CTwainOrganizePage::Combine()
{
    CAcquireWizard* sheet = Sheet();
    if (!sheet || !pages || pages->GetCount() == 0)
        return;
    CTwainWizardSettings& settings = sheet->Settings();
    CDataManager* dm = sheet->Options().dataManager;
    const uint32_t format = settings.multiFormat;
    const std::u16string extension = ScanFormatExtensionOf(format);
    WCHAR tempFile[MAX_PATH] = {};
    std::u16string base = ScanTemporaryPath() + u"/";
    // A zero number makes the call create the file to reserve the name. It is deleted again,
    // because the real file uses the same stem with the format's extension.
    if (!::GetTempFileNameW(base.c_str(), kScanTempPrefix, 0, tempFile))
        return;
    ::DeleteFileW(tempFile);
    std::u16string combined = tempFile;
    const size_t dot = combined.find_last_of(u'.');
    // Only a dot behind the last slash starts an extension, so a dot in a folder name is left
    // alone.
    if (dot != std::u16string::npos && dot > combined.find_last_of(u'/'))
        combined.resize(dot);
    combined += u"." + extension;
    CDirRefTable entries;
    pages->GetEntries(entries);
    bool written = false;
    {
        // The writer lives in its own block, so it is gone before the file is moved or deleted.
        CImageFileWriter writer;
        int result = writer.Open(format, combined.c_str());
        // Pages are written in list order, which is how the user's moves take effect. The first
        // failure ends the loop.
        for (int i = 0; i < entries.GetCount() && result == kImageWriteOk; ++i)
        {
            std::unique_ptr<Image> picture(entries.GetAt(i)->OpenImage(/*flags=*/1));
            // A page that cannot be opened counts as a failure, so no file with a page missing is
            // kept.
            result = picture ? writer.WriteImagePage(i, /*mode=*/1, picture.get(), sheet->Client().GetEncodeParams(),
                                                     nullptr, nullptr)
                             : kImageWriteMissingArgument;
        }
        if (result == kImageWriteOk)
            result = writer.Close(nullptr, nullptr, /*abandon=*/false, nullptr, 0, 0, 0);
        else
            writer.Abandon();
        written = result == kImageWriteOk && win32::PathExists(combined.c_str());
    }
    if (!written)
    {
        ::DeleteFileW(combined.c_str());
        NoteFrameJournal(u"scan combine failed");
        KeepPages(entries);
        return;
    }
    DirEntryRefCountPtr entry = dm ? dm->GetDirEntry(combined.c_str()) : DirEntryRefCountPtr();
    std::u16string name;
    ExpandAcquireName(settings.fileName, name, entry, settings.sequence, sheet->Options().options);
    // An empty or blank expansion is replaced by a name made from date and time.
    if (name.empty() || name == u" ")
        name = AcquireDateTimeName();
    std::u16string target = sheet->GetDestinationFolder().substr(0, kAcquirePathLimit) + u"/" + name + u"." + extension;
    int answer = kDuplicateNotAsked;
    AcquireConflictResult conflict;
    bool placed = false;
    if (ResolveNameConflict(answer, target, m_hWnd, sheet->Options().askDuplicate, conflict) && !conflict.cancelled)
    {
        // Copying is allowed in the move because the temporary path may be on another volume. An
        // existing file is replaced only if the conflict's answer says so.
        if (conflict.skip)
            ::DeleteFileW(combined.c_str());
        else
            placed = ::MoveFileExW(combined.c_str(), target.c_str(),
                                   MOVEFILE_COPY_ALLOWED | (conflict.replace ? MOVEFILE_REPLACE_EXISTING : 0u));
    }
    // The single pages go only once the combined file stands at its target.
    if (placed)
    {
        for (int i = 0; i < entries.GetCount(); ++i)
        {
            const CWideString path = entries.GetAt(i)->GetPath(FALSE);
            if (path.GetText())
                ::DeleteFileW(path.GetText());
        }
        pages->RemoveAll();
        if (DirEntryRefCountPtr result = dm ? dm->GetDirEntry(target.c_str()) : DirEntryRefCountPtr(); !result.IsNull())
            acquired.Add(result);
    }
    else if (!conflict.skip)
    {
        // Not placed: the combined file is given up and the pages are kept.
        ::DeleteFileW(combined.c_str());
        NoteFrameJournal(u"scan combine not placed");
        KeepPages(entries);
    }
    else
    {
        // Skipped: the existing file stands for the scan; the pages go.
        for (int i = 0; i < entries.GetCount(); ++i)
        {
            const CWideString path = entries.GetAt(i)->GetPath(FALSE);
            if (path.GetText())
                ::DeleteFileW(path.GetText());
        }
        pages->RemoveAll();
        if (DirEntryRefCountPtr result = dm ? dm->GetDirEntry(target.c_str()) : DirEntryRefCountPtr(); !result.IsNull())
            acquired.Add(result);
    }
}

void CTwainOrganizePage::KeepPages(const CDirRefTable& entries)
{
    // The single pages move into the destination as the acquired files.
    CAcquireWizard* sheet = Sheet();
    CDataManager* dm = sheet ? sheet->Options().dataManager : nullptr;
    const std::u16string destination = sheet ? sheet->GetDestinationFolder() : std::u16string();
    int answer = kDuplicateNotAsked;
    for (int i = 0; i < entries.GetCount() && !destination.empty(); ++i)
    {
        const CWideString from = entries.GetAt(i)->GetPath(FALSE);
        const CWideString file = entries.GetAt(i)->GetFileName();
        // An entry without a path or file name cannot be moved and is passed over.
        if (!from.GetText() || !file.GetText())
            continue;
        std::u16string target = destination + u"/" + file.GetText();
        AcquireConflictResult conflict;
        if (!ResolveNameConflict(answer, target, m_hWnd, sheet->Options().askDuplicate, conflict) || conflict.cancelled ||
            conflict.skip)
            continue;
        // Only a page that really arrived at its target is counted as acquired.
        if (::MoveFileExW(from.GetText(), target.c_str(),
                          MOVEFILE_COPY_ALLOWED | (conflict.replace ? MOVEFILE_REPLACE_EXISTING : 0u)))
            if (DirEntryRefCountPtr moved = dm ? dm->GetDirEntry(target.c_str()) : DirEntryRefCountPtr();
                !moved.IsNull())
                acquired.Add(moved);
    }
    if (pages)
        pages->RemoveAll();
}

LRESULT CTwainOrganizePage::OnWizardNext()
{
    CAcquireWizard* sheet = Sheet();
    if (!sheet || !pages)
        return -1;
    if (MultiPageMode())
    {
        Combine();
        // All the pages made one file, so the number goes up by one: after a start at 5 the next
        // run offers 6.
        sheet->Settings().sequence += 1;
    }
    else
    {
        pages->GetEntries(acquired);
        // Each scan made its own file, so the number goes on from the client's counter.
        sheet->Settings().sequence = counter;
    }
    NoteFrameJournal(win32::Format(u"scan acquired %d files", acquired.GetCount()));
    sheet->PushPage(kTemplate);
    // Named by template, since the finish page is not the next one in order.
    return CAcquireFinish::kTemplate;
}

// ---- the finish page ----

BOOL CAcquireFinish::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    CAcquireWizard* sheet = Sheet();
    // Browsing is on when there are no stored options.
    int browse = 1;
    if (sheet && sheet->Options().options)
    {
        auto acquire = sheet->Options().options->GetAcquireOptions();
        browse = acquire.Lock()->browseImages;
    }
    CheckDlgButton(kBrowse, browse ? BST_CHECKED : BST_UNCHECKED);
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
    LOGFONTW font = metrics.lfMessageFont;
    font.lfWeight = FW_BOLD;
    const std::u16string face = kScanTitleFace;
    // Clears the old face name completely, so the shorter new one is terminated and nothing of the
    // old remains behind it.
    std::fill(std::begin(font.lfFaceName), std::end(font.lfFaceName), u'\0');
    std::copy(face.begin(), face.end(), font.lfFaceName);
    HDC screen = ::GetDC(nullptr);
    // Points to pixels, negative to ask for character height without leading: at 96 dots per inch,
    // 96 * 12 / 72 gives -16.
    font.lfHeight = -(::GetDeviceCaps(screen, LOGPIXELSY) * kScanTitlePoints / kScanPointsPerInch);
    ::ReleaseDC(nullptr, screen);
    // The font is a member because the control goes on using it after this method returns.
    if (titleFont.CreateFontIndirect(&font))
        ::SendMessageW(::GetDlgItem(m_hWnd, kTitle), WM_SETFONT, reinterpret_cast<WPARAM>(titleFont.m_hObject), TRUE);
    return TRUE;
}

BOOL CAcquireFinish::OnSetActive()
{
    // Finish alone, without Back, as the files are already acquired.
    Buttons(PSWIZB_FINISH);
    return CPropertyPage::OnSetActive();
}

BOOL CAcquireFinish::OnWizardFinish()
{
    CAcquireWizard* sheet = Sheet();
    if (sheet && sheet->Options().options)
    {
        auto acquire = sheet->Options().options->GetAcquireOptions();
        // Changes the options in memory; the sheet's destructor saves them.
        acquire.Lock()->browseImages = IsDlgButtonChecked(kBrowse) == BST_CHECKED ? 1 : 0;
    }
    return CPropertyPage::OnWizardFinish();
}

// ---- the sheet ----

BEGIN_MESSAGE_MAP(CAcquireWizard, CPropertySheet)
END_MESSAGE_MAP()

namespace
{
CTwainClientOptions ScanClientOptions(const CAcquireWizardOptions& o)
{
    CTwainClientOptions client;
    client.dataManager = o.dataManager;
    client.namingOptions = o.options;
    client.entry = o.entry;
    client.askDuplicate = o.askDuplicate ? o.askDuplicate : AcquireDuplicateQuestion(&AskAcquireDuplicate);
    return client;
}

std::u16string ScanKeyOf(const CAcquireWizardOptions& o) { return o.keyPath.empty() ? kProductKeyPath : o.keyPath; }
} // namespace

// The client and the settings are built from the caller's options with defaults already filled in,
// because the member copy gets its own defaults only in the body.
CAcquireWizard::CAcquireWizard(const CAcquireWizardOptions& wizardOptions)
    : CPropertySheet(kCaption, wizardOptions.parent, 0), source(wizardOptions.startValue), options(wizardOptions),
      client(ScanClientOptions(wizardOptions)), settings(ScanKeyOf(wizardOptions))
{
    // The pages read these through Options(), so the same defaults are applied to the copy.
    options.keyPath = ScanKeyOf(wizardOptions);
    if (!options.askDuplicate)
        options.askDuplicate = &AskAcquireDuplicate;
    // The order matters: ShowFinishPage relies on the finish page at index 1, and the mode,
    // file-name and organise pages follow each other because the first two go on by returning 0.
    for (CPropertyPage* page : std::initializer_list<CPropertyPage*>{&source, &finish, &mode, &filename, &organise})
    {
        page->m_psp.dwFlags |= PSP_HASHELP;
        AddPage(page);
    }
    m_psh.dwFlags |= PSH_WIZARD97 | PSH_HASHELP;
    m_psh.hInstance = AfxGetResourceHandle();
    // Without the bitmap its flags stay off and the sheet appears without a watermark; the header
    // below works the same way.
    if (HBITMAP watermark = ::LoadBitmapW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kWatermarkBitmap)))
    {
        m_psh.hbmWatermark = watermark;
        m_psh.dwFlags |= PSH_WATERMARK | PSH_USEHBMWATERMARK;
    }
    if (HBITMAP header = ::LoadBitmapW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kHeaderBitmap)))
    {
        m_psh.hbmHeader = header;
        m_psh.dwFlags |= PSH_HEADER | PSH_USEHBMHEADER;
    }
    // Installed before any page opens the client, and removed after the client is closed.
    if (options.sourceWindow)
    {
        sourceWindow = std::make_unique<CTwainSourceWindow>();
        sourceWindow->Install();
    }
}

CAcquireWizard::~CAcquireWizard()
{
    if (options.options)
    {
        // Saves what the pages changed in the shared options, such as the last source and the
        // browse choice.
        auto acquire = options.options->GetAcquireOptions();
        acquire.Lock()->Save();
    }
    // Covers a sheet whose window never existed; otherwise WM_DESTROY has already closed the
    // client.
    client.Close();
    sourceWindow.reset();
    // The sheet was given these as handles and does not free them itself.
    if (m_psh.hbmWatermark)
        ::DeleteObject(m_psh.hbmWatermark);
    if (m_psh.hbmHeader)
        ::DeleteObject(m_psh.hbmHeader);
}

BOOL CAcquireWizard::OnInitDialog()
{
    CPropertySheet::OnInitDialog();
    ::SetWindowTextW(m_hWnd, ScanText(kCaption).GetString());
    return TRUE;
}

// TWAIN sources receive their events through the application's message loop, so the client sees
// each message first. One it handles goes no further. The sheet is passed along to be told of
// events such as the source closing.
BOOL CAcquireWizard::PreTranslateMessage(MSG* pMsg)
{
    if (client.ProcessEvent(pMsg, this))
        return TRUE;
    return CPropertySheet::PreTranslateMessage(pMsg);
}

LRESULT CAcquireWizard::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Closed before the base class handles the message, while the window handle given to Open is
    // still valid.
    if (message == WM_DESTROY)
        client.Close();
    return CPropertySheet::WindowProc(message, wParam, lParam);
}

void CAcquireWizard::OnSourceClosed(int transferred)
{
    NoteFrameJournal(win32::Format(u"scan source closed, transferred %d", transferred));
    organise.OnSourceClosed();
}

// Empty until the source page has opened a TWAIN source; after that, the folder accepted on the
// file-name page.
std::u16string CAcquireWizard::GetDestinationFolder() const
{
    return source.GetTwainList() && source.GetTwainList()->IsTwainSource() ? filename.GetDestination()
                                                                           : std::u16string();
}

// Used when a single scan ends without Next being pressed, so the organise page is recorded here
// instead of in OnWizardNext. Index 1 is the finish page's place in the constructor's list.
void CAcquireWizard::ShowFinishPage()
{
    PushPage(CTwainOrganizePage::kTemplate);
    SetActivePage(1);
}

// historyTop is the index of the newest entry and is negative when there is none. A push onto a
// full history is dropped.
void CAcquireWizard::PushPage(UINT templateId)
{
    if (historyTop + 1 < kHistorySize)
        history[++historyTop] = templateId;
}

// Zero stands for an empty history, which OnWizardBack turns into staying on the page.
UINT CAcquireWizard::PopPage() { return historyTop >= 0 ? history[historyTop--] : 0; }
