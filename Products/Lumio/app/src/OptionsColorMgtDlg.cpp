#include "Products/Lumio/app/OptionsColorMgtDlg.h"

#include "Common/foundation/HelpBridge.h"
#include "Platform/icm/Icm.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/HtmlHelp.h"
#include "Platform/windows/Monitor.h"
#include "Platform/windows/Printers.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/SystemMetrics.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/DisplayOptions.h"
#include "Products/Lumio/app/Options.h"

#include <algorithm>
#include <filesystem>
#include <vector>

namespace
{
// Texts of the information lines and names.
constexpr UINT kUnknownText = 903, kFileText = 904, kDeviceText = 905, kDescriptionText = 906,
               kIntentText = 907, kClassText = 908, kColorSpaceText = 901;
constexpr UINT kIntentTexts = 4;
constexpr TAGTYPE kDeviceMakerTag = 0x646D6E64; // 'dmnd'
constexpr TAGTYPE kDeviceModelTag = 0x646D6464; // 'dmdd'
const WCHAR kDefaultPrefix[] = u"sRGB";
constexpr int kDefaultPrefixLength = 4;

CString Text(UINT id)
{
    return LoadAppString(id);
}

// The text of a text tag in any of its stored forms (a version-4 profile's
// multi-localised text included), or empty when the profile lacks it.
CString TagText(HPROFILE profile, TAGTYPE tag)
{
    BOOL present = FALSE;
    std::u16string text;
    if (!IsColorProfileTagPresent(profile, tag, &present) || !present || !icm::GetProfileText(profile, tag, text))
        return CString();
    return CString(text.c_str());
}

CString ClassName(DWORD deviceClass)
{
    struct Name
    {
        DWORD signature;
        UINT text;
    };
    static const Name names[] = {{CLASS_SCANNER, 896}, {CLASS_MONITOR, 897}, {CLASS_PRINTER, 898},
                                 {CLASS_LINK, 899},    {CLASS_ABSTRACT, 900}, {CLASS_COLORSPACE, 901},
                                 {CLASS_NAMED, 902}};
    for (const Name& n : names)
        if (n.signature == deviceClass)
            return Text(n.text);
    return Text(kUnknownText);
}

CString SpaceName(DWORD space)
{
    struct Name
    {
        DWORD signature;
        const WCHAR* text;
    };
    static const Name names[] = {{0x58595A20, u"XYZ"}, {0x4C616220, u"Lab"},  {0x4C757620, u"Luv"},
                                 {0x59436272, u"YCbCr"}, {0x59787920, u"Yxy"}, {0x52474220, u"RGB"},
                                 {0x47524159, u"Gray"}, {0x48535620, u"Hsv"},  {0x484C5320, u"Hls"},
                                 {0x434D594B, u"CMYK"}, {0x434D5920, u"CMY"}};
    for (const Name& n : names)
        if (n.signature == space)
            return CString(n.text);
    return Text(kUnknownText);
}

bool IsProfileFile(const std::filesystem::path& path)
{
    std::string ext = path.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext == ".icc" || ext == ".icm";
}
} // namespace

// ---- the sorted array and the information window ------------------------------------------

void CSortStringArray::Sort()
{
    if (GetSize() < 2)
        return;
    bool swapped = true;
    while (swapped)
    {
        swapped = false;
        for (INT_PTR i = 0; i + 1 < GetSize(); ++i)
            if (GetAt(i).CompareNoCase(GetAt(i + 1)) > 0)
            {
                const CString first = GetAt(i);
                SetAt(i, GetAt(i + 1));
                SetAt(i + 1, first);
                swapped = true;
            }
    }
}

void CColorProfileListDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, kText, m_text);
}

// ---- the page -----------------------------------------------------------------------------

const int COptionsColorMgtDlg::kListIds[kProfileLists] = {kInputList, kMonitorList, kPrinterList, kProofList};

BEGIN_MESSAGE_MAP(COptionsColorMgtDlg, COptionsDlgTemplate)
ON_BN_CLICKED(COptionsColorMgtDlg::kBasicMode, OnBasicMode)
ON_BN_CLICKED(COptionsColorMgtDlg::kProofMode, OnProofMode)
ON_BN_CLICKED(COptionsColorMgtDlg::kEnable, OnEnableClicked)
ON_BN_CLICKED(COptionsColorMgtDlg::kProfileInfo, OnProfileInfo)
ON_BN_CLICKED(COptionsColorMgtDlg::kPreview, OnPreviewClicked)
ON_BN_CLICKED(COptionsColorMgtDlg::kHelp, OnHelpButton)
ON_BN_CLICKED(COptionsColorMgtDlg::kResetProfiles, OnResetProfiles)
ON_CONTROL(CBN_SELCHANGE, COptionsColorMgtDlg::kInputList, OnInputChanged)
ON_CONTROL(CBN_SELCHANGE, COptionsColorMgtDlg::kMonitorList, OnMonitorChanged)
ON_CONTROL(CBN_SELCHANGE, COptionsColorMgtDlg::kPrinterList, OnPrinterChanged)
ON_CONTROL(CBN_SELCHANGE, COptionsColorMgtDlg::kProofList, OnProofChanged)
END_MESSAGE_MAP()

COptionsColorMgtDlg::COptionsColorMgtDlg(CWnd* parent, COptions* options, BOOL standAlone)
    : COptionsDlgTemplate(IDD, parent, options, kTitle), m_standAlone(standAlone)
{
}

COptionsColorMgtDlg::~COptionsColorMgtDlg() = default;

LockedRefCountPtr<CColorMgtOptions> COptionsColorMgtDlg::Group()
{
    return m_options ? m_options->GetColorMgtOptions() : LockedRefCountPtr<CColorMgtOptions>();
}

INT_PTR COptionsColorMgtDlg::RunStandAlone()
{
    // The page's template as a window of its own: a popup with a caption.
    win::DialogTemplate t;
    if (!win::LoadDialogTemplate(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDD), t))
        return -1;
    t.style = (t.style & ~(WS_CHILD | DS_CONTROL)) | WS_POPUPWINDOW | WS_DLGFRAME | WS_CAPTION | DS_MODALFRAME;
    t.exStyle &= ~DWORD(WS_EX_CONTROLPARENT);
    t.caption = static_cast<const WCHAR*>(Text(kTitle));
    InitModalIndirect(t, m_pParentWnd);
    return DoModal();
}

BOOL COptionsColorMgtDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (m_standAlone)
    {
        for (int id : {IDOK, IDCANCEL, kHelp})
            if (CWnd* button = GetDlgItem(id))
                button->ShowWindow(SW_SHOW);
        Enable(kPreview, FALSE);
        if (m_pParentWnd && m_pParentWnd->m_hWnd)
            CenterWindow(m_pParentWnd); // windows here carry no icons of their own to copy
    }
    if (!ReadColorDirectory())
        return FALSE;
    LoadOptions();
    UpdateData(FALSE);
    if (!FillProfileLists())
        return FALSE;
    ShowValues();
    DescribeDevices();
    m_tooltip = std::make_unique<CToolTipCtrl>();
    if (m_tooltip->Create(this))
    {
        m_tooltip->SetMaxTipWidth(0x7FFF);
        for (int list = 0; list < kProfileLists; ++list)
            UpdateProfileTooltip(list);
        m_tooltip->Activate(TRUE);
    }
    return TRUE;
}

BOOL COptionsColorMgtDlg::PreTranslateMessage(MSG* pMsg)
{
    if (m_tooltip && m_tooltip->m_hWnd)
        m_tooltip->RelayEvent(pMsg);
    return CDialog::PreTranslateMessage(pMsg);
}

void COptionsColorMgtDlg::OnOK()
{
    if (!m_standAlone)
        return;
    SaveOptions();
    EndDialog(IDOK);
}

void COptionsColorMgtDlg::OnCancel()
{
    if (m_standAlone)
        EndDialog(IDCANCEL);
}

// ---- values -------------------------------------------------------------------------------

void COptionsColorMgtDlg::LoadFrom(CColorMgtOptions* group)
{
    if (group)
    {
        m_inputProfile = m_loadedInput = group->inputProfile;
        m_monitorProfile = m_loadedMonitor = group->monitorProfile;
        m_printerProfile = m_loadedPrinter = group->printerProfile;
        m_proofProfile = m_loadedProof = group->proofProfile;
        m_basicIntent = m_loadedBasicIntent = group->basicIntent;
        m_proofIntent = m_loadedProofIntent = group->proofIntent;
        m_enabled = m_loadedEnabled = group->enabled;
        m_proof = m_loadedProofMode = group->proof;
        m_useEmbedded = m_loadedUseEmbedded = group->useEmbedded;
        m_enabledPreview = m_loadedEnabledPreview = group->enabledPreview;
    }
    m_modified = 0;
    m_settingsApplied = 0;
}

void COptionsColorMgtDlg::LoadOptions()
{
    auto group = Group();
    auto guard = group.Lock(); // null for an empty handle
    LoadFrom(guard.operator->());
}

void COptionsColorMgtDlg::SaveInto(CColorMgtOptions* group, bool hand)
{
    if (!group)
        return;
    auto write = [&](auto& stored, const auto& value, const auto& loaded, bool applied) {
        if (value == loaded)
            return;
        stored = value;
        m_modified = 1;
        if (applied && hand)
            m_settingsApplied = 1;
    };
    write(group->inputProfile, m_inputProfile, m_loadedInput, true);
    write(group->enabled, m_enabled, m_loadedEnabled, true);
    write(group->proof, m_proof, m_loadedProofMode, false);
    write(group->monitorProfile, m_monitorProfile, m_loadedMonitor, true);
    write(group->printerProfile, m_printerProfile, m_loadedPrinter, false);
    write(group->basicIntent, m_basicIntent, m_loadedBasicIntent, true);
    write(group->proofProfile, m_proofProfile, m_loadedProof, false);
    write(group->proofIntent, m_proofIntent, m_loadedProofIntent, false);
    write(group->useEmbedded, m_useEmbedded, m_loadedUseEmbedded, true);
    write(group->enabledPreview, m_enabledPreview, m_loadedEnabledPreview, true);
    if (m_settingsApplied)
        ApplyColorManagementSettings(ColorManagementSettings{
            .inputProfile = m_inputProfile,
            .monitorProfile = m_monitorProfile,
            .intent = m_basicIntent,
            .enabled = m_enabled && m_enabledPreview ? 1 : 0,
            .useEmbedded = m_useEmbedded,
        });
}

void COptionsColorMgtDlg::SaveOptions()
{
    ReadControls();
    auto group = Group();
    auto guard = group.Lock();
    SaveInto(guard.operator->(), true);
}

void COptionsColorMgtDlg::AddChangeFlags(DWORD* flags)
{
    *flags |= OCF_COLOR_MANAGEMENT;
    if (m_settingsApplied)
        *flags |= OCF_COLOR_PROFILES;
}

void COptionsColorMgtDlg::SetDefaults()
{
    m_inputProfile.Empty();
    m_monitorProfile.Empty();
    m_printerProfile.Empty();
    m_proofProfile.Empty();
    m_enabled = m_enabledPreview = m_proof = 0;
    m_basicIntent = 0;
    m_proofIntent = 1;
    m_useEmbedded = 0;
    for (CString& text : m_tooltipTexts)
        text.Empty();
    ReadColorDirectory();
    ClearLists();
    FillProfileLists();
    ShowValues();
}

// ---- the lists ----------------------------------------------------------------------------

BOOL COptionsColorMgtDlg::ReadColorDirectory()
{
    WCHAR folder[MAX_PATH + 1] = {};
    DWORD size = sizeof folder;
    if (!GetColorDirectoryW(nullptr, folder, &size))
        return FALSE;
    m_colorDirectory = folder;
    return TRUE;
}

BOOL COptionsColorMgtDlg::FindProfiles()
{
    // The packages here put their profiles in sub-folders of the colour
    // directory too (colord/, ghostscript/ ...): those count as well.
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path root(CString(m_colorDirectory).ToUtf8());
    fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, error);
    for (; !error && it != fs::recursive_directory_iterator(); it.increment(error))
        if (it->is_regular_file(error) && IsProfileFile(it->path()))
            m_profilePaths.Add(CString(win32::Utf8ToUtf16(it->path().string()).c_str()));
    if (m_profilePaths.GetSize() > 0)
        m_profilePaths.Sort();
    return m_profilePaths.GetSize() > 0;
}

CString COptionsColorMgtDlg::ListName(const CString& path) const
{
    const CString prefix = m_colorDirectory + u"/";
    if (path.GetLength() > prefix.GetLength() && path.Left(prefix.GetLength()) == prefix)
        return path.Mid(prefix.GetLength());
    const int slash = path.ReverseFind(u'/');
    return slash < 0 ? path : path.Mid(slash + 1);
}

BOOL COptionsColorMgtDlg::FillProfileLists()
{
    if (!FindProfiles())
        return FALSE;
    CString defaultName;
    for (INT_PTR i = 0; i < m_profilePaths.GetSize(); ++i)
    {
        const CString name = ListName(m_profilePaths[i]);
        for (int id : kListIds)
            SendDlgItemMessage(id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(static_cast<const WCHAR*>(name)));
        if (name.Left(kDefaultPrefixLength) == CString(kDefaultPrefix))
            defaultName = name;
    }
    if (!defaultName.IsEmpty())
        for (int id : kListIds)
        {
            LRESULT found = SendDlgItemMessage(id, CB_FINDSTRING, WPARAM(-1),
                                               reinterpret_cast<LPARAM>(static_cast<const WCHAR*>(defaultName)));
            SendDlgItemMessage(id, CB_SETCURSEL, found == CB_ERR ? 0 : WPARAM(found));
        }
    for (int id : {kBasicIntentList, kProofIntentList})
        for (UINT i = 0; i < kIntentTexts; ++i)
        {
            const CString text = Text(kFirstIntentText + i);
            SendDlgItemMessage(id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(static_cast<const WCHAR*>(text)));
        }
    SendDlgItemMessage(kBasicIntentList, CB_SETCURSEL, 0);
    SendDlgItemMessage(kProofIntentList, CB_SETCURSEL, 1);
    const CString* values[kProfileLists] = {&m_inputProfile, &m_monitorProfile, &m_printerProfile, &m_proofProfile};
    for (int list = 0; list < kProfileLists; ++list)
    {
        if (values[list]->IsEmpty())
            continue;
        const CString name = ListName(*values[list]);
        const LRESULT found = SendDlgItemMessage(kListIds[list], CB_FINDSTRINGEXACT, WPARAM(-1),
                                                 reinterpret_cast<LPARAM>(static_cast<const WCHAR*>(name)));
        if (found != CB_ERR)
            SendDlgItemMessage(kListIds[list], CB_SETCURSEL, WPARAM(found));
    }
    SendDlgItemMessage(kBasicIntentList, CB_SETCURSEL, WPARAM(m_basicIntent));
    SendDlgItemMessage(kProofIntentList, CB_SETCURSEL, WPARAM(m_proofIntent));
    return TRUE;
}

void COptionsColorMgtDlg::ClearLists()
{
    m_profilePaths.RemoveAll();
    for (int id : {kInputList, kMonitorList, kPrinterList, kProofList, kBasicIntentList, kProofIntentList})
        SendDlgItemMessage(id, CB_RESETCONTENT);
}

void COptionsColorMgtDlg::ShowValues()
{
    CheckDlgButton(kEnable, m_enabled ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(kPreview, m_enabledPreview ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(kBasicMode, m_proof ? BST_UNCHECKED : BST_CHECKED);
    CheckDlgButton(kProofMode, m_proof ? BST_CHECKED : BST_UNCHECKED);
    OnEnableClicked();
    if (m_useEmbedded)
        CheckDlgButton(kUseEmbedded, BST_CHECKED);
}

void COptionsColorMgtDlg::ReadControls()
{
    CString* values[kProfileLists] = {&m_inputProfile, &m_monitorProfile, &m_printerProfile, &m_proofProfile};
    for (int list = 0; list < kProfileLists; ++list)
    {
        CString text;
        GetDlgItemText(kListIds[list], text);
        if (text.IsEmpty())
            continue;
        for (INT_PTR i = 0; i < m_profilePaths.GetSize(); ++i)
            if (ListName(m_profilePaths[i]).Left(text.GetLength()) == text)
            {
                *values[list] = m_profilePaths[i];
                break;
            }
    }
    m_basicIntent = int(SendDlgItemMessage(kBasicIntentList, CB_GETCURSEL));
    m_proofIntent = int(SendDlgItemMessage(kProofIntentList, CB_GETCURSEL));
    m_enabled = Checked(kEnable);
    m_proof = Checked(kBasicMode) ? 0 : 1;
    m_useEmbedded = Checked(kUseEmbedded);
}

// ---- controls -----------------------------------------------------------------------------

void COptionsColorMgtDlg::Enable(int id, BOOL enable)
{
    if (CWnd* control = GetDlgItem(id))
        control->EnableWindow(enable);
}

void COptionsColorMgtDlg::EnableProofControls(BOOL enable)
{
    for (int id : {kProofLabel, kProofList, kProofIntentLabel, kProofIntentList})
        Enable(id, enable);
}

void COptionsColorMgtDlg::OnBasicMode()
{
    EnableProofControls(FALSE);
}

void COptionsColorMgtDlg::OnProofMode()
{
    EnableProofControls(TRUE);
}

void COptionsColorMgtDlg::OnEnableClicked()
{
    m_enabled = Checked(kEnable);
    Enable(kPreview, m_enabled && !m_standAlone);
    for (int id : {kUseEmbedded, kInputList, kInputLabel, kBasicMode, kProofMode, kMonitorLabel, kMonitorList,
                   kPrinterLabel, kPrinterList, kBasicIntentLabel, kBasicIntentList})
        Enable(id, m_enabled);
    EnableProofControls(m_enabled && !Checked(kBasicMode));
}

void COptionsColorMgtDlg::OnPreviewClicked()
{
    m_enabledPreview = Checked(kPreview);
}

void COptionsColorMgtDlg::OnHelpButton()
{
    ::HtmlHelpW(nullptr, HelpFilePath.c_str(), HH_HELP_CONTEXT, kHelpTopic);
}

void COptionsColorMgtDlg::OnResetProfiles()
{
    m_inputProfile.Empty();
    m_monitorProfile.Empty();
    m_printerProfile.Empty();
    m_proofProfile.Empty();
    ClearLists();
    FillProfileLists();
    for (int list = 0; list < kProfileLists; ++list)
        UpdateProfileTooltip(list);
}

void COptionsColorMgtDlg::UpdateProfileTooltip(int list)
{
    const LRESULT selected = SendDlgItemMessage(kListIds[list], CB_GETCURSEL);
    if (selected == CB_ERR || selected >= m_profilePaths.GetSize())
        return;
    BuildProfileInfo(m_profilePaths[INT_PTR(selected)], m_tooltipTexts[list]);
    m_tooltipTexts[list].Replace(u'\t', u' ');
    if (!m_tooltip || !m_tooltip->m_hWnd)
        return;
    CWnd* control = GetDlgItem(kListIds[list]);
    m_tooltip->DelTool(control);
    m_tooltip->AddTool(control, m_tooltipTexts[list]);
}

void COptionsColorMgtDlg::DescribeDevices()
{
    if (CWnd* label = GetDlgItem(kMonitorLabel))
    {
        // The monitor that shows the page: its number and description.
        MONITORINFOEXW info{};
        info.cbSize = sizeof info;
        if (GetMonitorInfoW(MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTONEAREST), &info))
        {
            DISPLAY_DEVICEW device{};
            device.cb = sizeof device;
            for (DWORD i = 0; EnumDisplayDevicesW(nullptr, i, &device, 0); ++i)
                if (CString(device.DeviceName) == CString(info.szDevice))
                {
                    CString text;
                    label->GetWindowText(text);
                    CString more;
                    more.Format(u" (%d. %s)", int(i + 1), device.DeviceString);
                    label->SetWindowText(text + more);
                    break;
                }
        }
    }
    CWnd* printerLabel = GetDlgItem(kPrinterLabel);
    WCHAR printer[kPrinterNameCapacity] = {};
    DWORD capacity = kPrinterNameCapacity;
    if (!printerLabel || !GetDefaultPrinterW(printer, &capacity))
        return;
    // The default printer's driver, from the list of printers.
    DWORD needed = 0, count = 0;
    EnumPrintersW(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, 2, nullptr, 0, &needed, &count);
    if (needed == 0)
        return;
    std::vector<BYTE> buffer(needed);
    if (!EnumPrintersW(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, 2, buffer.data(), needed, &needed,
                       &count))
        return;
    const auto* printers = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
    for (DWORD i = 0; i < count; ++i)
        if (printers[i].pPrinterName && CString(printers[i].pPrinterName) == CString(printer))
        {
            if (printers[i].pDriverName && *printers[i].pDriverName)
            {
                CString text;
                printerLabel->GetWindowText(text);
                CString more;
                more.Format(u" (%s)", printers[i].pDriverName);
                printerLabel->SetWindowText(text + more);
            }
            break;
        }
}

// ---- information ----------------------------------------------------------------------------

void COptionsColorMgtDlg::BuildProfileInfo(const CString& path, CString& text)
{
    text.Empty();
    PROFILE profile{PROFILE_FILENAME, const_cast<WCHAR*>(static_cast<const WCHAR*>(path)),
                    DWORD((path.GetLength() + 1) * sizeof(WCHAR))};
    HPROFILE handle = OpenColorProfileW(&profile, PROFILE_READ, FILE_SHARE_READ, OPEN_EXISTING);
    if (!handle)
        return;
    PROFILEHEADER header{};
    GetColorProfileHeader(handle, &header);
    const CString unknown = Text(kUnknownText);
    CString description = TagText(handle, TAG_PROFILEDESCRIPTION);
    if (description.IsEmpty())
        description = unknown;
    CString device = TagText(handle, kDeviceMakerTag);
    if (!device.IsEmpty())
    {
        const CString model = TagText(handle, kDeviceModelTag);
        if (!model.IsEmpty())
            device += u" - " + model;
    }
    else
        device = description;
    const CString intent = header.phRenderingIntent < kIntentTexts ? Text(kFirstIntentText + header.phRenderingIntent)
                                                                    : unknown;
    text = Text(kFileText) + u":\t\t" + path + u"\r\n" + Text(kDeviceText) + u":\t\t" + device + u"\r\n" +
           Text(kDescriptionText) + u"\t" + description + u"\r\n" + Text(kIntentText) + u":\t\t" + intent + u"\r\n" +
           Text(kClassText) + u":\t\t" + ClassName(header.phClass) + u"\r\n" + Text(kColorSpaceText) + u":\t" +
           SpaceName(header.phDataColorSpace);
    CloseColorProfile(handle);
}

CString COptionsColorMgtDlg::ProfileListText()
{
    ReadColorDirectory();
    CString text;
    text.Format(u"Colour directory:\r\n%s\r\n\r\n", static_cast<const WCHAR*>(m_colorDirectory));
    for (INT_PTR i = 0; i < m_profilePaths.GetSize(); ++i)
    {
        CString info;
        BuildProfileInfo(m_profilePaths[i], info);
        text += info + u"\r\n\r\n";
    }
    return text;
}

void COptionsColorMgtDlg::OnProfileInfo()
{
    CColorProfileListDlg list(ProfileListText(), this);
    list.DoModal();
}

// ---- the comparison panes -------------------------------------------------------------------

COptionsCompareColorMgtDlg::COptionsCompareColorMgtDlg(CWnd* parent, COptions* options, int paneIndex,
                                                       BOOL standAlone)
    : COptionsColorMgtDlg(parent, options, standAlone), m_paneIndex(paneIndex)
{
}

LockedRefCountPtr<CColorMgtOptions> COptionsCompareColorMgtDlg::Group()
{
    if (!m_options || m_paneIndex < 0 || m_paneIndex >= COptions::kCompareColorEntries)
        return LockedRefCountPtr<CColorMgtOptions>();
    return m_options->GetCompareColorMgtOptions(m_paneIndex);
}

void COptionsCompareColorMgtDlg::SaveOptions()
{
    ReadControls();
    auto group = Group();
    auto guard = group.Lock();
    SaveInto(guard.operator->(), false); // the pane's settings reach no colour engine
}
