// The browser's search pane (SearchPane.h).
#include "Products/Lumio/browse/search/SearchPane.h"

#include "Common/foundation/MessageBoxes.h"
#include "Common/items/DataManager.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/Dialog.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/app/Browser.h"
#include "Products/Lumio/app/Frames.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/PropertiesOptions.h"
#include "Products/Lumio/app/UpdateTypes.h"
#include "Products/Lumio/browse/search/SearchParts.h"
#include "Products/Lumio/browse/search/SearchRequest.h"

#include <algorithm>

namespace
{
constexpr UINT kMessageCaption = 1034; // the program's message caption
// The metadata tag groups the quick search looks in (caption, notes,
// keywords).
constexpr int kTagGroupCaption = 19;
constexpr int kTagGroupNotes = 20;
constexpr int kTagGroupKeywords = 22;

std::u16string ItemText(HWND dialog, int id)
{
    HWND item = ::GetDlgItem(dialog, id);
    std::u16string text(static_cast<size_t>(std::max(0, ::GetWindowTextLengthW(item))) + 1, u'\0');
    text.resize(static_cast<size_t>(std::max(0, ::GetWindowTextW(item, text.data(), static_cast<int>(text.size())))));
    return text;
}
} // namespace

// ---- the quick search's box ---------------------------------------------------------------

std::u16string CSearchQuickDlg::Text(int id) const { return ItemText(m_hWnd, id); }

void CSearchQuickDlg::Clear()
{
    ::SetDlgItemTextW(m_hWnd, kText, u"");
    ::SetDlgItemTextW(m_hWnd, kFileName, u"");
}

void CSearchQuickDlg::OnOK()
{
    if (HWND parent = ::GetParent(m_hWnd))
        ::PostMessageW(parent, CSearchMainWnd::kCommandMessage, CSearchMainWnd::kSearchCommand, 0);
}

// ---- the buttons --------------------------------------------------------------------------

void CSearchControlButtonsDlg::SetSearching(bool searching)
{
    ::EnableWindow(::GetDlgItem(m_hWnd, kSearch), !searching);
    ::EnableWindow(::GetDlgItem(m_hWnd, kStop), searching);
}

BOOL CSearchControlButtonsDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    if (HIWORD(wParam) == BN_CLICKED && (id == kSearch || id == kStop || id == kReset))
    {
        const WPARAM command = id == kSearch ? CSearchMainWnd::kSearchCommand
                               : id == kStop ? CSearchMainWnd::kStopCommand
                                             : CSearchMainWnd::kResetCommand;
        if (HWND parent = ::GetParent(m_hWnd))
            ::PostMessageW(parent, CSearchMainWnd::kCommandMessage, command, 0);
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

// ---- the pane's window --------------------------------------------------------------------

CSearchMainWnd::CSearchMainWnd(IBrowser* browser) : browser(browser) {}

CSearchMainWnd::~CSearchMainWnd()
{
    if (observing && browser)
        browser->Detach(this);
    if (quick && quick->GetSafeHwnd())
        quick->DestroyWindow();
    if (buttons && buttons->GetSafeHwnd())
        buttons->DestroyWindow();
    if (GetSafeHwnd())
        DestroyWindow();
}

BOOL CSearchMainWnd::Create(CWnd* parent, UINT id)
{
    if (!CreateEx(0, nullptr, u"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 0, 0,
                  parent ? parent->GetSafeHwnd() : nullptr, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id))))
        return FALSE;
    CreateChildren();
    return TRUE;
}

void CSearchMainWnd::CreateChildren()
{
    quick = std::make_unique<CSearchQuickDlg>();
    if (!quick->Create(CSearchQuickDlg::kTemplate, this))
        quick.reset();
    buttons = std::make_unique<CSearchControlButtonsDlg>();
    if (!buttons->Create(CSearchControlButtonsDlg::kTemplate, this))
        buttons.reset();
    if (buttons)
        buttons->SetSearching(false);
    if (browser)
        observing = browser->Attach(this) != 0;
    int useBrowserSettings = 1;
    if (COptions* options = browser ? browser->GetOptions() : nullptr)
        useBrowserSettings = options->GetSearchOptions().Lock()->useBrowserSettings;
    if (quick)
        ::CheckDlgButton(quick->GetSafeHwnd(), CSearchQuickDlg::kUseBrowserSettings,
                         useBrowserSettings ? BST_CHECKED : BST_UNCHECKED);
    Layout();
}

void CSearchMainWnd::Layout()
{
    if (!GetSafeHwnd())
        return;
    RECT client{};
    GetClientRect(&client);
    const int cx = client.right - client.left, cy = client.bottom - client.top;
    int strip = 0;
    if (buttons && buttons->GetSafeHwnd())
    {
        RECT button{};
        ::GetWindowRect(::GetDlgItem(buttons->GetSafeHwnd(), CSearchControlButtonsDlg::kSearch), &button);
        strip = std::min(cy, int(button.bottom - button.top) + 3);
        buttons->MoveWindow(0, cy - strip, cx, strip);
    }
    if (quick && quick->GetSafeHwnd())
        quick->MoveWindow(0, 0, cx, std::max(0, cy - strip));
}

bool CSearchMainWnd::RunSearch()
{
    if (!browser || !quick)
        return false;
    EndSearch(); // a running search is ended first
    QuickSearchInput input;
    input.text = quick->Text(CSearchQuickDlg::kText);
    input.fileName = quick->Text(CSearchQuickDlg::kFileName).substr(0, 260);
    if (COptions* options = browser->GetOptions())
    {
        auto held = options->GetSearchOptions().Lock();
        input.flags = static_cast<uint32_t>(held->quickFlags);
    }
    CDataManager* data = browser->GetDatabase();
    const QuickSearchIds ids{.group19 = CatalogFieldQueryId(data, kTagGroupCaption),
                             .group20 = CatalogFieldQueryId(data, kTagGroupNotes),
                             .group22 = CatalogFieldQueryId(data, kTagGroupKeywords)};
    SearchUpdatedUT request;
    BuildQuickSearch(input, ids, request);
    if (buttons)
        buttons->SetSearching(true);
    NoteFrameJournal(u"search pane search " + input.text);
    // The browser's observers hear it at once; the view filter runs it.
    browser->Notify(&request);
    return true;
}

void CSearchMainWnd::EndSearch()
{
    if (!browser)
        return;
    UpdateType ended;
    ended.kind = kUpdateRestoreChanged; // 33: the search ended
    browser->Notify(&ended);
}

int CSearchMainWnd::Update(Observable*, UpdateType* what)
{
    if (!what)
        return 0;
    switch (what->kind)
    {
    case kUpdateListingArrived: // 21
    case kUpdateRestoreChanged: // 33
    case kUpdateFinalResults:   // 34
        if (buttons && buttons->GetSafeHwnd())
            buttons->SetSearching(false);
        break;
    default:
        break;
    }
    return 0;
}

LRESULT CSearchMainWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_SIZE:
        Layout();
        break;
    case WM_SETFOCUS:
        if (quick && quick->GetSafeHwnd())
            ::SetFocus(::GetDlgItem(quick->GetSafeHwnd(), CSearchQuickDlg::kText));
        return 0;
    case kCommandMessage:
        switch (wParam)
        {
        case kSearchCommand:
            return RunSearch() ? 1 : 0;
        case kStopCommand:
            EndSearch();
            return 1;
        case kResetCommand:
            if (ResourceMessageBox(AfxGetResourceHandle(), m_hWnd, kTextReset, kMessageCaption,
                                   MB_YESNO | MB_ICONQUESTION) != IDNO &&
                quick)
                quick->Clear();
            return 1;
        default:
            return 0;
        }
    default:
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

// ---- the docking pane ---------------------------------------------------------------------

CSearchBar::CSearchBar(IBrowser* browser) : browser(browser) {}

CSearchBar::~CSearchBar() { pane.reset(); }

void CSearchBar::OnFirstShow() { CreateContents(); }

void CSearchBar::CreateContents()
{
    if (pane || !GetSafeHwnd())
        return;
    pane = std::make_unique<CSearchMainWnd>(browser);
    if (!pane->Create(this, /*id=*/1))
    {
        pane.reset();
        return;
    }
    RECT client{};
    GetClientRect(&client);
    pane->MoveWindow(&client);
}

LRESULT CSearchBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CONTEXTMENU)
        return 0; // no pane menu
    const LRESULT r = CLumioDockingControlBar::WindowProc(message, wParam, lParam);
    // A pane shown as a tab of another may hear no WM_SHOWWINDOW: its first
    // size or paint while visible makes the contents too.
    if (!pane && (message == WM_SIZE || message == WM_PAINT) && IsWindowVisible())
        CreateContents();
    if (message == WM_SIZE && pane && pane->GetSafeHwnd())
    {
        RECT client{};
        GetClientRect(&client);
        pane->MoveWindow(&client);
    }
    return r;
}

namespace
{
std::unique_ptr<CLumioDockingControlBar> MakeSearchPane(CBrowser& browser, UINT)
{
    return std::make_unique<CSearchBar>(&browser);
}
} // namespace

void InstallSearchPane() { SetBrowserPaneMaker(CSearchBar::kPaneId, &MakeSearchPane); }
