/*
 * Shows one or more pictures side by side, each slot with a view, a histogram, a caption and a
 * button bar, and keeps them in step. Windows for all slots are made up front; RecalcLayout works
 * out the rectangles and shows only as many as the pane count asks for. A view reports scrolling
 * and activation to its pane window, which passes them to CImageBar, which in turn moves the other
 * panes or tells the owner. Pictures belong either to their slot or to a shared cache, and views
 * hold plain pointers, so a view must let go before its picture is freed.
 */
#include "Products/Lumio/compare/ImageBar.h"

#include "Common/imaging/Image.h"
#include "Common/imaging/ImageLoader.h"
#include "Common/ui/ColorScheme.h"
#include "Common/ui/HistogramDisplay.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/Clipboard.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/DragDrop.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/SystemMetrics.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/RichEdit.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/app/CompareOptions.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/compare/CompareButtonBar.h"

#include <cmath>

namespace compare
{
namespace
{
// Must stay in rising order, as both step functions below rely on it.
constexpr int kZoomSteps[] = {1,   2,   3,   5,    7,    10,   15,   20,   30,   50,   70,  100,
                              150, 200, 300, 500, 700, 1000, 2000, 3000, 5000, 7000, 10000};
} // namespace

// Gives one set of rectangles per pane, in the client coordinates of the pane area. An area
// without width or height gives an empty list, which RecalcLayout takes as nothing to do.
std::vector<PaneRects> ComputePaneLayout(const PaneLayoutInput& in)
{
    std::vector<PaneRects> out;
    const int n = std::clamp(in.count, 1, CImageBar::kSlots);
    const int W = in.width, H = in.height;
    if (W <= 0 || H <= 0)
        return out;
    const int c = in.buttons ? kButtonBarHeight : 0;
    const double f = in.histograms ? kPictureShare : 1.0;
    const double g = in.histograms ? kHistogramShare : 0.0;
    const int e = in.textHeight;
    struct Cell
    {
        int x, y, w, h, share;
    };
    std::vector<Cell> cells;
    switch (n)
    {
    case 1: cells = {{0, 0, W, H, W}}; break;
    // The first cell ends one pixel early to leave room for the dividing line. With W 801 it
    // covers 0 to 398, the line is column 399, and the second starts at 400 with 401 pixels,
    // taking the odd one.
    case 2: cells = {{0, 0, W / 2 - 1, H, W / 2}, {W / 2, 0, W - W / 2, H, W / 2}}; break;
    case 3:
        // With W 1000 the cells start at 0, 333 and 666 and are 332, 332 and 334 wide; columns 332
        // and 665 stay free for the lines.
        cells = {{0, 0, W / 3 - 1, H, W / 3},
                 {W / 3, 0, W / 3 - 1, H, W / 3},
                 {2 * W / 3, 0, W - 2 * W / 3, H, W / 3}};
        break;
    default:
        // With H 601 the upper row is 299 high, row 299 is left for the line, and the lower row
        // takes the remaining 301.
        cells = {{0, 0, W / 2 - 1, H / 2 - 1, W / 2},
                 {W / 2, 0, W / 2 - 1, H / 2 - 1, W / 2},
                 {0, H / 2, W / 2 - 1, H - H / 2, W / 2},
                 {W / 2, H / 2, W / 2 - 1, H - H / 2, W / 2}};
        break;
    }
    for (const Cell& cell : cells)
    {
        PaneRects r;
        const int bottom = cell.y + cell.h;
        r.buttons = RECT{cell.x, bottom - c, cell.x + cell.w, bottom};
        // The text sits right above the buttons, so the cell is filled from the bottom up:
        // buttons, text, then histogram and view in what is left.
        r.text = RECT{cell.x + kCaptionInset, bottom - c - e, cell.x + kCaptionInset + cell.share - kCaptionNarrower,
                      bottom - c};
        // Can become negative in a very low cell: 50 high with 40 of text and 30 of buttons leaves
        // -20. RecalcLayout cuts such heights to 0 when it places the windows.
        const int picture = cell.h - e - c;
        const int viewHeight = int(f * picture);
        const int histogramHeight = int(g * picture);
        r.view = RECT{cell.x, cell.y, cell.x + cell.w, cell.y + viewHeight};
        r.histogram = RECT{cell.x, cell.y + viewHeight, cell.x + cell.w, cell.y + viewHeight + histogramHeight};
        out.push_back(r);
    }
    return out;
}

int CaptionHeight(int widestText, int lineHeight, int width, int count)
{
    if (width <= 0 || lineHeight <= 0)
        return 0;
    // Divides rounding up, to count the lines the text needs when wrapped. A widest text of 1000
    // in a width of 400 takes 3 rows, so 48 at a line height of 16, and three panes add one spare
    // line for 64. No text takes no rows.
    const int rows = (std::max(0, widestText) + width - 1) / width;
    return rows * lineHeight + (count == 3 ? lineHeight : 0);
}

// Adding a half rounds to the nearest percent, so a zoom of 0.29999 counts as 30 and not 29.
int ZoomPercent(double zoom) { return int(zoom * 100.0 + 0.5); }

// The first step above the rounded zoom: 60 percent goes to 70, and exactly 100 goes to 150. From
// 10000 upwards the last step is returned again.
int NextZoomStepUp(double zoom)
{
    const int now = ZoomPercent(zoom);
    for (int step : kZoomSteps)
        if (step > now)
            return step;
    return kZoomSteps[std::size(kZoomSteps) - 1];
}

int NextZoomStepDown(double zoom)
{
    const int now = ZoomPercent(zoom);
    // The loop runs to the end and keeps the last step below the zoom, so 60 percent goes to 50.
    // With no step below, the answer is 1.
    int below = kZoomSteps[0];
    for (int step : kZoomSteps)
        if (step < now)
            below = step;
    return below;
}
} // namespace compare

using namespace compare;

// ---- the picture window --------------------------------------------------------------------------------------

CComparatorViewWindow::CComparatorViewWindow() = default;

CComparatorViewWindow::~CComparatorViewWindow()
{
    // The pane area owns the pictures: the view lets go of its own.
    if (view)
        view->SetPicture(nullptr, 0, CCImageView::kKeepPrevious, 0);
}

BOOL CComparatorViewWindow::CreatePane(CImageBar* owner, COptions* options)
{
    bar = owner;
    const LPCWSTR className = AfxRegisterWndClass(CS_DBLCLKS, LoadCursorW(nullptr, IDC_ARROW));
    if (!CreateEx(WS_EX_ACCEPTFILES, className, u"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, CRect(0, 0, 0, 0), owner,
                  kWindowId))
        return FALSE;
    // The view gets this window as its comparison, through which it calls back for activation and
    // scrolling. paneIndex must be set before this, which the constructor of CImageBar does.
    view = std::make_unique<CCImageView>(
        CCImageViewOptions{.comparison = this, .options = options, .comparisonValue = paneIndex});
    ::DragAcceptFiles(m_hWnd, TRUE);
    return TRUE;
}

bool CComparatorViewWindow::DrawsFocusBand() const
{
    // The band marks which pane commands will reach, so it is left out when the bar counts a
    // single picture.
    return bar && bar->GetActivePane() == paneIndex && bar->GetImageCount() > 1;
}

void CComparatorViewWindow::ScrollViewBy(int dx, int dy, BOOL notify)
{
    if (!view)
        return;
    if (notify)
        view->ScrollBy(dx, dy);
    else
        view->ScrollAndRepaint(dx, dy);
}

// Keeps the middle of the visible part as a fraction of the picture's original size, so the place
// can be found again at another zoom or in a picture of other dimensions. A client 800 wide,
// scrolled by 400 at zoom 2 over a picture 1000 wide, gives (400 + 400) / 2 / 1000 = 0.4.
void CComparatorViewWindow::RememberCentre()
{
    Image* picture = view ? view->GetImage() : nullptr;
    if (!picture)
        return;
    const int page = view->GetCurrentPage();
    const int width = picture->GetOriginalWidth(page), height = picture->GetOriginalHeight(page);
    const double zoom = view->GetZoom();
    // Would divide by zero below; the centre remembered before is kept instead.
    if (width < 1 || height < 1 || zoom <= 0)
        return;
    RECT client{};
    ::GetClientRect(view->GetWindow(), &client);
    const POINT scroll = view->GetScrollPosition();
    centreX = ((client.right / 2 + scroll.x) / zoom) / width;
    centreY = ((client.bottom / 2 + scroll.y) / zoom) / height;
}

// The reverse of RememberCentre: finds where the remembered point now lies in the window and
// scrolls by its distance from the middle. For 0.4 of a picture 2000 wide at zoom 1, unscrolled,
// the point is at 800; in a client 800 wide that means scrolling by 400.
void CComparatorViewWindow::RestoreCentre()
{
    Image* picture = view ? view->GetImage() : nullptr;
    if (!picture)
        return;
    const int page = view->GetCurrentPage();
    const double zoom = view->GetZoom();
    const int x = int(centreX * picture->GetOriginalWidth(page));
    const int y = int(centreY * picture->GetOriginalHeight(page));
    const POINT scroll = view->GetScrollPosition();
    const int vx = int(x * zoom - scroll.x), vy = int(y * zoom - scroll.y);
    RECT client{};
    ::GetClientRect(view->GetWindow(), &client);
    ScrollViewBy(vx - client.right / 2, vy - client.bottom / 2, FALSE);
}

void CComparatorViewWindow::MakeActive(CCImageView*)
{
    if (!bar)
        return;
    bar->SetActivePane(paneIndex, FALSE);
    bar->ShowContextMenu();
}

void CComparatorViewWindow::ScrollOthers(CCImageView*, int dx, int dy)
{
    if (bar)
        bar->ScrollOtherPanes(dx, dy);
}

void CComparatorViewWindow::RefreshNavigation(CCImageView*) { RememberCentre(); }

void CComparatorViewWindow::Paint()
{
    PAINTSTRUCT ps{};
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    HBRUSH back = ::CreateSolidBrush(::GetSysColor(COLOR_BTNFACE));
    // The whole area is filled with the highlight colour first and then all but the edge with the
    // button colour, which leaves a frame kFocusBand wide.
    if (DrawsFocusBand())
    {
        HBRUSH band = ::CreateSolidBrush(::GetSysColor(COLOR_HIGHLIGHT));
        ::FillRect(dc, &client, band);
        ::DeleteObject(band);
        RECT inner = client;
        ::InflateRect(&inner, -kFocusBand, -kFocusBand);
        ::FillRect(dc, &inner, back);
    }
    else
        ::FillRect(dc, &client, back);
    ::DeleteObject(back);
    ::EndPaint(m_hWnd, &ps);
}

void CComparatorViewWindow::OnDropFiles(WPARAM wParam)
{
    HDROP drop = reinterpret_cast<HDROP>(wParam);
    // Only a drop of exactly one file is taken. Others are ignored, but the drop handle is given
    // back in both cases.
    if (::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0) == 1)
    {
        // Taken whole: paths here may be longer than 260 characters.
        std::u16string path(::DragQueryFileW(drop, 0, nullptr, 0) + 1, u'\0');
        ::DragQueryFileW(drop, 0, path.data(), UINT(path.size()));
        // The extra character was room for the terminating zero that the call writes; it must not
        // stay in the path, where it would spoil comparisons.
        path.resize(path.size() - 1);
        if (bar)
            bar->OnFileDropped(path, paneIndex);
        if (view)
            view->FitToWindow();
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
    }
    ::DragFinish(drop);
}

LRESULT CComparatorViewWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    // Claims the background is done, since Paint covers the whole client area itself; erasing
    // first would only flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: Paint(); return 0;
    case WM_SIZE:
    {
        const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
        // The first size message can arrive while CreateEx is still running, when there is no view
        // yet.
        if (bar && view)
        {
            view->FitToWindow();
            bar->GetOwner().OnPaneResized();
        }
        return result;
    }
    case WM_SETFOCUS:
        // FALSE because the pane has the focus already; asking for it again from inside its own
        // focus message would be pointless.
        if (bar)
            bar->SetActivePane(paneIndex, FALSE);
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
        return 0;
    case WM_KILLFOCUS: ::InvalidateRect(m_hWnd, nullptr, FALSE); return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
        ::SetFocus(m_hWnd);
        // SetFocus has delivered WM_SETFOCUS by the time it returns, so this pane is already the
        // active one when the menu opens.
        if (message == WM_RBUTTONDOWN && bar)
            bar->ShowContextMenu();
        break;
    case WM_DROPFILES: OnDropFiles(wParam); return 0;
    default: break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

// ---- the caption ---------------------------------------------------------------------------------------------

BOOL CCompareMenu::CreateCaption(CWnd* owner)
{
    const LPCWSTR className = AfxRegisterWndClass(0);
    if (!CreateEx(0, className, u"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), owner, kWindowId))
        return FALSE;
    win::RegisterStandardControls();
    if (!edit.Create(WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_READONLY, CRect(0, 0, 0, 0), this, kEditId))
        return FALSE;
    edit.SendMessage(WM_SETFONT, WPARAM(::GetStockObject(DEFAULT_GUI_FONT)), 0);
    edit.SendMessage(EM_SETREADONLY, TRUE, 0);
    // Comes after the edit is created, because SetColors hands the background on only to an edit
    // that exists.
    SetColors(GetSchemeColor<125>(), GetSchemeColor<123>());
    return TRUE;
}

void CCompareMenu::SetColors(COLORREF background, COLORREF text)
{
    backColour = background;
    // The text colour is only stored here and shows from the next SetText on, while the background
    // changes at once.
    textColour = text;
    if (edit.m_hWnd)
        edit.SetBackgroundColor(FALSE, background);
}

std::u16string CCompareMenu::EscapeWide(const std::u16string& rtf)
{
    std::u16string out;
    out.reserve(rtf.size());
    for (const char16_t c : rtf)
    {
        if (c < 128)
            out += c;
        else
            out += win32::Utf8ToUtf16("\\u" + std::to_string(unsigned(c)) + "?");
    }
    return out;
}

void CCompareMenu::SetText(const std::u16string& rtf)
{
    if (!edit.m_hWnd)
        return;
    CHARFORMAT2W format{};
    format.cbSize = sizeof format;
    format.dwMask = CFM_COLOR;
    format.crTextColor = textColour;
    // Set before the text, so runs in the RTF that name no colour of their own take this one.
    edit.SetDefaultCharFormat(format);
    // All below 128 now: the "ANSI" (UTF-8) conversion loses nothing.
    const std::string ansi = win32::Utf16ToUtf8(EscapeWide(rtf));
    edit.SetTextEx(ansi.c_str(), ST_DEFAULT);
    // Alignment applies to the paragraphs in the selection, so everything is selected first; the
    // last line drops the selection again.
    edit.SetSel(0, -1);
    PARAFORMAT2 paragraph{};
    paragraph.cbSize = sizeof paragraph;
    paragraph.dwMask = PFM_ALIGNMENT;
    paragraph.wAlignment = PFA_CENTER;
    edit.SendMessage(EM_SETPARAFORMAT, 0, LPARAM(&paragraph));
    edit.SetSel(0, 0);
}

// An estimate, not a measurement: the number of characters times one character width. 100
// characters at an average of 7 give 700. The widest character gives a larger figure and so more
// room for wrapping.
int CCompareMenu::GetTextWidth(BOOL average)
{
    if (!m_hWnd || !edit.m_hWnd)
        return 0;
    HDC dc = ::GetDC(m_hWnd);
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(dc, &metrics);
    ::ReleaseDC(m_hWnd, dc);
    const long length = edit.GetTextLengthEx();
    return int(length) * (average ? metrics.tmAveCharWidth : metrics.tmMaxCharWidth);
}

int CCompareMenu::GetLineHeight()
{
    if (!m_hWnd)
        return 0;
    HDC dc = ::GetDC(m_hWnd);
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(dc, &metrics);
    ::ReleaseDC(m_hWnd, dc);
    return metrics.tmHeight;
}

LRESULT CCompareMenu::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_SIZE:
    {
        const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
        if (edit.m_hWnd)
            edit.MoveWindow(0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
        return result;
    }
    case WM_ERASEBKGND:
    {
        RECT client{};
        ::GetClientRect(m_hWnd, &client);
        HBRUSH brush = ::CreateSolidBrush(backColour);
        ::FillRect(reinterpret_cast<HDC>(wParam), &client, brush);
        ::DeleteObject(brush);
        return 1;
    }
    default: break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

// ---- the pane area ---------------------------------------------------------------------------------------------

CImageBar::CImageBar(IImageBarOwner& o) : owner(o)
{
    // The indexes are set before any window is made, because a pane passes its own to the view and
    // names itself by it when it becomes active.
    for (int i = 0; i < kSlots; ++i)
    {
        panes[size_t(i)].SetPaneIndex(i);
        captions[size_t(i)].SetPaneIndex(i);
    }
}

CImageBar::~CImageBar()
{
    // The views drop their pointers before the cache is emptied, as a cached picture may still be
    // on show.
    for (int i = 0; i < kSlots; ++i)
        if (CCImageView* view = panes[size_t(i)].GetView())
            view->SetPicture(nullptr, 0, CCImageView::kKeepPrevious, 0);
    cache.clear();
    for (HistogramDisplay*& histogram : histograms)
        if (histogram)
        {
            histogram->Release();
            histogram = nullptr;
        }
}

BOOL CImageBar::Create(CWnd* parent, COptions* store)
{
    // Stored before the slots are made, since OnCreateSlots passes it to the panes.
    options = store;
    const LPCWSTR className = AfxRegisterWndClass(CS_DBLCLKS, LoadCursorW(nullptr, IDC_ARROW));
    if (!CreateEx(0, className, u"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_BORDER | 0x1400,
                  CRect(0, 0, 200, 600), parent, kWindowId))
        return FALSE;
    OnCreateSlots();
    return TRUE;
}

// Makes the windows of the slots one after the other and stops at the first that fails. The
// entries of the slots not reached stay null, so code that uses them tests first.
int CImageBar::OnCreateSlots()
{
    for (int i = 0; i < kSlots; ++i)
    {
        if (!panes[size_t(i)].CreatePane(this, options))
        {
            return 0;
        }
        auto* histogram = new HistogramDisplay;
        if (!histogram->Create(nullptr, u"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, 123 + UINT(i)))
        {
            // Given up before it is stored, so the array never holds a histogram without a window.
            histogram->Release();
            return 0;
        }
        histogram->SetMargins(RECT{5, 5, 5, 5});
        histograms[size_t(i)] = histogram;
        if (!captions[size_t(i)].CreateCaption(this))
        {
            return 0;
        }
        auto* buttons = new CCompareButtonBar(*this, i);
        if (!buttons->CreateBar(this))
        {
            delete buttons;
            return 0;
        }
        buttonBars[size_t(i)] = buttons;
    }
    // Starts with no cached pictures.
    cache.clear();
    return 0;
}

void CImageBar::RecalcLayout(int n)
{
    // Kept even when there is no window yet, so the count holds for the first layout after
    // creation.
    paneCount = std::clamp(n, 1, kSlots);
    if (!m_hWnd)
        return;
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    const int W = client.right - client.left, H = client.bottom - client.top;
    // Stays 0 while the captions are off, which leaves their space to the pictures.
    int e = 0;
    if (showText)
    {
        int widest = 0, line = 0;
        for (int i = 0; i < paneCount; ++i)
        {
            // The widest caption decides the height for all panes, so the pictures keep the same
            // height. A single pane is judged by the average character width, several by the
            // widest, which allows more lines.
            widest = std::max(widest, captions[size_t(i)].GetTextWidth(paneCount == 1));
            line = std::max(line, captions[size_t(i)].GetLineHeight());
        }
        e = CaptionHeight(widest, line, W, paneCount);
    }
    layout = ComputePaneLayout({.count = paneCount,
                                .width = W,
                                .height = H,
                                .histograms = showHistograms != FALSE,
                                .buttons = showButtons != FALSE,
                                .textHeight = e});
    if (layout.empty())
        return; // nothing to lay out in an empty client area
    // A null window belongs to a slot that was never made and is passed over.
    const auto place = [](HWND window, const RECT& r, bool shown) {
        if (!window)
            return;
        if (shown)
            ::SetWindowPos(window, nullptr, r.left, r.top, std::max<LONG>(0, r.right - r.left),
                           std::max<LONG>(0, r.bottom - r.top), SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
        else
            ::ShowWindow(window, SW_HIDE);
    };
    // Goes through every slot and not just the shown ones, so panes beyond a smaller count are
    // hidden.
    for (int i = 0; i < kSlots; ++i)
    {
        const bool shown = i < paneCount;
        const PaneRects r = shown ? layout[size_t(i)] : PaneRects{};
        place(panes[size_t(i)].m_hWnd, r.view, shown);
        place(histograms[size_t(i)] ? histograms[size_t(i)]->m_hWnd : nullptr, r.histogram, shown && showHistograms);
        place(captions[size_t(i)].m_hWnd, r.text, shown && showText);
        place(buttonBars[size_t(i)] ? buttonBars[size_t(i)]->m_hWnd : nullptr, r.buttons, shown && showButtons);
    }
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
    // When the count has shrunk below the active pane, the bar takes the focus, so that a hidden
    // pane does not keep the keyboard.
    if (GetActivePane() < 0)
        ::SetFocus(m_hWnd);
}

void CImageBar::SetShowText(BOOL on)
{
    showText = on;
    RecalcLayout(paneCount);
}

void CImageBar::SetShowButtons(BOOL on)
{
    showButtons = on;
    RecalcLayout(paneCount);
}

void CImageBar::SetHistograms(BOOL show, BOOL lum, BOOL r, BOOL g, BOOL b)
{
    // The flags must be in place first, because UpdateHistogram and RecalcLayout below both read
    // them.
    showHistograms = show, luminance = lum, red = r, green = g, blue = b;
    for (int i = 0; i < paneCount; ++i)
        UpdateHistogram(i);
    RecalcLayout(paneCount);
    // UpdateHistogram does nothing while the histograms are off and no panel follows, so the
    // channels are passed on here in any case.
    for (int i = 0; i < paneCount; ++i)
        if (HistogramDisplay* h = histograms[size_t(i)])
            h->SetDisplay(/*channelMode=*/3, red, green, blue, luminance, /*levels=*/nullptr, /*extraValue=*/0);
}

// A pane that is remembered but no longer shown gives -1. The number itself is kept, so the pane
// is active again once the count covers it.
int CImageBar::GetActivePane() const { return activePane >= 0 && activePane < paneCount ? activePane : -1; }

// Both the pane left and the pane entered are repainted, since the focus band moves from one to
// the other. The owner then selects the pane's picture in its strip and renews the title. Pass
// focus TRUE only when the pane does not have the focus yet.
void CImageBar::SetActivePane(int pane, BOOL focus)
{
    if (!IsSlot(pane))
        return;
    const int previous = activePane;
    activePane = pane;
    if (IsSlot(previous) && panes[size_t(previous)].m_hWnd)
        ::InvalidateRect(panes[size_t(previous)].m_hWnd, nullptr, FALSE);
    ::InvalidateRect(panes[size_t(pane)].m_hWnd, nullptr, FALSE);
    owner.SelectStripPicture(panes[size_t(pane)].GetPictureIndex());
    owner.UpdateTitle();
    if (focus)
        ::SetFocus(panes[size_t(pane)].m_hWnd);
}

int CImageBar::FindPaneOfImage(int index) const
{
    // Only the shown panes are searched. Asking for -1 finds the first pane without a picture.
    for (int i = 0; i < paneCount; ++i)
        if (panes[size_t(i)].GetPictureIndex() == index)
            return i;
    return -1;
}

// Walks on from the pane's own picture and skips those shown in other panes. With 4 in pane 0, 5
// in pane 1 and the owner counting upwards, pane 0 gets 6. Returns -1 when the owner has no
// further picture.
int CImageBar::GetNextFreeImage(int pane)
{
    if (!IsSlot(pane))
        return -1;
    int at = panes[size_t(pane)].GetPictureIndex();
    // Bounds the walk in case the owner keeps answering with pictures that are all taken.
    for (int guard = 0; guard < 100000; ++guard)
    {
        at = owner.GetNextStripPicture(at);
        if (at < 0)
            return -1;
        const int shownIn = FindPaneOfImage(at);
        // The pane's own picture counts as free, so a walk that comes round to it ends there.
        if (shownIn < 0 || shownIn == pane)
            return at;
    }
    return -1;
}

// The same walk as GetNextFreeImage with the same rules, but backwards.
int CImageBar::GetPrevFreeImage(int pane)
{
    if (!IsSlot(pane))
        return -1;
    int at = panes[size_t(pane)].GetPictureIndex();
    for (int guard = 0; guard < 100000; ++guard)
    {
        at = owner.GetPrevStripPicture(at);
        if (at < 0)
            return -1;
        const int shownIn = FindPaneOfImage(at);
        if (shownIn < 0 || shownIn == pane)
            return at;
    }
    return -1;
}

namespace
{
enum class Step
{
    Next,
    Previous,
};
} // namespace

// Moves one pane to its next or previous free picture and brings everything that depends on it up
// to date. The new picture is obtained first, so a failure leaves the pane as it was. Only then is
// painting stopped, the picture swapped, the centre and the zoom set, and the captions, title and
// panel renewed.
static void StepPane(CImageBar& bar, int pane, Step step)
{
    if (pane < 0 || pane >= CImageBar::kSlots)
        return;
    IImageBarOwner& owner = bar.GetOwner();
    // Read before the swap, as it is the zoom of the old picture that a manual zoom carries over.
    const double zoom = bar.GetPaneZoom(pane);
    const int index = step == Step::Next ? bar.GetNextFreeImage(pane) : bar.GetPrevFreeImage(pane);
    CComparatorViewWindow& window = bar.GetPaneWindow(pane);
    if (index < 0)
    {
        ::SetFocus(window.m_hWnd);
        return;
    }
    // The cache serves only the one-up mode. A cached picture stays owned by the cache, so it is
    // shown by pointer, while a fresh one is handed over to LoadPaneImage.
    Image* cached = owner.IsOneUp() ? bar.FindCachedImage(owner.GetPicturePath(index)) : nullptr;
    std::unique_ptr<Image> picture = cached ? nullptr : owner.GetPicture(index);
    if (!cached && !picture)
        return; // the pane keeps what it shows
    // Painting stays off until the matching call at the end, so the new picture does not appear
    // first with the wrong zoom or place. No return may be added in between without turning it on
    // again.
    bar.SetPaneReady(FALSE, pane);
    if (cached)
        bar.ShowCachedImage(pane, cached);
    else
        bar.LoadPaneImage(pane, std::move(picture), FALSE);
    bar.UpdateHistogram(pane);
    // Set before the captions and the title are renewed, so that a lookup of this pane's picture
    // finds the new one.
    window.SetPictureIndex(index);
    if (owner.IsPanLocked())
        window.RestoreCentre();
    if (owner.IsManualZoom())
        bar.SetPaneZoom(zoom * 100.0, pane);
    else
    {
        // Stays 0 for a mode not listed here, and SetPaneZoom ignores 0, so the view then keeps
        // its zoom.
        double ratio = 0;
        switch (owner.GetZoomMode())
        {
        case 0: ratio = 1.0; break;
        case 1: ratio = bar.FitWidthFactor(pane); break;
        case 2: ratio = bar.FitHeightFactor(pane); break;
        case 3: ratio = bar.FitFactor(pane); break;
        default: break;
        }
        bar.SetPaneZoom(ratio * 100.0, pane);
    }
    ::SetFocus(window.m_hWnd);
    bar.SetPaneText(pane, owner.BuildImageText(index));
    owner.RefreshPaneCaptions();
    owner.UpdateTitle();
    if (bar.PanelFollows())
    {
        owner.PanelOverview(/*zoom=*/FALSE, /*refresh=*/TRUE);
        owner.BuildPanelText(index);
    }
    bar.SetPaneReady(TRUE, pane);
}

void CImageBar::ShowNextImage(int pane) { StepPane(*this, pane, Step::Next); }
void CImageBar::ShowPrevImage(int pane) { StepPane(*this, pane, Step::Previous); }

// The view lets go first and the picture is freed after, never the other way round. A cached
// picture is not affected, as owned does not hold it. The pane must be a valid slot; the callers
// check that.
void CImageBar::ReleasePanePicture(int pane)
{
    if (CCImageView* view = panes[size_t(pane)].GetView())
        view->SetPicture(nullptr, 0, CCImageView::kKeepPrevious, 0);
    owned[size_t(pane)].reset();
}

void CImageBar::LoadPaneImage(int pane, std::unique_ptr<Image> picture, BOOL embeddedPreview)
{
    if (!IsSlot(pane))
        return;
    CCImageView* view = panes[size_t(pane)].GetView();
    if (!view)
        return;
    HCURSOR cursor = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
    ::EnableWindow(m_hWnd, FALSE);
    // The pane's old picture is freed before the new one is decoded, so the two need not fit in
    // memory together. With a null picture the pane simply ends up empty.
    ReleasePanePicture(pane);
    if (picture)
    {
        // A picture that comes already decoded is used as it is, without the options below.
        if (!picture->IsPageDecoded(0))
        {
            ImageLoadOptions load;
            load.bitsPerPixel = 24;
            load.decoderFlag4 = embeddedPreview != FALSE;
            // A transparent picture shows over the view's black.
            load.alphaMatte = kViewBackground;
            picture->Load(load);
        }
        // Taken before the move, since picture is empty afterwards; the object itself stays where
        // it is under its new owner.
        Image* shown = picture.get();
        if (owner.IsOneUp())
            CacheImage(std::move(picture));
        else
            owned[size_t(pane)] = std::move(picture);
        view->SetPicture(shown, 0, CCImageView::kKeepPrevious, 0);
    }
    ::EnableWindow(m_hWnd, TRUE);
    ::SetCursor(cursor);
}

void CImageBar::ShowCachedImage(int pane, Image* cached)
{
    if (!IsSlot(pane) || !panes[size_t(pane)].GetView())
        return;
    // Frees what the slot itself owned; the cached picture is only borrowed and remains with the
    // cache.
    ReleasePanePicture(pane);
    panes[size_t(pane)].GetView()->SetPicture(cached, 0, CCImageView::kKeepPrevious, 0);
}

void CImageBar::ClearPane(int pane)
{
    if (!IsSlot(pane))
        return;
    ReleasePanePicture(pane);
    // -1 marks the pane as free, so FillEmptyPane will look for a picture again.
    panes[size_t(pane)].SetPictureIndex(-1);
    if (HistogramDisplay* h = histograms[size_t(pane)])
        h->SetImage(CDIBPtr());
    ::InvalidateRect(panes[size_t(pane)].m_hWnd, nullptr, TRUE);
}

void CImageBar::FillEmptyPane(int pane)
{
    // A pane that already shows something is left alone, so this may be called for every pane.
    if (!IsSlot(pane) || GetPanePicture(pane))
        return;
    CComparatorViewWindow& window = panes[size_t(pane)];
    if (window.GetPictureIndex() < 0)
    {
        // After the picture of the pane before it (pane 0 after its own).
        const int before = pane == 0 ? 0 : pane - 1;
        const int saved = window.GetPictureIndex();
        int index = -1;
        if (pane == 0)
            index = GetNextFreeImage(0);
        else
        {
            // The search starts from the pane's own index, so it borrows that of the pane before
            // and puts its own back afterwards. If pane 0 shows 4, pane 1 tries the pictures after
            // 4 first and then those before it.
            window.SetPictureIndex(panes[size_t(before)].GetPictureIndex());
            index = GetNextFreeImage(pane);
            if (index < 0)
                index = GetPrevFreeImage(pane);
            window.SetPictureIndex(saved);
        }
        if (index < 0)
            return;
        window.SetPictureIndex(index);
    }
    // Also reached when the pane had an index but no picture, which is then fetched again.
    std::unique_ptr<Image> picture = owner.GetPicture(window.GetPictureIndex());
    if (!picture)
        return;
    LoadPaneImage(pane, std::move(picture), owner.UsesEmbeddedPreview(window.GetPictureIndex()));
    UpdateHistogram(pane);
}

void CImageBar::SetPaneText(int pane, const std::u16string& rtf)
{
    if (IsSlot(pane))
        captions[size_t(pane)].SetText(rtf);
}

bool CImageBar::PanelFollows() const
{
    // The single properties panel can follow only one picture, so it is used in one-up mode alone,
    // and only while its option is on.
    return owner.IsOneUp() && options && options->GetCompareOptions().Lock()->propertiesPanel;
}

void CImageBar::UpdateHistogram(int pane)
{
    const bool panel = PanelFollows();
    if (!IsSlot(pane) || (!showHistograms && !panel))
        return;
    Image* picture = GetPanePicture(pane);
    CDIBPtr source;
    // A missing or undecoded picture leaves the source empty, which replaces the histogram of the
    // picture shown before.
    if (picture && picture->IsPageDecoded(0))
        source = picture->GetPageDIB(0);
    if (HistogramDisplay* h = showHistograms ? histograms[size_t(pane)] : nullptr)
    {
        h->SetImage(source);
        h->SetDisplay(/*channelMode=*/3, red, green, blue, luminance, /*levels=*/nullptr, /*extraValue=*/0);
    }
    if (panel)
        owner.PanelHistogram(source);
}

Image* CImageBar::GetPanePicture(int pane) const
{
    if (!IsSlot(pane) || !panes[size_t(pane)].GetView())
        return nullptr;
    return panes[size_t(pane)].GetView()->GetImage();
}

double CImageBar::GetPaneZoom(int pane) const
{
    if (!IsSlot(pane) || !panes[size_t(pane)].GetView())
        return 0;
    return panes[size_t(pane)].GetView()->GetZoom();
}

// Takes a percentage while the view keeps a factor, so 150 becomes 1.5. Zero or less is ignored,
// which lets the fit functions return 0 for a pane without a picture.
void CImageBar::SetPaneZoom(double percent, int pane)
{
    if (!IsSlot(pane))
        return;
    CCImageView* view = panes[size_t(pane)].GetView();
    if (!view || percent <= 0)
        return;
    // A re-fit that comes to the zoom the pane has changes nothing to paint.
    const bool changed = view->GetZoom() != percent / 100.0;
    if (changed)
        view->SetZoom(percent / 100.0, true);
    // Done even when the zoom is the same, because the pane may have changed its size.
    view->FitToWindow();
    view->UpdateScrollRange();
    if (changed)
        ::InvalidateRect(view->GetWindow(), nullptr, FALSE);
    if (PanelFollows())
        owner.PanelOverview(/*zoom=*/TRUE, /*refresh=*/FALSE);
}

void CImageBar::SetPaneReady(BOOL on, int pane)
{
    if (!IsSlot(pane))
        return;
    CCImageView* view = panes[size_t(pane)].GetView();
    if (!view)
        return;
    view->SetPaintingEnabled(on != FALSE);
    // Turning painting on draws the view at once instead of waiting for the next paint message;
    // turning it off draws nothing.
    if (on)
    {
        ::InvalidateRect(view->GetWindow(), nullptr, FALSE);
        ::UpdateWindow(view->GetWindow());
    }
}

void CImageBar::OnFileDropped(const std::u16string& file, int pane)
{
    owner.OnPictureDropped(file, pane);
    if (owner.IsPanLocked())
        panes[size_t(pane)].RestoreCentre();
    ::SetFocus(panes[size_t(pane)].m_hWnd);
    // The dropped picture may bring a longer caption, which changes the height kept for the text.
    RecalcLayout(paneCount);
    ::InvalidateRect(panes[size_t(pane)].m_hWnd, nullptr, TRUE);
}

void CImageBar::FinishZoom(int pane)
{
    panes[size_t(pane)].RememberCentre();
}

// Each pane steps from its own zoom, so panes at 50 and 100 percent go to 70 and 150 and do not
// become equal. Without an active pane the command applies to all shown ones.
void CImageBar::ZoomIn(BOOL all)
{
    const int active = GetActivePane();
    for (int i = 0; i < paneCount; ++i)
        if ((all || active < 0 || i == active) && GetPanePicture(i))
        {
            // The new centre is remembered right after the step, so a later RestoreCentre returns
            // to this place.
            SetPaneZoom(NextZoomStepUp(GetPaneZoom(i)), i);
            FinishZoom(i);
        }
}

void CImageBar::ZoomOut(BOOL all)
{
    const int active = GetActivePane();
    for (int i = 0; i < paneCount; ++i)
        if ((all || active < 0 || i == active) && GetPanePicture(i))
        {
            SetPaneZoom(NextZoomStepDown(GetPaneZoom(i)), i);
            FinishZoom(i);
        }
}

BOOL CImageBar::CanZoomIn(int pane) const
{
    // A negative pane stands for the active one; if there is none either, the answer is FALSE. The
    // zoom is compared as a rounded percentage, as in the step functions.
    const int p = pane < 0 ? GetActivePane() : pane;
    return p >= 0 && ZoomPercent(GetPaneZoom(p)) < kMostZoomPercent;
}

BOOL CImageBar::CanZoomOut(int pane) const
{
    const int p = pane < 0 ? GetActivePane() : pane;
    return p >= 0 && ZoomPercent(GetPaneZoom(p)) > kLeastZoomPercent;
}

// The factor at which the first page fills the width between the margins: 1000 free pixels for a
// picture 2000 wide give 0.5. Small pictures give more than 1. Without a picture the result is 0.
double CImageBar::FitWidthFactor(int pane) const
{
    Image* picture = GetPanePicture(pane);
    if (!picture || picture->GetOriginalWidth(0) < 1)
        return 0;
    RECT client{};
    ::GetClientRect(panes[size_t(pane)].m_hWnd, &client);
    return double(client.right - kFitMargins) / picture->GetOriginalWidth(0);
}

double CImageBar::FitHeightFactor(int pane) const
{
    Image* picture = GetPanePicture(pane);
    if (!picture || picture->GetOriginalHeight(0) < 1)
        return 0;
    RECT client{};
    ::GetClientRect(panes[size_t(pane)].m_hWnd, &client);
    return double(client.bottom - kFitMargins) / picture->GetOriginalHeight(0);
}

// The smaller factor wins, so the picture fits both ways: 0.5 for the width and 0.4 for the height
// give 0.4.
double CImageBar::FitFactor(int pane) const { return std::min(FitWidthFactor(pane), FitHeightFactor(pane)); }

void CImageBar::SetPanLock(BOOL on)
{
    for (auto& pane : panes)
    {
        pane.SetPanLock(on);
        // Each pane notes its centre as the lock goes on, so the next RestoreCentre starts from
        // what is on show now.
        if (on)
            pane.RememberCentre();
    }
}

void CImageBar::ScrollOtherPanes(int dx, int dy)
{
    const int active = GetActivePane();
    for (int i = 0; i < kSlots; ++i)
    {
        // The active pane has already scrolled by itself and would otherwise move twice.
        if (i != active && owner.IsPanLocked())
            panes[size_t(i)].ScrollViewBy(dx, dy, FALSE);
        // Done for every pane, locked or not, so the remembered centres stay current for a lock
        // set later.
        panes[size_t(i)].RememberCentre();
    }
}

void CImageBar::SetResampleLevel(int pane, int level)
{
    if (!IsSlot(pane) || !panes[size_t(pane)].GetView())
        return;
    panes[size_t(pane)].GetView()->SetResampleLevel(level);
    ::InvalidateRect(panes[size_t(pane)].GetView()->GetWindow(), nullptr, FALSE);
}

void CImageBar::SetOverExposureWarning(BOOL on)
{
    overWarning = on;
    for (auto& pane : panes)
        if (CCImageView* view = pane.GetView())
        {
            view->SetExposureWarnings(underWarning, overWarning);
            ::InvalidateRect(view->GetWindow(), nullptr, FALSE);
            ::UpdateWindow(view->GetWindow());
        }
}

void CImageBar::SetUnderExposureWarning(BOOL on)
{
    // The view takes both warnings in one call, so this only stores its flag and lets
    // SetOverExposureWarning send the two together.
    underWarning = on;
    SetOverExposureWarning(overWarning);
}

void CImageBar::SetUnderExposureThreshold(int value)
{
    underThreshold = value;
    for (auto& pane : panes)
        if (CCImageView* view = pane.GetView())
        {
            view->SetShadowThreshold(value);
            ::InvalidateRect(view->GetWindow(), nullptr, FALSE);
        }
}

void CImageBar::SetOverExposureThreshold(int value)
{
    overThreshold = value;
    for (auto& pane : panes)
        if (CCImageView* view = pane.GetView())
        {
            view->SetHighlightThreshold(value);
            ::InvalidateRect(view->GetWindow(), nullptr, FALSE);
        }
}

void CImageBar::CacheImage(std::unique_ptr<Image> picture)
{
    // New pictures go in at the front, so the one at the back has been there longest and makes
    // room.
    if (cache.size() >= kCachedPictures)
        cache.pop_back(); // the oldest goes
    cache.push_front(std::move(picture));
}

Image* CImageBar::FindCachedImage(const std::u16string& path) const
{
    Image* found = nullptr;
    // The loop does not stop at a match, so if a path is cached twice the older entry is returned.
    for (const auto& picture : cache)
        if (const WCHAR* file = picture ? picture->GetFilePath() : nullptr; file && path == file)
            found = picture.get();
    return found;
}

// Empties the cache without pulling the picture from under the first pane: if that one comes from
// the cache, it moves to the slot's own storage and lives on there.
void CImageBar::FreeImageCache()
{
    Image* first = GetPanePicture(0);
    for (auto& picture : cache)
        if (picture && picture.get() == first)
            owned[0] = std::move(picture); // the first pane keeps its own
    cache.clear();
}

void CImageBar::ShowContextMenu()
{
    POINT at{};
    ::GetCursorPos(&at);
    owner.ShowContextMenu(at);
}

void CImageBar::Paint()
{
    PAINTSTRUCT ps{};
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    HBRUSH back = ::CreateSolidBrush(GetSchemeColor<126>());
    ::FillRect(dc, &client, back);
    ::DeleteObject(back);
    const int W = client.right, H = client.bottom;
    HBRUSH line = ::CreateSolidBrush(GetSchemeColor<119>());
    // The lines go into the one-pixel gaps that ComputePaneLayout leaves, so both must use the
    // same arithmetic. For three panes and W 1000 these are columns 332 and 665.
    const auto vertical = [&](int x) {
        RECT r{x, 0, x + 1, H};
        ::FillRect(dc, &r, line);
    };
    switch (paneCount)
    {
    case 2: vertical(W / 2 - 1); break;
    case 3:
        vertical(W / 3 - 1);
        vertical(2 * W / 3 - 1);
        break;
    case 4:
    {
        vertical(W / 2 - 1);
        // One pixel high, directly above the lower row of panes, which starts at H / 2.
        RECT r{0, H / 2 - 1, W, H / 2};
        ::FillRect(dc, &r, line);
        break;
    }
    default: break;
    }
    ::DeleteObject(line);
    ::EndPaint(m_hWnd, &ps);
}

LRESULT CImageBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_SIZE:
    {
        const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
        // The layout depends on the client size, so it is worked out anew for the same number of
        // panes.
        RecalcLayout(paneCount);
        return result;
    }
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: Paint(); return 0;
    default: break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
