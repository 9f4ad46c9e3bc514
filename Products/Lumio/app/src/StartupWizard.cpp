/*
 * Runs a startup wizard: a web menu on the left, one panel at a time on the right, and a button
 * strip below. Startup links clicked in the web views are cancelled as navigations and posted to
 * the wizard as messages, so the menu, Back and Next all end in ShowPage, which picks the panel
 * and loads the page. The wizard's current page drives the menu address and the first page loaded,
 * so it is set before either is used. Preference panels write straight into the shared options
 * store and mark the wizard changed; OnOK then decides whether the store is saved. Panels must be
 * added before the dialog is created, since its initialisation creates their windows.
 */
#include "Products/Lumio/app/StartupWizard.h"

#include "Common/items/FolderBrowser.h"
#include "Common/ui/ColorScheme.h"
#include "Platform/mfc/Dc.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/web/WebView.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/Utf.h"
#include "Platform/win32/WideString.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/Resource.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/BrowserOptions.h"
#include "Products/Lumio/app/DisplayOptions.h"
#include "Products/Lumio/app/GenericOptions.h"
#include "Products/Lumio/app/GlobalOptions.h"
#include "Products/Lumio/app/LumioApp.h"
#include "Products/Lumio/app/Options.h"

#include <algorithm>

namespace
{
// IsStartupLink compares this with a lowered address, so it has to stay in lower case.
const std::u16string kStartupScheme = u"startup://";
const std::u16string kConversionLink = u"/database_conversion/";
const std::u16string kCatalogFilesLink = u"/catalog_files/";
// The menu link's panel comes after the colon and four letters ("pref").
constexpr std::size_t kPanelPrefix = 5;
constexpr int kDefaultMenuWidth = 180;
// The name shown for the desktop, which has no path.
constexpr UINT kDesktopText = 21534;

// The pages' links are the program's own: the engine hands them to the
// views, which refuse them before anything loads.
[[maybe_unused]] const bool schemeAdded = (web::AddLinkScheme("startup"), true);

// Only A to Z change, and the length stays the same, so positions found in the lowered text also
// fit the original.
std::u16string Lower(std::u16string text)
{
    for (char16_t& c : text)
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c - u'A' + u'a');
    return text;
}

std::u16string Number(int n)
{
    return win32::Utf8ToUtf16(std::to_string(n));
}

// The decimal number the text starts with; nothing when it starts with no digit.
bool ParseNumber(const std::u16string& text, int* out)
{
    int value = 0;
    std::size_t digits = 0;
    // Stopping after nine digits keeps the value at 999999999 or less, which fits an int. Whatever
    // follows the digits is ignored: "12abc" gives 12.
    for (; digits < text.size() && digits < 9 && text[digits] >= u'0' && text[digits] <= u'9'; ++digits)
        value = value * 10 + (text[digits] - u'0');
    if (digits == 0)
        return false;
    *out = value;
    return true;
}

bool FileExists(const std::u16string& path)
{
    // A directory with the same name does not count, nor does a path whose attributes can't be
    // read.
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The brush is made on first use and then kept, so a later call with another color still returns
// the first one. The owner of the variable deletes it; window procedures get it back as a
// background brush and must not find it deleted while the window can still paint.
HBRUSH SolidBrush(HBRUSH& brush, COLORREF color)
{
    if (!brush)
        brush = CreateSolidBrush(color);
    return brush;
}
} // namespace

// ---- the web views
// -----------------------------------------------------------------------------------------------

CStartupBaseCtrl::CStartupBaseCtrl(CStartupWizardDlg* wizard)
    : CWebApp(kWebHostNo3DBorder, nullptr), wizard(wizard)
{
    SetOpenLinksOutside(false);
}

bool CStartupBaseCtrl::IsStartupLink(const std::u16string& url)
{
    return Lower(url).rfind(kStartupScheme, 0) == 0;
}

HRESULT CStartupBaseCtrl::OnBeforeNavigate2(const std::u16string* url, long flags, LPCWSTR targetFrame,
                                            LPCWSTR headers, VARIANT_BOOL* cancel)
{
    if (url && IsStartupLink(*url))
    {
        // Cancelling keeps the engine from trying to load an address that stands for a command,
        // not a page.
        if (cancel)
            *cancel = VARIANT_TRUE;
        OnStartupLink(*url);
        return S_OK;
    }
    return CWebApp::OnBeforeNavigate2(url, flags, targetFrame, headers, cancel);
}

bool CStartupMenuBarCtrl::ParseMenuLink(const std::u16string& url, int* page, int* panel)
{
    if (!IsStartupLink(url))
        return false;
    std::u16string target = url.substr(kStartupScheme.size());
    // Cuts at the first slash after the scheme; with no slash, find returns npos and the whole
    // rest is kept.
    target = target.substr(0, target.find(u'/'));
    if (Lower(target).find(u"pref") == std::u16string::npos)
    {
        *panel = CStartupWizardDlg::kHtmlPanel;
        return ParseNumber(target, page);
    }
    // In "3:pref1" the colon is at 1, so the panel number starts at 1 + 5 = 6. The length check
    // keeps that start within the text, as substr throws past the end.
    const std::size_t colon = target.find(u':');
    if (colon == std::u16string::npos || target.size() < colon + kPanelPrefix)
        return false;
    return ParseNumber(target.substr(0, colon), page) &&
           ParseNumber(target.substr(colon + kPanelPrefix), panel);
}

void CStartupMenuBarCtrl::OnStartupLink(const std::u16string& url)
{
    int page = 0, panel = 0;
    // Posted, not called: OnJump makes the menu navigate again, and that should wait until the
    // present navigation callback has returned.
    if (wizard && ParseMenuLink(url, &page, &panel))
        wizard->PostMessage(CStartupWizardDlg::kJump, WPARAM(page), LPARAM(panel));
}

void CStartupHTMLCtrl::OnStartupLink(const std::u16string& url)
{
    if (!wizard)
        return;
    // These parts may stand anywhere in the link but must match in case. A startup link with
    // neither does nothing, its navigation being cancelled already.
    if (url.find(kConversionLink) != std::u16string::npos)
        wizard->PostMessage(WM_COMMAND, CStartupWizardDlg::kConvertCatalog);
    else if (url.find(kCatalogFilesLink) != std::u16string::npos)
        wizard->PostMessage(WM_COMMAND, CStartupWizardDlg::kCatalogFiles);
}

// ---- the panels
// ---------------------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CStartupPanelDlg, CDialog)
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CStartupPanelDlg::CStartupPanelDlg(UINT templateId, CStartupWizardDlg* wizard)
    : CDialog(templateId, wizard), templateId(templateId), wizard(wizard)
{
}

// The window goes before the brush, because it may ask for its background for as long as it
// exists.
CStartupPanelDlg::~CStartupPanelDlg()
{
    if (GetSafeHwnd())
        DestroyWindow();
    if (back)
        DeleteObject(back);
}

BOOL CStartupPanelDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    return TRUE;
}

HBRUSH CStartupPanelDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    // Check boxes and radio buttons also ask with CTLCOLOR_STATIC, so this covers them along with
    // labels and the dialog's own surface.
    if (nCtlColor != CTLCOLOR_DLG && nCtlColor != CTLCOLOR_STATIC)
        return CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
    pDC->SetBkColor(kStartupPanelBack);
    pDC->SetTextColor(kStartupPanelText);
    return SolidBrush(back, kStartupPanelBack);
}

// Null when there is no wizard or the wizard has no store, so each panel tests the result before
// it reads or writes.
COptions* CStartupPanelDlg::Options() const
{
    return wizard ? wizard->GetOptionsStore() : nullptr;
}

void CStartupPanelDlg::MarkChanged()
{
    if (wizard)
        wizard->SetChanged();
}

// The button keeps its standard box and behaviour; only the label is painted over, in the panel's
// own colours.
BEGIN_MESSAGE_MAP(CStartupRadioButton, CButton)
ON_WM_PAINT()
END_MESSAGE_MAP()

void CStartupRadioButton::OnPaint()
{
    // The standard button paints its box (and its own text, which the panel's
    // colours then cover).
    Default();
    // Default() has already handled the paint message and validated the window, so a paint DC
    // would have nothing left to draw in; a client DC still reaches the whole button.
    CClientDC dc(this);
    CRect client;
    GetClientRect(&client);
    CRect text = client;
    text.left += kBoxWidth;
    if (text.IsRectEmpty())
        return;
    HBRUSH fill = CreateSolidBrush(kStartupPanelBack);
    FillRect(dc.GetSafeHdc(), &text, fill);
    DeleteObject(fill);
    CString label;
    GetWindowText(label);
    // DrawTextW would turn an ampersand into an underline; with it removed "&Dark" is drawn as
    // "Dark".
    label.Remove(u'&');
    HGDIOBJ oldFont = nullptr;
    // A new DC starts with the system font, so the button's own font has to be selected to match
    // the other controls.
    if (HFONT font = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)))
        oldFont = SelectObject(dc.GetSafeHdc(), font);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(kStartupPanelText);
    text.left += 2;
    DrawTextW(dc.GetSafeHdc(), label, -1, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    // The font belongs to the button and must not stay selected when the DC is released.
    if (oldFont)
        SelectObject(dc.GetSafeHdc(), oldFont);
}

// -- the page panel --

BEGIN_MESSAGE_MAP(CStartupHTMLDlg, CStartupPanelDlg)
ON_WM_SIZE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CStartupHTMLDlg::CStartupHTMLDlg(CStartupWizardDlg* wizard) : CStartupPanelDlg(IDD, wizard), html(wizard) {}

// The window is destroyed here and not left to the base destructor: by then this class's message
// map no longer applies, so OnDestroy below would not run, and the html member would be gone.
CStartupHTMLDlg::~CStartupHTMLDlg()
{
    if (GetSafeHwnd())
        DestroyWindow();
}

BOOL CStartupHTMLDlg::OnInitDialog()
{
    CStartupPanelDlg::OnInitDialog();
    html.RegisterWindowClass(AfxGetInstanceHandle());
    if (html.CreateHostWindow(m_hWnd, SW_SHOW))
    {
        // Size messages that came before the host window existed were ignored by OnSize, so the
        // host is fitted to the panel here.
        CRect client;
        GetClientRect(&client);
        ::MoveWindow(html.GetHostWindow(), 0, 0, client.Width(), client.Height(), TRUE);
    }
    // The wizard must have set its current page before it creates this panel, as that page is
    // loaded at once.
    if (wizard)
        LoadPage(wizard->GetCurrentPage());
    return TRUE;
}

void CStartupHTMLDlg::LoadPage(int page)
{
    if (!wizard)
        return;
    const std::u16string address = u"file://" + wizard->PagePath(page);
    html.Navigate(address.c_str());
}

// Left to the dialog, Escape and Enter would mean Cancel and OK for this panel alone and would
// close it inside the wizard. Escape closes the whole wizard instead, and Enter is swallowed.
BOOL CStartupHTMLDlg::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE)
    {
        if (wizard)
            wizard->PostMessage(WM_CLOSE);
        return TRUE;
    }
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN)
        return TRUE;
    return CStartupPanelDlg::PreTranslateMessage(pMsg);
}

void CStartupHTMLDlg::OnSize(UINT, int cx, int cy)
{
    // Size messages can arrive before the web host has been created, hence the test.
    if (HWND host = html.GetHostWindow())
        ::MoveWindow(host, 0, 0, cx, cy, TRUE);
}

void CStartupHTMLDlg::OnDestroy()
{
    // The web host is taken down while its parent still exists; the IsWindow test covers a host
    // that has already gone.
    if (HWND host = html.GetHostWindow(); host && IsWindow(host))
        ::DestroyWindow(host);
    CStartupPanelDlg::OnDestroy();
}

// -- the start folder --

BEGIN_MESSAGE_MAP(CStartupPrefs1Dlg, CStartupPanelDlg)
ON_BN_CLICKED(CStartupPrefs1Dlg::kStartInLast, OnStartInLast)
ON_BN_CLICKED(CStartupPrefs1Dlg::kChooseFolder, OnChooseFolder)
END_MESSAGE_MAP()

CStartupPrefs1Dlg::CStartupPrefs1Dlg(CStartupWizardDlg* wizard) : CStartupPanelDlg(IDD, wizard) {}

// The panel owns its item-ID list, whether it came from the options or was copied in TakeFolder.
CStartupPrefs1Dlg::~CStartupPrefs1Dlg()
{
    ShellFree(folder);
}

BOOL CStartupPrefs1Dlg::OnInitDialog()
{
    CStartupPanelDlg::OnInitDialog();
    startInLast.SubclassDlgItem(kStartInLast, this);
    if (COptions* store = Options())
    {
        auto browser = store->GetBrowserOptions();
        // The guard lives until the end of this block, so the options are locked while both values
        // are read and free again before the controls are filled.
        auto guard = browser.Lock();
        loadedStartInLast = guard->startInLastDir;
        // Any list held from before is freed first, since the next call overwrites the pointer.
        ShellFree(folder);
        folder = nullptr;
        guard->GetDefaultFolder(&folder);
    }
    CheckDlgButton(kStartInLast, loadedStartInLast ? BST_CHECKED : BST_UNCHECKED);
    if (CWnd* label = GetDlgItem(kFolderText))
        label->ModifyStyle(0, SS_PATHELLIPSIS);
    ShowFolder();
    return TRUE;
}

void CStartupPrefs1Dlg::ShowFolder()
{
    if (!folder)
        return;
    WCHAR path[MAX_PATH] = {};
    // A folder that has no file system path fails here and gets the fixed text instead.
    if (SHGetPathFromIDListW(folder, path))
        SetDlgItemText(kFolderText, path);
    else
        SetDlgItemText(kFolderText, LoadAppString(kDesktopText));
}

void CStartupPrefs1Dlg::OnStartInLast()
{
    const int on = IsDlgButtonChecked(kStartInLast) == BST_CHECKED ? 1 : 0;
    // loadedStartInLast follows the last value handled, so ticking and then unticking the box
    // counts as two changes, while a click that leaves the state as it was marks nothing.
    if (on == loadedStartInLast)
        return;
    loadedStartInLast = on;
    if (COptions* store = Options())
    {
        // The lock is a temporary and ends with this statement.
        store->GetBrowserOptions().Lock()->startInLastDir = on;
        MarkChanged();
    }
}

void CStartupPrefs1Dlg::OnChooseFolder()
{
    const CString title = LoadAppString(kBrowseTitle).Left(MAX_PATH);
    LPITEMIDLIST chosen = nullptr;
    // Cancelling leaves the old folder in place. On success the chosen list is this method's to
    // free; TakeFolder makes its own copy.
    if (!::BrowseForFolder(m_hWnd, title, folder, &chosen, /*newFolderButton=*/false) || !chosen)
        return;
    TakeFolder(chosen);
    ShellFree(chosen);
}

void CStartupPrefs1Dlg::TakeFolder(LPCITEMIDLIST chosen)
{
    if (!chosen || IsSamePIDL(chosen, folder))
        return;
    // The old list is freed before the new one is copied, so the argument must not point into the
    // panel's own list.
    ShellFree(folder);
    folder = CopyPidl(chosen);
    ShowFolder();
    if (COptions* store = Options())
    {
        store->GetBrowserOptions().Lock()->SetDefaultFolder(folder);
        MarkChanged();
    }
}

// -- the colour scheme --

BEGIN_MESSAGE_MAP(CStartupPrefs2Dlg, CStartupPanelDlg)
ON_COMMAND_RANGE(CStartupPrefs2Dlg::kLightScheme, CStartupPrefs2Dlg::kDarkScheme, OnScheme)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CStartupPrefs2Dlg::CStartupPrefs2Dlg(CStartupWizardDlg* wizard) : CStartupPanelDlg(IDD, wizard) {}

// As in the page panel, the window must go while this class's OnDestroy can still run: it takes
// the pictures out of the preview controls, and only then may the bitmaps be deleted.
CStartupPrefs2Dlg::~CStartupPrefs2Dlg()
{
    if (GetSafeHwnd())
        DestroyWindow();
    for (HBITMAP& picture : pictures)
        if (picture)
            DeleteObject(picture);
}

BOOL CStartupPrefs2Dlg::OnInitDialog()
{
    CStartupPanelDlg::OnInitDialog();
    lightButton.SubclassDlgItem(kLightScheme, this);
    darkButton.SubclassDlgItem(kDarkScheme, this);
    const UINT previews[2] = {kLightPreview, kDarkPreview};
    const UINT bitmaps[2] = {kLightPicture, kDarkPicture};
    for (int i = 0; i < 2; ++i)
    {
        pictures[i] = LoadBitmapW(AfxGetResourceHandle(), MAKEINTRESOURCEW(bitmaps[i]));
        if (CWnd* preview = GetDlgItem(previews[i]); preview && pictures[i])
        {
            // A static control accepts STM_SETIMAGE with a bitmap only if it has the bitmap style.
            preview->ModifyStyle(0, SS_BITMAP);
            preview->SendMessage(STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(pictures[i]));
        }
    }
    scheme = kColorSchemeDark;
    // Every stored value other than the dark one counts as light. Without a store the panel shows
    // dark.
    if (COptions* store = Options())
        scheme = store->GetGenericOptions().Lock()->colorScheme == kColorSchemeDark ? kColorSchemeDark
                                                                                    : kColorSchemeLight;
    CheckRadioButton(kLightScheme, kDarkScheme, scheme == kColorSchemeDark ? kDarkScheme : kLightScheme);
    return TRUE;
}

void CStartupPrefs2Dlg::OnScheme(UINT id)
{
    const int chosen = id == kDarkScheme ? kColorSchemeDark : kColorSchemeLight;
    CheckRadioButton(kLightScheme, kDarkScheme, id);
    // A second click on the selected scheme stops here, which spares a repaint of the program's
    // windows and leaves the wizard unmarked.
    if (chosen == scheme)
        return;
    scheme = chosen;
    if (COptions* store = Options())
        store->GetGenericOptions().Lock()->colorScheme = chosen;
    MarkChanged();
    // The new scheme shows at once; writing it to disk waits for the wizard's OnOK.
    if (wizard)
        wizard->ApplyColorScheme(chosen);
}

void CStartupPrefs2Dlg::OnDestroy()
{
    // The controls must let go of the bitmaps before the destructor deletes them.
    for (UINT id : {UINT(kLightPreview), UINT(kDarkPreview)})
        if (CWnd* preview = GetDlgItem(id))
            preview->SendMessage(STM_SETIMAGE, IMAGE_BITMAP, 0);
    CStartupPanelDlg::OnDestroy();
}

// -- the backup reminder --

BEGIN_MESSAGE_MAP(CStartupPrefs3Dlg, CStartupPanelDlg)
ON_CONTROL(CBN_SELENDOK, CStartupPrefs3Dlg::kReminder, OnReminderChosen)
ON_CONTROL(CBN_SELCHANGE, CStartupPrefs3Dlg::kReminder, OnReminderChosen)
END_MESSAGE_MAP()

CStartupPrefs3Dlg::CStartupPrefs3Dlg(CStartupWizardDlg* wizard) : CStartupPanelDlg(IDD, wizard) {}

BOOL CStartupPrefs3Dlg::OnInitDialog()
{
    CStartupPanelDlg::OnInitDialog();
    const CString names = LoadAppString(kReminderNames);
    // Splits the string at its bars. For "A|B" the first round adds "A" and moves start to 2; the
    // second finds no bar, takes the end at 3, adds "B", and start becomes 4, which ends the loop.
    for (int start = 0; start <= names.GetLength();)
    {
        int bar = names.Find(u'|', start);
        if (bar < 0)
            bar = names.GetLength();
        const CString name = names.Mid(start, bar - start);
        SendDlgItemMessage(kReminder, CB_ADDSTRING, 0,
                           reinterpret_cast<LPARAM>(static_cast<const WCHAR*>(name)));
        start = bar + 1;
    }
    int item = kNoOptionsItem;
    if (COptions* store = Options())
    {
        auto display = store->GetDisplayOptions();
        auto guard = display.Lock();
        // Item 0 stands for no reminder, so intervals are shifted by one: a stored interval of 2
        // selects item 3. OnReminderChosen undoes the shift, and both rely on the list keeping the
        // string's order.
        item = guard->showBackupReminder ? guard->backupTimeInterval + 1 : 0;
    }
    SendDlgItemMessage(kReminder, CB_SETCURSEL, WPARAM(item));
    return TRUE;
}

// Mapped to two combo box notifications, so one choice can bring it here twice; the second run
// just stores the same values.
void CStartupPrefs3Dlg::OnReminderChosen()
{
    const int item = int(SendDlgItemMessage(kReminder, CB_GETCURSEL));
    COptions* store = Options();
    // CB_GETCURSEL gives a negative value when nothing is selected.
    if (item < 0 || !store)
        return;
    {
        auto display = store->GetDisplayOptions();
        auto guard = display.Lock();
        // Turning the reminder off leaves the stored interval as it was.
        if (item == 0)
            guard->showBackupReminder = 0;
        else
        {
            guard->showBackupReminder = 1;
            guard->backupTimeInterval = item - 1;
        }
    }
    MarkChanged();
}

// ---- the wizard
// ---------------------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CStartupWizardDlg, CDialog)
ON_BN_CLICKED(CStartupWizardDlg::kBack, OnBack)
ON_BN_CLICKED(CStartupWizardDlg::kNext, OnNext)
ON_BN_CLICKED(CStartupWizardDlg::kShowAtStart, OnShowAtStart)
ON_COMMAND(CStartupWizardDlg::kConvertCatalog, OnConvertCatalog)
ON_COMMAND(CStartupWizardDlg::kCatalogFiles, OnCatalogFiles)
ON_MESSAGE(CStartupWizardDlg::kJump, OnJump)
ON_WM_CTLCOLOR()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CStartupWizardDlg::CStartupWizardDlg(CWnd* parent, int viewer, int catalogFound, COptions* options)
    : CDialog(IDD, parent), menu(this), viewer(viewer), catalogFound(catalogFound), options(options),
      programFolder(CLumioApp::ProgramPath())
{
    // Keeps the folder with its final slash: "/opt/lumio/lumio" becomes "/opt/lumio/". With no
    // slash, npos + 1 wraps to 0 and the whole text is erased, which leaves relative paths.
    programFolder.erase(programFolder.find_last_of(u'/') + 1);
}

CStartupWizardDlg::~CStartupWizardDlg()
{
    // The panels hold a pointer to this wizard, so they are destroyed while its other members are
    // still alive.
    panels.clear();
    if (back)
        DeleteObject(back);
}

// A panel's place in the table is its panel number, so the order of these calls must agree with
// the panel constants used by ShowPage and PanelForPage. The wizard takes ownership.
void CStartupWizardDlg::AddPanel(std::unique_ptr<CStartupPanelDlg> panel, UINT templateId)
{
    panels.push_back(PanelInfo{std::move(panel), templateId});
}

CStartupPanelDlg* CStartupWizardDlg::GetPanel(int index) const
{
    return index >= 0 && index < int(panels.size()) ? panels[std::size_t(index)].panel.get() : nullptr;
}

std::u16string CStartupWizardDlg::PagePath(int page) const
{
    return programFolder + u"startup/" + Number(page) + u".html";
}

std::u16string CStartupWizardDlg::MenuAddress() const
{
    // Passes the wizard's state to the menu page in the query: page 3 in the browser with a
    // catalog found ends in "?founddb=1&pagenum=3&viewer=0". It reads currentPage, so that must be
    // up to date before the call.
    return u"file://" + programFolder + u"startup/menu.html?founddb=" + Number(catalogFound ? 1 : 0) +
           u"&pagenum=" + Number(currentPage) + u"&viewer=" + Number(viewer);
}

// Pages in the preference range map in order onto the panels from kFolderPanel on: the first such
// page gives kFolderPanel, the next one kFolderPanel + 1. Every other page is shown in the HTML
// panel.
int CStartupWizardDlg::PanelForPage(int page)
{
    return page >= kFirstPrefPage && page <= kLastPrefPage ? page - kFirstPrefPage + kFolderPanel
                                                           : kHtmlPanel;
}

int CStartupWizardDlg::CountPages() const
{
    int pages = 0;
    // Page files are numbered from 0 without gaps; a missing number hides all pages after it.
    while (FileExists(PagePath(pages)))
        ++pages;
    return pages;
}

CGlobalOptions* CStartupWizardDlg::AppGlobalOptions()
{
    CLumioApp* app = GetLumioApp();
    return app ? &app->GetGlobalOptions() : nullptr;
}

BOOL CStartupWizardDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The caption is kept because the last page replaces it and SetLastPageButtons has to put it
    // back.
    GetDlgItemText(kNext, nextText);

    CRect client;
    GetClientRect(&client);
    int width = kDefaultMenuWidth;
    // Text that isn't a number makes the width 0, and a negative one is raised to 0; the default
    // serves only when the text is empty.
    if (const CString text = LoadAppString(kMenuWidthText); !text.IsEmpty())
        width = std::max(0, _wtoi(text));
    menuRect = RECT{client.left, client.top, client.left + width, client.bottom - kButtonStripHeight};
    panelRect = RECT{client.left + width, client.top, client.right, client.bottom - kButtonStripHeight};
    buttonRect = RECT{client.left, client.bottom - kButtonStripHeight, client.right, client.bottom};

    // Must come before the menu and the panels are set up, since both use the current page for
    // their first address.
    currentPage = GetFirstPage();

    menu.RegisterWindowClass(AfxGetInstanceHandle());
    if (HWND host = menu.CreateHostWindow(m_hWnd, SW_SHOW))
        ::MoveWindow(host, menuRect.left, menuRect.top, menuRect.right - menuRect.left,
                     menuRect.bottom - menuRect.top, TRUE);
    menu.Navigate(MenuAddress().c_str());

    for (std::size_t i = 0; i < panels.size(); ++i)
    {
        CStartupPanelDlg* panel = panels[i].panel.get();
        // A panel whose window can't be created keeps its place in the table, so the numbers of
        // the others don't shift.
        if (!panel->Create(panels[i].templateId, this))
            continue;
        panel->MoveWindow(&panelRect);
        panel->ShowWindow(i == kHtmlPanel ? SW_SHOW : SW_HIDE);
    }
    visiblePanel = kHtmlPanel;

    const int pages = CountPages();
    // Pages count from 0 and a viewer stops one page earlier. With eight files, 0 to 7, the
    // browser's last page is 8 - 2 + 1 = 7 and the viewer's is 6.
    lastPage = pages > 1 ? pages - 2 + (viewer ? 0 : 1) : pages;

    if (CWnd* backButton = GetDlgItem(kBack))
        backButton->EnableWindow(FALSE);
    if (CGlobalOptions* globals = AppGlobalOptions())
        CheckDlgButton(kShowAtStart, globals->showStartupWizard ? BST_CHECKED : BST_UNCHECKED);
    // The wizard may open on its last page already, and then Next has to finish from the start.
    if (currentPage == lastPage)
        SetLastPageButtons(true);
    return TRUE;
}

// On the last page Next takes over the finishing role, with OnNext calling OnOK itself, so the
// separate OK button is disabled there.
void CStartupWizardDlg::SetLastPageButtons(bool last)
{
    SetDlgItemText(kNext, last ? LoadAppString(kFinishText) : nextText);
    if (CWnd* ok = GetDlgItem(IDOK))
        ok->EnableWindow(last ? FALSE : TRUE);
}

// Callers set currentPage first, because the menu address is built from it and not from the page
// argument.
void CStartupWizardDlg::ShowPage(int page, int panel)
{
    menu.Navigate(MenuAddress().c_str());
    if (panel != visiblePanel)
    {
        // If there is no such panel, the one on view stays and visiblePanel keeps its value.
        if (CStartupPanelDlg* shown = GetPanel(panel))
        {
            shown->ShowWindow(SW_SHOW);
            if (CStartupPanelDlg* old = GetPanel(visiblePanel))
                old->ShowWindow(SW_HIDE);
            Invalidate();
            UpdateWindow();
            visiblePanel = panel;
        }
    }
    // Needed even when the HTML panel was already visible, as moving between two ordinary pages
    // changes only its content.
    if (panel == kHtmlPanel)
        if (auto* html = dynamic_cast<CStartupHTMLDlg*>(GetPanel(kHtmlPanel)))
            html->LoadPage(page);
}

void CStartupWizardDlg::OnBack()
{
    // Tested before the page number changes, because the buttons must be restored for the page
    // being left.
    if (currentPage == lastPage)
        SetLastPageButtons(false);
    if (currentPage > 0)
        --currentPage;
    if (currentPage == GetFirstPage())
        if (CWnd* backButton = GetDlgItem(kBack))
            backButton->EnableWindow(FALSE);
    ShowPage(currentPage, PanelForPage(currentPage));
}

void CStartupWizardDlg::OnNext()
{
    // Here the button reads as the finish button, so it closes the wizard and the page number
    // never moves past lastPage.
    if (currentPage == lastPage)
    {
        OnOK();
        return;
    }
    if (currentPage == GetFirstPage())
        if (CWnd* backButton = GetDlgItem(kBack))
            backButton->EnableWindow(TRUE);
    ++currentPage;
    if (currentPage == lastPage)
        SetLastPageButtons(true);
    ShowPage(currentPage, PanelForPage(currentPage));
}

LRESULT CStartupWizardDlg::OnJump(WPARAM wParam, LPARAM lParam)
{
    const int page = int(wParam), panel = int(lParam);
    if (page == currentPage)
        return 0;
    CWnd* backButton = GetDlgItem(kBack);
    // The page being left is handled first and the page being entered after it, so a jump from the
    // last page straight to the first restores Next and then disables Back.
    if (currentPage == GetFirstPage() && backButton)
        backButton->EnableWindow(TRUE);
    if (currentPage == lastPage)
        SetLastPageButtons(false);
    if (page == GetFirstPage() && backButton)
        backButton->EnableWindow(FALSE);
    if (page == lastPage)
        SetLastPageButtons(true);
    currentPage = page;
    ShowPage(page, panel);
    return 0;
}

void CStartupWizardDlg::OnShowAtStart()
{
    CGlobalOptions* globals = AppGlobalOptions();
    if (!globals)
        return;
    globals->showStartupWizard = IsDlgButtonChecked(kShowAtStart) == BST_CHECKED ? 1 : 0;
    // Saved at once and apart from the options store, so this choice holds however the wizard is
    // closed.
    globals->Save();
}

// The wizard steps aside while the parent runs the command. SendMessage returns only when the
// command is done, and by then the wizard may have been destroyed, so its window is checked before
// it is shown again. In a viewer nothing happens.
void CStartupWizardDlg::RunBrowserCommand(UINT command)
{
    if (viewer || !m_pParentWnd)
        return;
    ShowWindow(SW_HIDE);
    m_pParentWnd->SendMessage(WM_COMMAND, WPARAM(command), 0);
    if (GetSafeHwnd())
        ShowWindow(SW_SHOW);
}

void CStartupWizardDlg::ApplyColorScheme(int scheme)
{
    SelectColorScheme(scheme);
    // A viewer tells just its parent window; otherwise the application broadcasts the change and
    // the active browser is repainted as well.
    if (viewer)
    {
        if (m_pParentWnd && m_pParentWnd->GetSafeHwnd())
            m_pParentWnd->SendMessage(WM_SYSCOLORCHANGE);
        return;
    }
    if (CLumioApp* app = GetLumioApp())
    {
        app->BroadcastSysColorChange();
        if (CBrowser* browser = app->GetActiveBrowser(); browser && browser->GetSafeHwnd())
            ::InvalidateRect(browser->GetSafeHwnd(), nullptr, TRUE);
    }
}

void CStartupWizardDlg::OnOK()
{
    // Panels have already changed the store in memory; it is written only if one of them reported
    // a change. This comes before the base call, which ends the dialog.
    if (changed && options)
        options->SaveAll();
    CDialog::OnOK();
}

HBRUSH CStartupWizardDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    // Unlike the panels, the wizard also answers for CTLCOLOR_BTN, so the surroundings of its push
    // buttons match the strip.
    if (nCtlColor != CTLCOLOR_DLG && nCtlColor != CTLCOLOR_STATIC && nCtlColor != CTLCOLOR_BTN)
        return CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
    pDC->SetBkColor(kStartupWizardBack);
    return SolidBrush(back, kStartupWizardBack);
}

void CStartupWizardDlg::OnDestroy()
{
    // The panels' windows go with the dialog's; their objects stay in the table.
    if (HWND host = menu.GetHostWindow(); host && IsWindow(host))
        ::DestroyWindow(host);
    CDialog::OnDestroy();
}
