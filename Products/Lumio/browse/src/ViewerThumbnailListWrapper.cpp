#include "Products/Lumio/browse/ViewerThumbnailListWrapper.h"

#include "Common/ui/AlphaBitmap.h"
#include "Common/ui/ColorScheme.h"
#include "Common/ui/DrawingRoutines.h"
#include "Platform/dock/VisualManager.h"
#include "Platform/mfc/Dc.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/ListView.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/SystemMetrics.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/browse/src/ProgramText.h"

#include <algorithm>

using browse_text::LoadText;

namespace
{
// Colour-scheme entries of the caption: its two background colours and the
// colour of its lines and texts (those of the column headers).
constexpr int kCaptionLineEntry = 89;
constexpr int kCaptionTopEntry = 90;
constexpr int kCaptionBottomEntry = 91;
constexpr int kTitleInset = 4;
constexpr int kPartGap = 5;
constexpr int kPreviousExtra = 19;
constexpr int kNextExtra = 25;
constexpr int kNextTextInset = 4;
constexpr int kToggleFromRight = 32;
constexpr int kToggleRightGap = 16;

int TextWidth(const CString& text)
{
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SIZE size{};
    GetTextExtentPoint32W(dc, text.GetString(), text.GetLength(), &size);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return size.cx;
}

bool Inside(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }
} // namespace

CViewerThumbnailListWrapper::CViewerThumbnailListWrapper(IStripViewer* viewer, IStripDevelop* develop,
                                                         COptions* options)
    : viewer(viewer), develop(develop), options(options)
{
}

CViewerThumbnailListWrapper::~CViewerThumbnailListWrapper()
{
    strip.reset();
    fader.reset();
    for (HICON& icon : toggleIcons)
        if (icon)
            DestroyIcon(std::exchange(icon, nullptr));
    if (listFont)
        DeleteObject(listFont);
}

// ---- passed on to the strip ---------------------------------------------------------------------

void CViewerThumbnailListWrapper::SetEntries(const CDirRefTable& entries, int mode)
{
    if (strip)
        strip->SetEntries(entries, mode);
    LayoutStrip();
}

int CViewerThumbnailListWrapper::GetItemCount() { return strip ? strip->GetItemCount(/*all=*/1) : 0; }

void CViewerThumbnailListWrapper::InsertAfterEntry(const DirEntryRefCountPtr& existing,
                                                   const DirEntryRefCountPtr& added)
{
    if (strip)
        strip->InsertAfterEntry(existing, added);
}

void CViewerThumbnailListWrapper::ClearEntries()
{
    if (strip)
        strip->ClearEntries();
}

void CViewerThumbnailListWrapper::RefreshItemById(LONG id)
{
    if (strip)
        strip->RefreshItemById(id);
}

void CViewerThumbnailListWrapper::DeleteStrip() { strip.reset(); }

// ---- stepping -------------------------------------------------------------------------------------

int CViewerThumbnailListWrapper::CurrentIndex() { return strip ? strip->GetCurrentIndex() : -1; }

void CViewerThumbnailListWrapper::SetScrollFlag(BOOL on)
{
    scroll = on;
    if (strip && strip->GetListCtrl())
        strip->GetListCtrl()->ModifyStyle(on ? LVS_NOSCROLL : 0, on ? 0 : LVS_NOSCROLL);
}

void CViewerThumbnailListWrapper::StepNext(BOOL skip)
{
    if (!strip)
        return;
    const int next = CurrentIndex() + (skip ? 2 : 1);
    if (next < GetItemCount())
    {
        strip->SelectIndex(next, /*quiet=*/TRUE);
        UpdateWindow();
        RepaintCaption();
    }
}

void CViewerThumbnailListWrapper::StepPrevious()
{
    if (!strip)
        return;
    const int current = CurrentIndex();
    if (current > 0)
    {
        strip->SelectIndex(current - 1, /*quiet=*/TRUE);
        UpdateWindow();
        RepaintCaption();
    }
}

void CViewerThumbnailListWrapper::SelectFirst()
{
    if (!strip)
        return;
    strip->SelectIndex(0, FALSE);
    RepaintCaption();
}

void CViewerThumbnailListWrapper::SelectSecond()
{
    if (!strip)
        return;
    strip->SelectIndex(1, FALSE);
    RepaintCaption();
}

void CViewerThumbnailListWrapper::SelectLast()
{
    if (!strip)
        return;
    strip->SelectIndex(GetItemCount() - 1, FALSE);
    RepaintCaption();
}

void CViewerThumbnailListWrapper::SelectEntryQuietly(const DirEntryRefCountPtr& entry, BOOL quiet, BOOL hide)
{
    if (!strip)
        return;
    CWnd* list = strip->GetListCtrl();
    const bool hidden = hide && list && list->GetSafeHwnd();
    if (hidden)
        list->SetWindowPos(nullptr, -10000, -10000, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    strip->SelectEntry(entry, quiet);
    RepaintCaption();
    if (hidden)
        list->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CViewerThumbnailListWrapper::Fade()
{
    fader.reset();
    if (strip && strip->GetListCtrl() && strip->GetListCtrl()->GetSafeHwnd())
        fader = std::make_unique<CWindowFader>(strip->GetListCtrl()->GetSafeHwnd(), /*coverMonitor=*/TRUE,
                                               GetSchemeColor<6>(), /*fadeAway=*/TRUE, /*duration=*/1.0,
                                               kFadeMessage);
}

// ---- layout ---------------------------------------------------------------------------------------

int CViewerThumbnailListWrapper::OnCreateStrip()
{
    listFont = CreateFontW(1, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, u"");
    strip = std::make_unique<CRawProcessFileList>(RawProcessFileListOptions{
        .viewer = viewer, .develop = develop, .pane = this, .rect = RECT{}, .id = kStripId, .options = options});
    if (!strip->GetListCtrl() || !strip->GetListCtrl()->GetSafeHwnd())
        return -1;
    if (listFont)
        strip->GetListCtrl()->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(listFont), FALSE);
    strip->GetListCtrl()->ModifyStyleEx(WS_EX_CLIENTEDGE, 0);
    for (size_t i = 0; i < toggleIcons.size(); ++i)
        toggleIcons[i] = LoadSizedIcon(AfxGetResourceHandle(), kToggleIcons[i], kIconSize, kIconSize);
    return 0;
}

void CViewerThumbnailListWrapper::LayoutStrip()
{
    if (!strip || !strip->GetListCtrl() || !strip->GetListCtrl()->GetSafeHwnd())
        return;
    RECT client{};
    GetClientRect(&client);
    int top = client.top;
    const int width = client.right - client.left;
    if (GetItemCount() * (CRawProcessFileList::kThumbSide + kItemExtra) > width)
        top += GetSystemMetrics(SM_CYHSCROLL) / 2;
    strip->GetListCtrl()->SetWindowPos(nullptr, client.left, top, width, std::max(0, int(client.bottom - top)),
                                       SWP_NOZORDER | SWP_NOACTIVATE);
    strip->GetListCtrl()->ScrollToRow(0);
}

void CViewerThumbnailListWrapper::LayoutCaption()
{
    RECT window{};
    GetWindowRect(&window);
    const int w = window.right - window.left, h = kCaptionHeight;
    const int y = (h - kIconSize) / 2;
    const int middle = w / 2;
    const int previousRight = middle - kPartGap;
    const int previousLeft = previousRight - TextWidth(LoadText(kPreviousText)) - kPreviousExtra;
    previousRect = RECT{previousLeft, y, previousRight, y + kIconSize};
    previousIconAt = POINT{previousLeft, y};
    previousTextX = previousLeft + kIconSize;
    const int nextLeft = middle + kPartGap;
    const int nextRight = middle + kNextExtra + TextWidth(LoadText(kNextText));
    nextRect = RECT{nextLeft, y, nextRight, y + kIconSize};
    nextIconAt = POINT{nextRight - kIconSize, y};
    nextTextX = nextLeft + kNextTextInset;
    toggleRect = RECT{w - kToggleFromRight, y, w - kToggleRightGap, y + kIconSize};
    // The two spare parts stay empty.
    spare1Rect = RECT{};
    spare2Rect = RECT{};
    RepaintCaption();
}

SIZE CViewerThumbnailListWrapper::GetPreferredSize()
{
    RECT client{};
    if (m_hWnd)
        GetClientRect(&client);
    const int needed = GetItemCount() * (CRawProcessFileList::kThumbSide + kItemExtra);
    return SIZE{0, needed > client.right - client.left ? kScrollingHeight : kCollapsedHeight};
}

// ---- the caption ----------------------------------------------------------------------------------

RECT CViewerThumbnailListWrapper::GetPartRect(UINT part) const
{
    switch (part)
    {
    case kNextPart: return nextRect;
    case kPreviousPart: return previousRect;
    case kTogglePart: return toggleRect;
    case kSparePart1: return spare1Rect;
    case kSparePart2: return spare2Rect;
    default: return RECT{};
    }
}

BOOL CViewerThumbnailListWrapper::HitCaptionPart(UINT part, const POINT* screen)
{
    POINT at{};
    if (screen)
        at = *screen;
    else
        GetCursorPos(&at);
    RECT window{};
    GetWindowRect(&window);
    const POINT local{at.x - window.left, at.y - window.top};
    return Inside(GetPartRect(part), local) ? TRUE : FALSE;
}

BOOL CViewerThumbnailListWrapper::IsHovered(UINT part) const
{
    switch (part)
    {
    case kTogglePart: return hover[kHoverToggle];
    case kPreviousPart: return hover[kHoverPrevious];
    case kNextPart: return hover[kHoverNext];
    case kSparePart1: return hover[kHoverSpare1];
    case kSparePart2: return hover[kHoverSpare2];
    default: return FALSE;
    }
}

int CViewerThumbnailListWrapper::GetPreviousIconState()
{
    const bool atFirst = CurrentIndex() <= 0;
    if (GetCurrentColorScheme() == kColorSchemeDark)
        return atFirst ? kAlphaLookDark : kAlphaLookGrey;
    return atFirst ? kAlphaLookAsIs : kAlphaLookDark;
}

int CViewerThumbnailListWrapper::GetNextIconState()
{
    const int count = GetItemCount();
    const bool atLast = count <= 0 || CurrentIndex() >= count - 1;
    if (GetCurrentColorScheme() == kColorSchemeDark)
        return atLast ? kAlphaLookDark : kAlphaLookGrey;
    return atLast ? kAlphaLookAsIs : kAlphaLookDark;
}

UINT CViewerThumbnailListWrapper::GetToggleIcon() const
{
    if (expanded)
        return hover[kHoverToggle] ? kToggleIcons[3] : kToggleIcons[1];
    return hover[kHoverToggle] ? kToggleIcons[2] : kToggleIcons[0];
}

void CViewerThumbnailListWrapper::PaintCaption(HDC dc)
{
    RECT window{};
    GetWindowRect(&window);
    const int w = window.right - window.left;
    RECT caption{0, 0, w, kCaptionHeight};
    CDC* kit = CDC::FromHandle(dc);
    CBCGPVisualManager::GetInstance()->OnFillBarBackground(kit, this, caption, caption, /*ncArea=*/TRUE);
    DrawGradientRect(dc, &caption, GetSchemeColor<kCaptionTopEntry>(), GetSchemeColor<kCaptionBottomEntry>(),
                     /*horizontal=*/false, /*mirrored=*/false);
    const COLORREF line = GetSchemeColor<kCaptionLineEntry>();
    HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, line);
    WCHAR title[256] = {};
    ::GetWindowTextW(m_hWnd, title, 255);
    RECT titleRect{kTitleInset, 0, previousRect.left, kCaptionHeight};
    DrawTextW(dc, title, -1, &titleRect, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    const CString previousText = LoadText(kPreviousText), nextText = LoadText(kNextText);
    RECT previousTextRect{previousTextX, previousRect.top, previousRect.right, previousRect.bottom};
    DrawTextW(dc, previousText.GetString(), -1, &previousTextRect, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    RECT nextTextRect{nextTextX, nextRect.top, nextIconAt.x, nextRect.bottom};
    DrawTextW(dc, nextText.GetString(), -1, &nextTextRect, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, oldFont);
    const int current = CurrentIndex(), count = GetItemCount();
    HBRUSH frame = CreateSolidBrush(line);
    if (hover[kHoverPrevious] && current > 0)
        FrameRect(dc, &previousRect, frame);
    if (hover[kHoverNext] && current < count - 1)
        FrameRect(dc, &nextRect, frame);
    DeleteObject(frame);
    struct Arrow
    {
        UINT icon;
        POINT at;
        int look;
    };
    for (const Arrow& arrow : {Arrow{kPreviousIcon, previousIconAt, GetPreviousIconState()},
                               Arrow{kNextIcon, nextIconAt, GetNextIconState()}})
    {
        if (HBITMAP bitmap = LoadIconResourceBitmap(AfxGetResourceHandle(), arrow.icon, kIconSize, kIconSize, false))
        {
            DrawAlphaBitmap(dc, 0, 0, kIconSize, kIconSize, arrow.at.x, arrow.at.y, bitmap, arrow.look, false, 255);
            DeleteObject(bitmap);
        }
    }
    const UINT toggle = GetToggleIcon();
    for (size_t i = 0; i < toggleIcons.size(); ++i)
        if (kToggleIcons[i] == toggle && toggleIcons[i])
            DrawIconEx(dc, toggleRect.left, toggleRect.top, toggleIcons[i], kIconSize, kIconSize, 0, nullptr,
                       DI_NORMAL);
}

void CViewerThumbnailListWrapper::RepaintCaption()
{
    if (m_hWnd)
        ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
}

void CViewerThumbnailListWrapper::OnCaptionMouseMove(POINT screen)
{
    const std::array<BOOL, 5> now{HitCaptionPart(kTogglePart, &screen), HitCaptionPart(kPreviousPart, &screen),
                                  HitCaptionPart(kNextPart, &screen), HitCaptionPart(kSparePart1, &screen),
                                  HitCaptionPart(kSparePart2, &screen)};
    if (now != hover)
    {
        hover = now;
        RepaintCaption();
    }
}

void CViewerThumbnailListWrapper::OnCaptionMouseLeave()
{
    if (hover != std::array<BOOL, 5>{})
    {
        hover = {};
        RepaintCaption();
    }
}

void CViewerThumbnailListWrapper::OnCaptionClick(POINT screen)
{
    const HWND target = viewer ? viewer->GetViewerWindow() : nullptr;
    if (HitCaptionPart(kNextPart, &screen))
    {
        if (target)
            ::PostMessageW(target, WM_COMMAND, kNextCommand, 0);
    }
    else if (HitCaptionPart(kPreviousPart, &screen))
    {
        if (target)
            ::PostMessageW(target, WM_COMMAND, kPreviousCommand, 0);
    }
    else if (HitCaptionPart(kTogglePart, &screen))
    {
        if (viewer)
            viewer->SetStripExpanded(!expanded);
    }
    else if (HitCaptionPart(kSparePart1, &screen) || HitCaptionPart(kSparePart2, &screen))
    {
        if (viewer)
            viewer->SetStripExpanded(expanded);
    }
}

LRESULT CViewerThumbnailListWrapper::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_CREATE:
    {
        const LRESULT result = CLumioDockingControlBar::WindowProc(message, wParam, lParam);
        return result == -1 ? -1 : OnCreateStrip();
    }
    case WM_NCCALCSIZE:
        if (auto* rect = reinterpret_cast<RECT*>(lParam))
        {
            rect->left = std::min(rect->left + 1, rect->right);
            rect->right = std::max(rect->right - 1, rect->left);
            rect->top = std::min(rect->top + kCaptionHeight, rect->bottom);
        }
        return 0;
    case WM_NCPAINT:
    {
        HDC windowDc = ::GetWindowDC(m_hWnd);
        RECT window{};
        GetWindowRect(&window);
        const int w = window.right - window.left;
        // Off screen first, when a bitmap can be had.
        HDC memory = CreateCompatibleDC(windowDc);
        HBITMAP bitmap = memory ? CreateCompatibleBitmap(windowDc, std::max(w, 1), kCaptionHeight) : nullptr;
        if (bitmap)
        {
            HGDIOBJ old = SelectObject(memory, bitmap);
            PaintCaption(memory);
            BitBlt(windowDc, 0, 0, w, kCaptionHeight, memory, 0, 0, SRCCOPY);
            SelectObject(memory, old);
            DeleteObject(bitmap);
        }
        else
        {
            PaintCaption(windowDc);
        }
        if (memory)
            DeleteDC(memory);
        ::ReleaseDC(m_hWnd, windowDc);
        return 0;
    }
    case WM_PAINT:
    {
        PAINTSTRUCT ps{};
        HDC dc = BeginPaint(m_hWnd, &ps);
        RECT client{};
        GetClientRect(&client);
        FillSolidRectDC(dc, &client, GetSchemeColor<6>());
        EndPaint(m_hWnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND: return 1;
    case WM_SIZE:
    {
        const LRESULT result = CLumioDockingControlBar::WindowProc(message, wParam, lParam);
        LayoutStrip();
        LayoutCaption();
        return result;
    }
    case WM_NCMOUSEMOVE:
        OnCaptionMouseMove(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        break;
    case WM_MOUSEMOVE:
    case WM_MOUSELEAVE:
        // The window layer tracks no leaving of the non-client area: the
        // pointer is out of the caption once it moves over the client area.
        OnCaptionMouseLeave();
        break;
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
        OnCaptionClick(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        break;
    case WM_KEYDOWN:
        if (strip && strip->GetListCtrl() && strip->GetListCtrl()->GetSafeHwnd())
            return strip->GetListCtrl()->SendMessage(message, wParam, lParam);
        break;
    case WM_GETDLGCODE: return DLGC_WANTALLKEYS;
    default: break;
    }
    return CLumioDockingControlBar::WindowProc(message, wParam, lParam);
}
