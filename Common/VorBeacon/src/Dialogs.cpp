#include "Common/VorBeacon/Beacon.h"

#include "Module.h"
#include "Strings.h"

#include "Common/foundation/SettingsKey.h"
#include "Common/ui/Label.h"
#include "Platform/mfc/Dialog.h"
#include "Platform/mfc/GdiObject.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/windows/DesktopOpen.h"
#include "Platform/win32/Time.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/HtmlHelp.h"
#include "Platform/windows/Input.h"

namespace
{
constexpr UINT kAskTemplate = 701;
constexpr UINT kPictureControl = 3004;
constexpr UINT kPictureBitmap = 3001;
constexpr DWORD kAskHelpTopic = 770; // the question's help topic, for template 701
constexpr UINT kConnectNow = 3000;
constexpr UINT kNotNow = 3001;
constexpr UINT kPrivacyLink = 3009;
constexpr UINT kAutoConnect = 3010;
constexpr UINT kPrivacyAddress = 106;
constexpr UINT kLinkCursor = 710;
constexpr UINT kReminderTemplate = 3019;
constexpr COLORREF kLinkBlue = RGB(0, 0, 255);

constexpr const char16_t* kIntervalValue = u"BeaconCFUInterval";
constexpr const char16_t* kLastCheckedValue = u"BeaconCFULastChecked";
constexpr DWORD kDefaultIntervalDays = 60;
constexpr ULONGLONG kFileTimeDay = 864000000000ull;
constexpr long kUpdateCheckStatus = 3;

// The connect question (template 701).
class CAskForConnect : public CDialog
{
    DECLARE_MESSAGE_MAP()
public:
    CAskForConnect(HelpCallback help) : CDialog(kAskTemplate), help(help) {}

    int autoConnect = 0;

protected:
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        if (picture.Attach(LoadBitmapW(beacon::ResourceModule(), MAKEINTRESOURCEW(kPictureBitmap))))
            SendDlgItemMessage(kPictureControl, STM_SETIMAGE, IMAGE_BITMAP,
                               reinterpret_cast<LPARAM>(static_cast<HBITMAP>(picture)));
        privacy.SubclassDlgItem(kPrivacyLink, this);
        privacy.SetLink(TRUE, TRUE).SetForeColor(kLinkBlue).SetUnderline(TRUE);
        if (HCURSOR cursor = LoadCursorW(beacon::ResourceModule(), MAKEINTRESOURCEW(kLinkCursor)))
            privacy.SetLinkCursor(cursor);
        CheckDlgButton(kAutoConnect, autoConnect ? BST_CHECKED : BST_UNCHECKED);
        return TRUE;
    }

    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        const UINT id = LOWORD(wParam);
        if (id == kConnectNow || id == kNotNow)
        {
            autoConnect = IsDlgButtonChecked(kAutoConnect) == BST_CHECKED ? 1 : 0;
            EndDialog(id == kConnectNow ? IDOK : IDCANCEL);
            return TRUE;
        }
        return CDialog::OnCommand(wParam, lParam);
    }

    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override
    {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header && header->idFrom == kPrivacyLink && header->code == kLabelClickedNotify)
        {
            // The privacy policy in the user's browser; a failure is not reported.
            const std::u16string address = beacon::LoadText(kPrivacyAddress);
            win::OpenUrlExternally(address.c_str());
            return TRUE;
        }
        return CDialog::OnNotify(wParam, lParam, result);
    }

    // F1 on a control: the caller's help with the question's topic, then the
    // dialog's own handling.
    LRESULT OnHelp(WPARAM, LPARAM lParam)
    {
        static const DWORD helpIds[] = {kAskTemplate, kAskHelpTopic, 0, 0};
        const auto* info = reinterpret_cast<const HELPINFO*>(lParam);
        if (info && info->iContextType == HELPINFO_WINDOW && help)
            help(static_cast<HWND>(info->hItemHandle), HELP_WM_HELP, reinterpret_cast<unsigned long>(helpIds));
        return Default();
    }

private:
    HelpCallback help;
    CLabel privacy;
    CBitmap picture; // shown by control 3004; freed with the dialog
};

BEGIN_MESSAGE_MAP(CAskForConnect, CDialog)
ON_MESSAGE(WM_HELP, OnHelp)
END_MESSAGE_MAP()

ULONGLONG Ticks(const FILETIME& time) { return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime; }

FILETIME Now()
{
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    return now;
}

std::unique_ptr<CSettingsKey> ParentKey(const CStdStrW& path)
{
    if (path.empty())
        return std::make_unique<CSettingsKey>();
    return std::make_unique<CSettingsKey>(HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER,
                                          path.c_str());
}
} // namespace

int CBeacon::AskToConnect()
{
    if (GetBypassBeaconDialog())
        return 1;
    beacon::LibraryResources resources;
    CAskForConnect dialog(GetHelpCallback());
    dialog.autoConnect = 0;
    if (dialog.DoModal() != IDOK)
        return 0;
    SetBypassBeaconDialog(dialog.autoConnect);
    return 1;
}

// ---- the update-check reminder ------------------------------------------------------------------

CCheckForUpdates::CCheckForUpdates(IAppInfo* info) : appInfo(info)
{
    if (!info || info->GetParentProductRegPath(&keyPath) != AI_OK)
        keyPath.clear();
}

CCheckForUpdates::~CCheckForUpdates() = default;

DWORD CCheckForUpdates::GetCheckInterval()
{
    return ParentKey(keyPath)->GetDWORD(kIntervalValue, kDefaultIntervalDays);
}

FILETIME CCheckForUpdates::GetLastCheckedDate()
{
    const std::unique_ptr<CSettingsKey> key = ParentKey(keyPath);
    FILETIME stored{};
    DWORD size = sizeof stored;
    DWORD type = 0;
    if (key->QueryValueEx(kLastCheckedValue, &type, &stored, &size) == ERROR_SUCCESS && size == sizeof stored)
        return stored;
    const FILETIME now = Now();
    key->SetBinary(kLastCheckedValue, &now, sizeof now);
    return now;
}

void CCheckForUpdates::SetLastCheckedNow()
{
    const FILETIME now = Now();
    ParentKey(keyPath)->SetBinary(kLastCheckedValue, &now, sizeof now);
}

int CCheckForUpdates::CheckIfTimeToRemind()
{
    const ULONGLONG due = Ticks(GetLastCheckedDate()) + static_cast<ULONGLONG>(GetCheckInterval()) * kFileTimeDay;
    return due < Ticks(Now()) ? 1 : 0;
}

int CCheckForUpdates::ShowReminder(HWND)
{
    beacon::LibraryResources resources;
    SetLastCheckedNow();
    CDialog reminder(kReminderTemplate);
    return reminder.DoModal() == IDOK ? 1 : 0;
}

int CCheckForUpdates::CheckForUpdates(IProgress* progress, CBeaconBase* beacon, CStdStrW* url, long source)
{
    if (!beacon)
        return 0;
    int exchanged = 0, found = 0;
    DWORD flags = 0;
    const int result = beacon->StandardConnection(progress, kUpdateCheckStatus, source, url, &exchanged, &flags, &found,
                                                  /*force=*/1, /*noQuestion=*/1);
    if (result == 1)
        SetLastCheckedNow();
    return result;
}
