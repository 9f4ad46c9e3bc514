#include "Products/Lumio/app/OptionsOnlineDlg.h"

#include "Common/foundation/WindowRoutines.h"
#include "Common/ui/DrawingRoutines.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Format.h"
#include "Platform/windows/Gdi.h"
#include "Products/Lumio/app/OnlineOptions.h"
#include "Products/Lumio/app/Options.h"
#include "OptionsPageSupport.h"

#include <algorithm>

using optionspage::CheckState;

BEGIN_MESSAGE_MAP(COptionsLumioOnlineDlg, COptionsDlgTemplate)
ON_BN_CLICKED(COptionsLumioOnlineDlg::kBrowse, OnBrowse)
ON_BN_CLICKED(COptionsLumioOnlineDlg::kRatingsKept, OnRating)
ON_BN_CLICKED(COptionsLumioOnlineDlg::kRatingsConverted, OnRating)
ON_WM_DESTROY()
END_MESSAGE_MAP()

COptionsLumioOnlineDlg::COptionsLumioOnlineDlg(CWnd* parent, COptions* options)
    : COptionsDlgTemplate(IDD, parent, options, kTitle)
{
}

COptionsLumioOnlineDlg::~COptionsLumioOnlineDlg()
{
    if (m_icon)
        ::DestroyIcon(m_icon);
}

BOOL COptionsLumioOnlineDlg::OnInitDialog()
{
    COptionsDlgTemplate::OnInitDialog();
    m_icon = ::LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kBrowseIcon));
    if (m_icon)
        for (int id : {kBrowse, kSecondIconButton})
            if (CWnd* button = GetDlgItem(id))
                SetButtonIconThemed(button->m_hWnd, m_icon);
    return TRUE;
}

void COptionsLumioOnlineDlg::OnDestroy()
{
    for (int id : {kBrowse, kSecondIconButton})
        if (CWnd* button = GetDlgItem(id))
            ReleaseButtonIconThemed(button->m_hWnd);
    CDialog::OnDestroy();
}

void COptionsLumioOnlineDlg::FillCounts(int combo)
{
    if (SendDlgItemMessage(combo, CB_GETCOUNT) > 0)
        return;
    for (int n = 1; n <= kMostTransfers; ++n)
    {
        const CString text = win32::Format(u"%d", n);
        const LRESULT index =
            SendDlgItemMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(static_cast<const WCHAR*>(text)));
        if (index >= 0)
            SendDlgItemMessage(combo, CB_SETITEMDATA, WPARAM(index), LPARAM(n));
    }
}

int COptionsLumioOnlineDlg::SelectedCount(int combo) const
{
    const LRESULT index = const_cast<COptionsLumioOnlineDlg*>(this)->SendDlgItemMessage(combo, CB_GETCURSEL);
    if (index < 0)
        return -1;
    return int(const_cast<COptionsLumioOnlineDlg*>(this)->SendDlgItemMessage(combo, CB_GETITEMDATA, WPARAM(index)));
}

void COptionsLumioOnlineDlg::LoadOptions()
{
    FillCounts(kUploads);
    FillCounts(kDownloads);
    int pause = 0, resume = 0, rating = 0, uploads = 0, downloads = 0;
    {
        auto online = m_options->GetOnlineOptions();
        auto guard = online.Lock();
        m_tempFolder = guard->tempFolder;
        pause = guard->pauseTransfersOnShutdown;
        resume = guard->resumeTransfersOnStartup;
        rating = guard->ratingConversion;
        uploads = guard->uploadsCnt;
        downloads = guard->downloadsCnt;
    }
    SetDlgItemText(kTempFolder, m_tempFolder);
    CheckDlgButton(kPause, CheckState(pause));
    CheckDlgButton(kResume, CheckState(resume));
    SendDlgItemMessage(kUploads, CB_SETCURSEL, WPARAM(uploads - 1));
    SendDlgItemMessage(kDownloads, CB_SETCURSEL, WPARAM(downloads - 1));
    CheckDlgButton(kRatingsKept, CheckState(rating == 0));
    CheckDlgButton(kRatingsConverted, CheckState(rating == 1));
}

void COptionsLumioOnlineDlg::SaveOptions()
{
    const int pause = IsDlgButtonChecked(kPause) == BST_CHECKED ? 1 : 0;
    const int resume = IsDlgButtonChecked(kResume) == BST_CHECKED ? 1 : 0;
    const int rating = IsDlgButtonChecked(kRatingsKept) == BST_CHECKED ? 0 : 1;
    const int uploads = SelectedCount(kUploads), downloads = SelectedCount(kDownloads);
    auto online = m_options->GetOnlineOptions();
    auto guard = online.Lock();
    if (guard->tempFolder != m_tempFolder)
    {
        guard->tempFolder = m_tempFolder;
        SetModified();
    }
    if (guard->pauseTransfersOnShutdown != pause)
    {
        guard->pauseTransfersOnShutdown = pause;
        SetModified();
    }
    if (guard->resumeTransfersOnStartup != resume)
    {
        guard->resumeTransfersOnStartup = resume;
        SetModified();
    }
    if (guard->ratingConversion != rating)
    {
        guard->ratingConversion = rating;
        SetModified();
    }
    // The running transfers take new limits at once.
    if (uploads > 0 && guard->uploadsCnt != uploads)
    {
        guard->uploadsCnt = uploads;
        guard->ApplyTransferLimits();
        SetModified();
    }
    if (downloads > 0 && guard->downloadsCnt != downloads)
    {
        guard->downloadsCnt = downloads;
        guard->ApplyTransferLimits();
        SetModified();
    }
}

void COptionsLumioOnlineDlg::SetDefaults()
{
    {
        auto online = m_options->GetOnlineOptions();
        online.Lock()->SetDefaults(); // the store itself, at once
    }
    m_tempFolder = COnlineOptions::DefaultDataFolder();
    LoadOptions();
}

void COptionsLumioOnlineDlg::OnBrowse()
{
    WCHAR path[MAX_PATH] = {};
    const int n = std::min(m_tempFolder.GetLength(), MAX_PATH - 1);
    std::copy_n(static_cast<const WCHAR*>(m_tempFolder), n, path);
    path[n] = 0;
    if (!BrowseForFolderPath(m_hWnd, path, LoadAppString(kBrowseTitle), /*newFolderButton=*/true))
        return;
    m_tempFolder = path;
    SetDlgItemText(kTempFolder, m_tempFolder);
}
