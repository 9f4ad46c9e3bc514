// The batch process wizard's sheet.
#include "Products/Lumio/batch/wizard/BatchProcessWizard.h"

#include "Common/foundation/WindowPlacementState.h"
#include "Platform/mfc/Menu.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/windows/Menu.h"
#include "Platform/windows/Monitor.h"
#include "Platform/windows/Resource.h"
#include "Products/Lumio/app/Browser.h"
#include "Products/Lumio/app/LumioApp.h"
#include "Products/Lumio/batch/wizard/BatchMainPage.h"

#include <algorithm>

namespace
{
// Held in a function-local static, which is built at first use, so it can be set from another
// file's static initialisation whatever the order. Until a maker is set, Run shows just the main
// page.
BatchWizardPageMaker& LaterPages()
{
    static BatchWizardPageMaker maker;
    return maker;
}
// Kept the same way as the page maker. Without a reader, the result of Run stays 0.
BatchWizardResultReader& ResultReader()
{
    static BatchWizardResultReader reader;
    return reader;
}
// The sheet's buttons that move with the bottom-right corner.
constexpr int kButtons[] = {IDOK, IDCANCEL, IDC_PROPSHEET_APPLY, IDC_PROPSHEET_HELP, ID_WIZBACK, ID_WIZNEXT,
                            ID_WIZFINISH};
constexpr int kMoveWithCorner = CDlgItemResizer::kRight | CDlgItemResizer::kBottom;                      // 10
constexpr int kStretchBoth = CDlgItemResizer::kLeft | CDlgItemResizer::kRight | CDlgItemResizer::kTop |
                             CDlgItemResizer::kBottom;                                                    // 15
constexpr int kStretchAtBottom = CDlgItemResizer::kLeft | CDlgItemResizer::kRight | CDlgItemResizer::kBottom; // 11
constexpr int kStretchAtTop = CDlgItemResizer::kLeft | CDlgItemResizer::kRight | CDlgItemResizer::kTop;      // 7
} // namespace

// Both setters store one value for the whole process and must be called before Run, which looks
// the maker up while building the pages and the reader after the dialog closes.
void SetBatchWizardLaterPages(BatchWizardPageMaker maker) { LaterPages() = std::move(maker); }
void SetBatchWizardResultReader(BatchWizardResultReader reader) { ResultReader() = std::move(reader); }

BEGIN_MESSAGE_MAP(CBatchProcessWizard, CPropertySheet)
ON_WM_SIZE()
ON_WM_GETMINMAXINFO()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CBatchProcessWizard::CBatchProcessWizard(UINT captionId, CWnd* parent, UINT firstPage)
    : CPropertySheet(captionId, parent, firstPage)
{
    Construct();
}

CBatchProcessWizard::CBatchProcessWizard(LPCWSTR caption, CWnd* parent, UINT firstPage)
    : CPropertySheet(caption, parent, firstPage)
{
    Construct();
}

// Shared by both constructors. The header flag is set when the bitmap has loaded, so the sheet is
// not told to use a missing one.
void CBatchProcessWizard::Construct()
{
    m_psh.dwFlags |= PSH_WIZARD97 | kHeaderFlag;
    m_psh.hInstance = AfxGetResourceHandle();
    gripBitmap = nullptr;
    if (HBITMAP header = ::LoadBitmapW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kHeaderBitmap)))
    {
        // The sheet object owns this handle from here on and deletes it in the destructor.
        m_psh.hbmHeader = header;
        m_psh.dwFlags |= PSH_USEHBMHEADER;
    }
    // StorePlacement and RestorePlacement both use this key, so the window comes back where it was
    // last closed.
    registryKey = CString(LUMIO_PRODUCT_KEY) + u"\\BatchProcessor";
}

// The grip bitmap is freed here and not when the window goes, because the static control that
// shows it does not own it.
CBatchProcessWizard::~CBatchProcessWizard()
{
    if (m_psh.hbmHeader)
        ::DeleteObject(m_psh.hbmHeader);
    if (gripBitmap)
        ::DeleteObject(gripBitmap);
}

// Fills the options from the host and hands over to the other overload; a null host gives null
// data.
int CBatchProcessWizard::Run(IBrowser* host, CDirRefTable* files)
{
    BatchContextOptions options;
    options.host = host;
    options.data = host ? host->GetDatabase() : nullptr;
    return Run(std::move(options), files);
}

// Builds the context and pages, shows the sheet modally, and reads the result before tearing
// everything down. It returns 1 however the dialog was closed, so the outcome has to be taken from
// the result member.
int CBatchProcessWizard::Run(BatchContextOptions options, CDirRefTable* files)
{
    // Copied out first, because options is moved from on the next line.
    IBrowser* host = options.host;
    context = std::make_unique<CBatchContext>(std::move(options));
    result = 0;
    entries = files;

    // The work area of the monitor nearest to the host's window.
    HWND hostWindow = host ? host->GetHostWindow() : nullptr;
    MONITORINFO monitor{};
    // GetMonitorInfoW fails unless the structure's size is filled in.
    monitor.cbSize = sizeof monitor;
    ::GetMonitorInfoW(::MonitorFromWindow(hostWindow, MONITOR_DEFAULTTONEAREST), &monitor);
    // The work area leaves out the taskbar. OnGetMinMaxInfo uses these two values as the largest
    // size the sheet may be dragged to.
    maxTrackWidth = monitor.rcWork.right - monitor.rcWork.left;
    maxTrackHeight = monitor.rcWork.bottom - monitor.rcWork.top;
    HDC screen = ::GetDC(nullptr);
    const int dpiY = screen ? ::GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen)
        ::ReleaseDC(nullptr, screen);
    // The limit is given for 96 dpi and scaled to the screen: a limit of 600 would become 900 at
    // 144 dpi. On a screen lower than that, the pages below get kHideHeaderFlag.
    compact = maxTrackHeight < ::MulDiv(kCompactHeight, dpiY, 96);

    BatchWizardPageArgs args{host, context.get(), entries};
    pages.clear();
    auto main = std::make_unique<CBatchProcessMainPage>(host, context.get(), entries);
    main->m_strCaption = CString();
    pages.push_back(std::move(main));
    // Null pages from the maker are dropped, so each index in pages has a page behind it while the
    // dialog runs.
    if (LaterPages())
        for (auto& page : LaterPages()(args))
            if (page)
                pages.push_back(std::move(page));
    for (size_t i = 0; i < pages.size(); ++i)
    {
        CPropertyPage* page = pages[i].get();
        // The main page gets its header title and subtitle here; the flags of the other pages are
        // just added to.
        if (i == 0)
        {
            WCHAR text[512] = {};
            ::LoadStringW(AfxGetResourceHandle(), kMainTitle, text, 512);
            page->m_strHeaderTitle = text;
            // Emptied so that a failed second load cannot show the title again as the subtitle.
            text[0] = 0;
            ::LoadStringW(AfxGetResourceHandle(), kMainSubTitle, text, 512);
            page->m_strHeaderSubTitle = text;
            page->m_psp.dwFlags |= PSP_USEHEADERTITLE | PSP_USEHEADERSUBTITLE;
        }
        page->m_psp.dwFlags |= PSP_HASHELP;
        if (compact)
            page->m_psp.dwFlags |= kHideHeaderFlag;
        AddPage(page);
    }
    m_psh.dwFlags |= PSH_WIZARD;
    DoModal();
    // The reader needs the page objects after the dialog has closed, which is why they are
    // destroyed further down and not before.
    if (ResultReader())
        result = ResultReader()(pages);
    // The pages go last to first, then the context with the engine.
    for (auto it = pages.rbegin(); it != pages.rend(); ++it)
        it->reset();
    pages.clear();
    // AddPage was given raw pointers, so this list is emptied as well and keeps none to a
    // destroyed page.
    m_pages.clear();
    // The pages were built with a raw pointer to the context, so it must outlive them.
    context.reset();
    return 1;
}

// Returns null for an index out of range. The sheet keeps ownership, and after Run the list is
// empty.
CPropertyPage* CBatchProcessWizard::GetWizardPage(int index) const
{
    return index >= 0 && index < static_cast<int>(pages.size()) ? pages[static_cast<size_t>(index)].get() : nullptr;
}

// Makes the sheet resizable and measures the starting layout. These first rectangles are the base
// from which PageRect and OnGetMinMaxInfo calculate later sizes, so they are taken before any
// stored placement is applied.
BOOL CBatchProcessWizard::OnInitDialog()
{
    CPropertySheet::OnInitDialog();
    ModifyStyle(0, WS_CLIPCHILDREN);
    // Puts a Size command second in the system menu, to go with the sizing border added below.
    if (HMENU system = ::GetSystemMenu(GetSafeHwnd(), FALSE))
        ::InsertMenuW(system, 1, MF_BYPOSITION | MF_STRING, SC_SIZE, u"Size");
    ModifyStyle(0, WS_THICKFRAME);
    GetClientRect(&initialClientRect);
    if (CPropertyPage* page = GetActivePage())
    {
        page->GetWindowRect(&initialPageRect);
        // Kept in the sheet's client coordinates, as MoveWindow expects them for a child page.
        ScreenToClient(&initialPageRect);
    }

    // A null instance loads the system's own size grip picture. If that fails, grip stays zeroed
    // and the control gets no extent.
    gripBitmap = ::LoadBitmapW(nullptr, MAKEINTRESOURCEW(OBM_SIZE));
    BITMAP grip{};
    if (gripBitmap)
        ::GetObjectW(gripBitmap, sizeof grip, &grip);
    if (sizeGrip.Create(u"", WS_CHILD | WS_VISIBLE | SS_BITMAP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                        CRect(0, 0, grip.bmWidth, grip.bmHeight), this, kSizeGrip))
    {
        sizeGrip.SetBitmap(gripBitmap);
        sizeGrip.SetWindowPos(nullptr, initialClientRect.right - grip.bmWidth, initialClientRect.bottom - grip.bmHeight,
                              0, 0, SWP_NOSIZE | SWP_NOZORDER);
        resizer.Add(&sizeGrip, kMoveWithCorner);
    }
    // Not every one of these buttons has to exist in the sheet, so missing ones are passed over.
    // The shift is relative to the present position and is made before the buttons go to the
    // resizer.
    for (int id : kButtons)
        if (CWnd* button = GetDlgItem(id))
        {
            CRect r;
            button->GetWindowRect(&r);
            ScreenToClient(&r);
            button->SetWindowPos(nullptr, r.left - kButtonShift, r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        }
    for (int id : {IDC_PROPSHEET_APPLY, ID_WIZBACK, ID_WIZNEXT, ID_WIZFINISH, IDOK, IDC_PROPSHEET_HELP, IDCANCEL})
        if (GetDlgItem(id))
            resizer.AddById(this, id, kMoveWithCorner);
    if (GetDlgItem(IDC_PROPSHEET_TAB))
        resizer.AddById(this, IDC_PROPSHEET_TAB, kStretchBoth);
    if (GetDlgItem(IDC_PROPSHEET_DIVIDER))
        resizer.AddById(this, IDC_PROPSHEET_DIVIDER, kStretchAtBottom);
    if (GetDlgItem(IDC_PROPSHEET_HEADER_LINE))
        resizer.AddById(this, IDC_PROPSHEET_HEADER_LINE, kStretchAtTop);
    // Lets OnSize, OnGetMinMaxInfo and WindowProc do their work. It is set after the rectangles
    // are measured but before the window is maximised or restored, so that this size change
    // already lays out the pages.
    initDone = true;

    // A monitor smaller than the sheet: maximised, the stored placement unused.
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    ::GetMonitorInfoW(::MonitorFromWindow(GetSafeHwnd(), MONITOR_DEFAULTTONEAREST), &monitor);
    const int monitorWidth = monitor.rcMonitor.right - monitor.rcMonitor.left;
    const int monitorHeight = monitor.rcMonitor.bottom - monitor.rcMonitor.top;
    if (monitorWidth < initialClientRect.Width() || monitorHeight < initialClientRect.Height())
        ShowWindow(SW_SHOWMAXIMIZED);
    else
        RestorePlacement();
    // Called last, when the sheet has its final controls and placement.
    if (onShown)
        onShown(*this);
    return TRUE;
}

// The page keeps its top-left corner and grows by as much as the client area has. If the client
// area went from 500 x 400 to 700 x 500, a page ending at 490, 340 now ends at 690, 440.
CRect CBatchProcessWizard::PageRect() const
{
    CRect client;
    GetClientRect(&client);
    return CRect(initialPageRect.left, initialPageRect.top,
                 initialPageRect.right + client.right - initialClientRect.right,
                 initialPageRect.bottom + client.bottom - initialClientRect.bottom);
}

void CBatchProcessWizard::OnSize(UINT type, int cx, int cy)
{
    CPropertySheet::OnSize(type, cx, cy);
    // Sizes that arrive during creation are ignored, because the starting rectangles are not
    // measured yet.
    if (!initDone)
        return;
    if (GetTabControl())
    {
        const CRect area = PageRect();
        // Pages without a window yet are skipped; WindowProc sizes them when Back or Next shows
        // them.
        for (int i = 0; i < GetPageCount(); ++i)
            if (CPropertyPage* page = GetPage(i); page && page->GetSafeHwnd())
                page->MoveWindow(area.left, area.top, area.Width(), area.Height());
        if (type == SIZE_MAXIMIZED)
            if (CPropertyPage* active = GetActivePage())
                active->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        resizer.Resize(this);
    }
    for (int id : {IDOK, IDCANCEL, IDC_PROPSHEET_APPLY, IDC_PROPSHEET_HELP, ID_WIZBACK, ID_WIZNEXT, ID_WIZFINISH,
                   IDC_PROPSHEET_DIVIDER, IDC_PROPSHEET_HEADER_LINE})
        if (CWnd* control = GetDlgItem(id))
            control->Invalidate(TRUE);
    // The strip reaches from the top of the client area down to the header line and is empty when
    // that line is missing or hidden. It is repainted when it differs from the last one.
    CRect strip(0, 0, 0, 0);
    if (CWnd* line = GetDlgItem(IDC_PROPSHEET_HEADER_LINE); line && line->IsWindowVisible())
    {
        CRect r;
        line->GetWindowRect(&r);
        ScreenToClient(&r);
        GetClientRect(&strip);
        strip.bottom = r.top;
    }
    if (strip != headerStripRect)
    {
        InvalidateRect(&strip, TRUE);
        headerStripRect = strip;
    }
}

LRESULT CBatchProcessWizard::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The base class runs first because it switches the page; only then is the active page the new
    // one.
    const LRESULT answer = CPropertySheet::WindowProc(message, wParam, lParam);
    // A page made late by Back or Next takes the grown size.
    if (message == WM_COMMAND && (LOWORD(wParam) == ID_WIZBACK || LOWORD(wParam) == ID_WIZNEXT) && initDone)
        if (CPropertyPage* page = GetActivePage(); page && page->GetSafeHwnd())
        {
            const CRect area = PageRect();
            page->MoveWindow(area.left, area.top, area.Width(), area.Height());
        }
    return answer;
}

// The starting client size is the smallest allowed, converted to an outer size with borders and
// caption.
void CBatchProcessWizard::OnGetMinMaxInfo(MINMAXINFO* info)
{
    CPropertySheet::OnGetMinMaxInfo(info);
    if (!initDone || !info)
        return;
    CRect frame = initialClientRect;
    ::AdjustWindowRectEx(&frame, static_cast<DWORD>(GetStyle()), FALSE, static_cast<DWORD>(GetExStyle()));
    // Capped by the work area so that the minimum cannot exceed the maximum: a 620 wide frame on a
    // 600 wide work area gives 600. A width or height of 0 means no limit is known.
    info->ptMinTrackSize.x = std::min(frame.Width(), maxTrackWidth > 0 ? maxTrackWidth : frame.Width());
    info->ptMinTrackSize.y = std::min(frame.Height(), maxTrackHeight > 0 ? maxTrackHeight : frame.Height());
    if (maxTrackWidth > 0 && maxTrackHeight > 0)
    {
        info->ptMaxTrackSize.x = maxTrackWidth;
        info->ptMaxTrackSize.y = maxTrackHeight;
    }
}

void CBatchProcessWizard::OnDestroy()
{
    // Stored before the base class handles the message, while the window and its placement still
    // exist.
    StorePlacement();
    CPropertySheet::OnDestroy();
}

void CBatchProcessWizard::StorePlacement() { SaveWindowPlacement(registryKey.GetString(), kPlacementValue, GetSafeHwnd()); }

void CBatchProcessWizard::RestorePlacement()
{
    ApplyStoredWindowPlacement(registryKey.GetString(), kPlacementValue, GetSafeHwnd(), SW_SHOWDEFAULT);
}
