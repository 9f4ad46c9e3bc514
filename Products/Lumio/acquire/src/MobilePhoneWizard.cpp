// The phone photo wizard (see MobilePhoneWizard.h).

#include "Products/Lumio/acquire/MobilePhoneWizard.h"

#include "Common/foundation/HelpBridge.h"
#include "Common/items/DirEntry.h"
#include "Common/items/SpecialFolders.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Files.h"
#include "Platform/windows/CommonControls.h"
#include "Platform/windows/CommonDialogs.h"
#include "Platform/windows/HtmlHelp.h"
#include "Platform/windows/ListView.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/SystemParameters.h"
#include "Platform/win32/Format.h"
#include "Products/Lumio/acquire/MobilePhoneSync.h"
#include "Products/Lumio/app/Frames.h"

#include <cwctype>

namespace
{
constexpr int kTitlePoints = 12;
constexpr int kPointsPerInch = 72;
constexpr char16_t kTitleFace[] = u"Verdana Bold";

// An id with no string gives an empty text; a string longer than the buffer is cut to fit.
CString LoadText(UINT id)
{
    WCHAR text[512] = {};
    ::LoadStringW(AfxGetResourceHandle(), id, text, 512);
    return CString(text);
}

// Reads at most MAX_PATH characters, and gives an empty string for an empty control.
std::u16string WindowText(HWND control)
{
    WCHAR text[MAX_PATH + 1] = {};
    ::GetWindowTextW(control, text, MAX_PATH + 1);
    return text;
}

bool SameIgnoringCase(const std::u16string& a, const std::u16string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) {
               return std::towlower(x) == std::towlower(y);
           });
}

void ShowError(HWND owner, UINT text)
{
    ::MessageBoxW(owner, LoadText(text).GetString(), LoadText(CMobilePhoneWizardSheet::kTitle).GetString(),
                  MB_OK | MB_ICONERROR);
}

// The folder browser by path, starting at `start`; the chosen path or empty.
// A special folder's path (its parsing name).
std::u16string SpecialPath(void (*info)(CWideString&, CWideString&, ItemIDListHolder*))
{
    CWideString display, parsing;
    info(display, parsing, nullptr);
    return parsing.GetText() ? parsing.GetText() : u"";
}

std::u16string BrowseFrom(HWND owner, const std::u16string& start, UINT title)
{
    WCHAR path[MAX_PATH] = {};
    // Cut to one less than the buffer, so the zeros it was filled with still end the path.
    const std::u16string from = start.substr(0, MAX_PATH - 1);
    std::copy(from.begin(), from.end(), path);
    const CString titleText = LoadText(title);
    if (!win::BrowseForFolderPathW(owner, titleText.GetString(), BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE, path))
        return {};
    return path;
}
} // namespace

// ---- the pages' base ----

LRESULT CMobilePhonePropertyPage::OnIdle(WPARAM, LPARAM) { return 0; }

// Finds the engine through the sheet that holds the page. The result is null when that sheet is
// not this wizard's, and the pages check for it before use.
CMobilePhoneSync* CMobilePhonePropertyPage::Engine() const
{
    HWND sheet = GetSheetWindow();
    auto* owner = dynamic_cast<CMobilePhoneWizardSheet*>(CWnd::FromHandlePermanent(sheet));
    return owner ? owner->GetEngine() : nullptr;
}

// Puts the title control in a larger bold face based on the system's message font. The font is a
// member because WM_SETFONT only hands over the handle: the font has to live as long as the
// control draws with it.
void CMobilePhonePropertyPage::MakeTitleFont(int titleId)
{
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
    LOGFONTW font = metrics.lfMessageFont;
    font.lfWeight = FW_BOLD;
    const std::u16string face = kTitleFace;
    // The whole name is cleared first, so that no tail of the system font's name follows the
    // shorter copy.
    std::fill(std::begin(font.lfFaceName), std::end(font.lfFaceName), u'\0');
    std::copy(face.begin(), face.end(), font.lfFaceName);
    HDC screen = ::GetDC(nullptr);
    // Points to pixels: at 96 dots per inch, 96 * 12 / 72 = 16. The negative sign asks for that
    // character height, not the height of the whole cell.
    font.lfHeight = -(::GetDeviceCaps(screen, LOGPIXELSY) * kTitlePoints / kPointsPerInch);
    ::ReleaseDC(nullptr, screen);
    if (m_titleFont.CreateFontIndirect(&font))
        ::SendMessageW(::GetDlgItem(m_hWnd, titleId), WM_SETFONT, reinterpret_cast<WPARAM>(m_titleFont.m_hObject),
                       TRUE);
}

void CMobilePhonePropertyPage::OnHelp()
{
    ::HtmlHelpW(m_hWnd, HelpFilePath.c_str(), HH_HELP_CONTEXT, CMobilePhoneWizardSheet::kHelpContext);
}

// ---- welcome ----

BEGIN_MESSAGE_MAP(CMobilePhoneWelcomePage, CPropertyPage)
ON_BN_CLICKED(kBrowseSource, OnBrowseSource)
ON_BN_CLICKED(kBrowseDestination, OnBrowseDestination)
ON_BN_CLICKED(kDatedSubfolder, OnDatedClicked)
ON_COMMAND(ID_HELP, OnHelp)
END_MESSAGE_MAP()

BOOL CMobilePhoneWelcomePage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    MakeTitleFont(kTitle);
    CMobilePhoneSync* engine = Engine();
    // An empty setting leaves the control with the text the dialog template gave it.
    if (engine && !engine->sourceFolder.empty())
        ::SetWindowTextW(::GetDlgItem(m_hWnd, kSourceText), engine->sourceFolder.c_str());
    if (engine && !engine->destinationFolder.empty())
        ::SetWindowTextW(::GetDlgItem(m_hWnd, kDestinationText), engine->destinationFolder.c_str());
    CheckDlgButton(kDeleteAfter, engine && engine->deleteAfterCopy ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(kDatedSubfolder, !engine || engine->datedSubfolder ? BST_CHECKED : BST_UNCHECKED);
    return TRUE;
}

// Next is offered only when both folder fields have text; whether the folders fit is checked in
// OnWizardNext. The message is posted, so the sheet handles it after the current notification is
// over.
void CMobilePhoneWelcomePage::UpdateNext()
{
    const bool both = !WindowText(::GetDlgItem(m_hWnd, kSourceText)).empty() &&
                      !WindowText(::GetDlgItem(m_hWnd, kDestinationText)).empty();
    ::PostMessageW(GetSheetWindow(), PSM_SETWIZBUTTONS, 0, both ? PSWIZB_NEXT : 0);
}

// Cancel is shown again because the finish page hides it. settingsChanged is cleared on each
// visit, so it covers only what the user changes from here on.
BOOL CMobilePhoneWelcomePage::OnSetActive()
{
    ::ShowWindow(::GetDlgItem(GetSheetWindow(), IDCANCEL), SW_SHOW);
    UpdateNext();
    settingsChanged = false;
    return CPropertyPage::OnSetActive();
}

void CMobilePhoneWelcomePage::OnBrowseSource()
{
    const std::u16string shown = WindowText(::GetDlgItem(m_hWnd, kSourceText));
    // With nothing chosen yet the browser opens at the desktop.
    const std::u16string start = shown.empty() ? SpecialPath(&GetDesktopFolderInfo) : shown;
    const std::u16string chosen = BrowseFrom(m_hWnd, start, IDS_PHONE_CHOOSE_SOURCE);
    if (!chosen.empty())
        ::SetWindowTextW(::GetDlgItem(m_hWnd, kSourceText), chosen.c_str());
    UpdateNext();
}

void CMobilePhoneWelcomePage::OnBrowseDestination()
{
    const std::u16string shown = WindowText(::GetDlgItem(m_hWnd, kDestinationText));
    const std::u16string start = shown.empty() ? SpecialPath(&GetPicturesFolderInfo) : shown;
    const std::u16string chosen = BrowseFrom(m_hWnd, start, IDS_PHONE_CHOOSE_DESTINATION);
    if (!chosen.empty())
    {
        CMobilePhoneSync* engine = Engine();
        // Filling an empty field is a first choice, not a change. Replacing a shown folder with
        // one that differs from the engine's is a change, and makes OnWizardNext copy known files
        // too, since the new place does not have them.
        if (!shown.empty() && engine && !SameIgnoringCase(chosen, engine->destinationFolder))
            settingsChanged = true;
        ::SetWindowTextW(::GetDlgItem(m_hWnd, kDestinationText), chosen.c_str());
    }
    UpdateNext();
}

// Any click counts, even a second one that puts the box back as it was.
void CMobilePhoneWelcomePage::OnDatedClicked() { settingsChanged = true; }

// Checks the folders, hands the page's settings to the engine and decides how the copy page will
// list. Returning -1 keeps the wizard on this page.
LRESULT CMobilePhoneWelcomePage::OnWizardNext()
{
    const std::u16string source = WindowText(::GetDlgItem(m_hWnd, kSourceText));
    const std::u16string destination = WindowText(::GetDlgItem(m_hWnd, kDestinationText));
    const UINT refusal = CheckPhoneFolders(source, destination);
    if (refusal)
    {
        ShowError(m_hWnd, refusal);
        return -1;
    }
    CMobilePhoneSync* engine = Engine();
    if (!engine)
        return -1;
    const bool dated = IsDlgButtonChecked(kDatedSubfolder) == BST_CHECKED;
    // Compared before the engine's fields are overwritten below. Going back and pressing Next with
    // nothing altered continues the run and lists new files only. The first Next is always fresh,
    // even when the stored settings match, because the database has not been begun for this run
    // yet. The delete box alone does not start a new run.
    const bool same = !firstPass && !settingsChanged && dated == engine->datedSubfolder &&
                      source == engine->sourceFolder && destination == engine->destinationFolder;
    engine->runMode = same ? kPhoneRunContinue : kPhoneRunFresh;
    engine->copyAll = settingsChanged;
    engine->sourceFolder = source;
    engine->destinationFolder = destination;
    engine->deleteAfterCopy = IsDlgButtonChecked(kDeleteAfter) == BST_CHECKED;
    // A continued run keeps the folder it already copies into. For a fresh one the destination has
    // to be set above first, since PrepareDestination builds on it.
    if (engine->runMode == kPhoneRunFresh)
        engine->PrepareDestination(dated);
    firstPass = false;
    return CPropertyPage::OnWizardNext();
}

// ---- copy ----

BEGIN_MESSAGE_MAP(CMobilePhoneCopyPhotosPage, CPropertyPage)
ON_WM_TIMER()
ON_MESSAGE(kPhoneFileCopiedMessage, OnFileCopied)
ON_MESSAGE(kPhonePassEndedMessage, OnPassEnded)
ON_BN_CLICKED(kPause, OnPause)
ON_COMMAND(ID_HELP, OnHelp)
END_MESSAGE_MAP()

CMobilePhoneCopyPhotosPage::CMobilePhoneCopyPhotosPage()
    : CMobilePhonePropertyPage(kTemplate, 0, kHeaderTitle, kHeaderSubtitle)
{
}

CMobilePhoneCopyPhotosPage::~CMobilePhoneCopyPhotosPage() = default;

// The list view is created at run time in the rectangle of a placeholder control, which is then
// hidden. The rectangle comes in screen coordinates and is mapped to the page's own.
BOOL CMobilePhoneCopyPhotosPage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    HWND place = ::GetDlgItem(m_hWnd, kListPlace);
    RECT area{};
    ::GetWindowRect(place, &area);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&area), 2);
    ::ShowWindow(place, SW_HIDE);
    m_list = ::CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, u"",
                               WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_LIST | LVS_SHAREIMAGELISTS, area.left, area.top,
                               area.right - area.left, area.bottom - area.top, m_hWnd,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(kList)), nullptr, nullptr);
    return TRUE;
}

void CMobilePhoneCopyPhotosPage::Buttons(DWORD flags)
{
    ::PostMessageW(GetSheetWindow(), PSM_SETWIZBUTTONS, 0, static_cast<LPARAM>(flags));
}

// The Pause button serves as the state: OnTimer enables it when a pass starts and OnPassEnded
// disables it. While paused it stays enabled as Resume, hence the second test.
bool CMobilePhoneCopyPhotosPage::Copying() const
{
    return ::IsWindowEnabled(::GetDlgItem(m_hWnd, kPause)) && !paused;
}

int CMobilePhoneCopyPhotosPage::ListedCount() const
{
    return m_list ? static_cast<int>(::SendMessageW(m_list, LVM_GETITEMCOUNT, 0, 0)) : 0;
}

// Each visit starts or resumes copying by itself. A paused pass goes on through OnPause; otherwise
// a timer is set, so the page's activation returns before the walk through the phone begins.
BOOL CMobilePhoneCopyPhotosPage::OnSetActive()
{
    ::ShowWindow(::GetDlgItem(GetSheetWindow(), IDCANCEL), SW_SHOW);
    Buttons(PSWIZB_BACK | PSWIZB_NEXT);
    CMobilePhoneSync* engine = Engine();
    if (paused && engine && !engine->copyAll)
    {
        OnPause(); // resume where it stopped
        return CPropertyPage::OnSetActive();
    }
    paused = false;
    ::SetWindowTextW(::GetDlgItem(m_hWnd, kPause), LoadText(IDS_PHONE_PAUSE).GetString());
    ::EnableWindow(::GetDlgItem(m_hWnd, kPause), FALSE);
    ::SendDlgItemMessageW(m_hWnd, kProgress, PBM_SETPOS, 0, 0);
    // A fresh run empties the list on the page; a continued one keeps the rows of earlier passes
    // and adds to them.
    if (engine && engine->runMode == kPhoneRunFresh)
    {
        ::SendMessageW(m_list, LVM_DELETEALLITEMS, 0, 0);
        SetTimer(kListAllTimer, kTimerDelayMs, nullptr);
    }
    else
        SetTimer(kListNewTimer, kTimerDelayMs, nullptr);
    return CPropertyPage::OnSetActive();
}

void CMobilePhoneCopyPhotosPage::OnTimer(UINT_PTR id)
{
    if (id != kListAllTimer && id != kListNewTimer)
        return;
    // A window timer repeats until it is killed, and the listing must run once per visit.
    KillTimer(id);
    CMobilePhoneSync* engine = Engine();
    if (!engine)
        return;
    // Listing happens on the page's thread, before Start, while the worker is idle and leaves
    // items alone.
    if (id == kListAllTimer)
        engine->ListAll();
    else
        engine->ListNew();
    // Nothing to copy, for instance when a continued run finds every file known. The worker is not
    // started, so no end message would come, and the page ends the pass itself.
    if (engine->GetItemCount() == 0)
    {
        if (engine->datedSubfolder)
            ::RemoveDirectoryW(engine->GetCurrentDestination().c_str()); // only an empty one goes
        OnPassEnded(0, 0);
        return;
    }
    ::SendDlgItemMessageW(m_hWnd, kProgress, PBM_SETRANGE32, 0, engine->GetItemCount());
    ::EnableWindow(::GetDlgItem(m_hWnd, kPause), TRUE);
    engine->Start(m_hWnd);
    // Back and Next stay off while the worker runs, which keeps the user from changing the
    // engine's settings under it. OnPassEnded and a pause turn them on again.
    Buttons(0);
}

LRESULT CMobilePhoneCopyPhotosPage::OnFileCopied(WPARAM count, LPARAM entry)
{
    // Takes over the entry the worker allocated, so it is freed on the early return as well.
    std::unique_ptr<DirEntryRefCountPtr> copied(reinterpret_cast<DirEntryRefCountPtr*>(entry));
    ::SendDlgItemMessageW(m_hWnd, kProgress, PBM_SETPOS, count ? count - 1 : 0, 0);
    if (!copied || copied->IsNull())
        return 0;
    ::SendMessageW(m_list, WM_SETREDRAW, FALSE, 0);
    const CWideString name = (*copied)->GetFileName();
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    // The number of rows is also the index after the last one, so names are appended in the order
    // they were copied.
    item.iItem = ListedCount();
    item.pszText = const_cast<LPWSTR>(name.GetText() ? name.GetText() : u"");
    ::SendMessageW(m_list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    ::SendMessageW(m_list, WM_SETREDRAW, TRUE, 0);
    return 0;
}

// Handles the worker's end message and is also called directly by OnTimer for an empty list. Both
// parameters are unused.
LRESULT CMobilePhoneCopyPhotosPage::OnPassEnded(WPARAM, LPARAM)
{
    CMobilePhoneSync* engine = Engine();
    const int copied = engine ? engine->GetCopiedCount() : 0;
    ::SendDlgItemMessageW(m_hWnd, kProgress, PBM_SETPOS, copied, 0);
    ::EnableWindow(::GetDlgItem(m_hWnd, kPause), FALSE);
    Buttons(PSWIZB_BACK | PSWIZB_NEXT);
    NoteFrameJournal(win32::Format(u"phone copy pass ended, %d copied", copied));
    return 0;
}

// One button for both directions: paused tells which one applies and is flipped at the end.
// OnSetActive relies on this when it calls here to resume.
void CMobilePhoneCopyPhotosPage::OnPause()
{
    CMobilePhoneSync* engine = Engine();
    if (!engine)
        return;
    if (paused)
    {
        ::SetWindowTextW(::GetDlgItem(m_hWnd, kPause), LoadText(IDS_PHONE_PAUSE).GetString());
        // Has to precede Start. The worker begins again at the first item, and only with copyAll
        // off does it skip what is already recorded: paused after three of ten, it passes over
        // those three and goes on with the fourth.
        engine->copyAll = false;
        engine->Start(m_hWnd);
        Buttons(0);
    }
    else
    {
        ::SetWindowTextW(::GetDlgItem(m_hWnd, kPause), LoadText(IDS_PHONE_RESUME).GetString());
        // Returns after the file in progress is done, so Back and Next are turned on only when the
        // worker is idle.
        engine->Pause();
        Buttons(PSWIZB_BACK | PSWIZB_NEXT);
    }
    paused = !paused;
}

// TRUE lets the wizard close. With no pass running there is nothing to ask.
BOOL CMobilePhoneCopyPhotosPage::OnQueryCancel()
{
    CMobilePhoneSync* engine = Engine();
    if (!engine || !Copying())
        return TRUE;
    // Copying stops while the question is open. The page's paused flag is left alone, so after a
    // No the Pause button still means pause.
    engine->Pause();
    if (::MessageBoxW(m_hWnd, LoadText(IDS_PHONE_STOP_QUESTION).GetString(),
                      LoadText(CMobilePhoneWizardSheet::kTitle).GetString(), MB_YESNO | MB_ICONQUESTION) == IDNO)
    {
        engine->Start(m_hWnd);
        return FALSE;
    }
    return TRUE;
}

LRESULT CMobilePhoneCopyPhotosPage::OnIdle(WPARAM, LPARAM) { return 0; }

// ---- finish ----

BEGIN_MESSAGE_MAP(CMobilePhoneFinishPage, CPropertyPage)
ON_COMMAND(ID_HELP, OnHelp)
END_MESSAGE_MAP()

BOOL CMobilePhoneFinishPage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    MakeTitleFont(kTitle);
    CMobilePhoneSync* engine = Engine();
    // Ticked by default when there is no engine to ask.
    CheckDlgButton(kBrowse, !engine || engine->browseAtEnd ? BST_CHECKED : BST_UNCHECKED);
    return TRUE;
}

// The copying is over by now, so Cancel is hidden and Finish is the button offered. The summary is
// built on every visit, because the user may have come back after another pass.
BOOL CMobilePhoneFinishPage::OnSetActive()
{
    ::ShowWindow(::GetDlgItem(GetSheetWindow(), IDCANCEL), SW_HIDE);
    ::PostMessageW(GetSheetWindow(), PSM_SETWIZBUTTONS, 0, PSWIZB_FINISH);
    CMobilePhoneSync* engine = Engine();
    CString summary;
    summary.Format(LoadText(IDS_PHONE_SUMMARY).GetString(), engine ? engine->GetCopiedCount() : 0);
    ::SetWindowTextW(::GetDlgItem(m_hWnd, kSummary), summary.GetString());
    return CPropertyPage::OnSetActive();
}

// Passes the tick box on; the engine opens the folder if something was copied and stores the
// choice when it is destroyed.
BOOL CMobilePhoneFinishPage::OnWizardFinish()
{
    if (CMobilePhoneSync* engine = Engine())
        engine->Finish(IsDlgButtonChecked(kBrowse) == BST_CHECKED);
    return CPropertyPage::OnWizardFinish();
}

// ---- the sheet ----

BEGIN_MESSAGE_MAP(CMobilePhoneWizardSheet, CPropertySheet)
ON_MESSAGE(WM_KICKIDLE, OnKickIdle)
END_MESSAGE_MAP()

CMobilePhoneWizardSheet::CMobilePhoneWizardSheet(CWnd* parent, CMobilePhoneSync* phoneEngine)
    : CPropertySheet(kCaption, parent, 0), engine(phoneEngine)
{
    // Welcome and finish are drawn without the header band, as the outer pages of a Wizard97
    // sheet; the copy page between them keeps it. The pages are members of the sheet, and the
    // order of the AddPage calls is the order the user walks through.
    welcome.m_psp.dwFlags |= PSP_HIDEHEADER | PSP_HASHELP;
    finish.m_psp.dwFlags |= PSP_HIDEHEADER | PSP_HASHELP;
    copy.m_psp.dwFlags |= PSP_HASHELP;
    AddPage(&welcome);
    AddPage(&copy);
    AddPage(&finish);
    m_psh.dwFlags |= PSH_WIZARD97 | PSH_HASHELP;
    m_psh.hInstance = AfxGetResourceHandle();
    // The USEHBM flags tell the sheet that the field holds a bitmap handle and not a resource id,
    // so flag and handle are set together. If the bitmap does not load, the wizard runs without
    // it.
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
}

CMobilePhoneWizardSheet::~CMobilePhoneWizardSheet()
{
    // Bitmaps given as handles are not freed by the property sheet, so the wizard deletes them.
    // The engine was only lent to it and is left alone.
    if (m_psh.hbmWatermark)
        ::DeleteObject(m_psh.hbmWatermark);
    if (m_psh.hbmHeader)
        ::DeleteObject(m_psh.hbmHeader);
}

BOOL CMobilePhoneWizardSheet::OnInitDialog()
{
    CPropertySheet::OnInitDialog();
    ::SetWindowTextW(m_hWnd, LoadText(kTitle).GetString());
    return TRUE;
}

// Passes the idle message on to the page on show; a page of another class, or none, gives 0.
LRESULT CMobilePhoneWizardSheet::OnKickIdle(WPARAM wParam, LPARAM lParam)
{
    auto* page = dynamic_cast<CMobilePhonePropertyPage*>(GetActivePage());
    return page ? page->OnIdle(wParam, lParam) : 0;
}
