// The task window: its items, layout, painting, mouse, keyboard and
// scrolling, and the look of its groups and buttons.

#include "Common/ui/TaskWnd.h"

#include "Common/foundation/Bitmaps.h"
#include "Common/ui/AlphaBitmap.h"
#include "Common/ui/DpiHelper.h"
#include "Common/ui/MemDC.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/SystemMetrics.h"

#include <algorithm>
#include <cmath>

namespace
{
// 700 is FW_BOLD. The constructor puts this weight on a copy of the GUI font to make the caption
// font.
constexpr UINT kCaptionWeight = 700;
constexpr int kHighDpi = 144;
constexpr int kCaptionBitmapIndent = 24;
constexpr int kCaptionGlyphIndent = 5;
constexpr int kIconTop = 3;
constexpr int kButtonHeightNum = 9, kButtonHeightDen = 8;
constexpr UINT kTextFlags = DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS;

// Glyph icons by family and screen: expanded, collapsed.
struct GlyphIds
{
    UINT expanded, collapsed;
};
// The first index is the screen (1 from kHighDpi upwards) and the second is the colour set's
// glyphFamily. At 96 dpi a set with glyphFamily on gets {7061, 7060}, and at 192 dpi a set with it
// off gets {7052, 7051}.
constexpr GlyphIds kGlyphs[2][2] = {{{3601, 3600}, {7061, 7060}}, {{7052, 7051}, {7063, 7062}}};

// Blends channel by channel: t = 0 gives a, t = 1 gives b. With t = 0.7, channel values 0 and 200
// give 140.
COLORREF Mix(COLORREF a, COLORREF b, double t)
{
    auto channel = [&](int x, int y) { return std::min(255, static_cast<int>(std::lround((1 - t) * x + t * y))); };
    return RGB(channel(GetRValue(a), GetRValue(b)), channel(GetGValue(a), GetGValue(b)),
               channel(GetBValue(a), GetBValue(b)));
}

// GradientFill takes 16-bit channels with the colour in the high byte. As 0xFF00 / 255 is 256,
// this is c * 256: 255 becomes 0xFF00 and 128 becomes 0x8000.
COLOR16 Channel16(int c) { return static_cast<COLOR16>(std::lround(c / 255.0 * 0xFF00)); }

void Gradient(HDC dc, const RECT& r, COLORREF from, COLORREF to, bool vertical)
{
    // An empty or inverted rectangle draws nothing. A very narrow caption can produce one when it
    // is split in two halves.
    if (r.right <= r.left || r.bottom <= r.top)
        return;
    TRIVERTEX v[2] = {{r.left, r.top, Channel16(GetRValue(from)), Channel16(GetGValue(from)),
                       Channel16(GetBValue(from)), 0},
                      {r.right, r.bottom, Channel16(GetRValue(to)), Channel16(GetGValue(to)), Channel16(GetBValue(to)),
                       0}};
    // The mesh names vertex 0 as the upper left corner and vertex 1 as the lower right one,
    // matching the order of v above.
    GRADIENT_RECT mesh{0, 1};
    GradientFill(dc, v, 2, &mesh, 1, vertical ? GRADIENT_FILL_RECT_V : GRADIENT_FILL_RECT_H);
}

// Fills through the opaque background of an empty text output, so there is no brush to create or
// delete. The old background colour is put back because callers share the device context.
void Solid(HDC dc, const RECT& r, COLORREF c)
{
    const COLORREF old = SetBkColor(dc, c);
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
    SetBkColor(dc, old);
}

// A stock font belongs to the system, so callers select it and never delete it. The caption font,
// made from a copy of its LOGFONT, is the window's own and is deleted in the destructor.
HFONT GuiFont() { return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }
} // namespace

// ---- items ----------------------------------------------------------------------------------------------

CTaskObject::CTaskObject(CTaskWnd* owner_)
    : owner(owner_), enabled(owner_->m_defaultEnabled), visible(owner_->m_defaultVisible), colors(&owner_->m_setA),
      borderless(owner_->m_style.borderless)
{
}

// The item owns its bitmap: a handle passed to AddGroup must not be deleted or shared by the
// caller afterwards.
CTaskObject::~CTaskObject()
{
    if (bitmap)
        DeleteObject(bitmap);
}

// Returns TRUE only when the flag really changes. SetItemVisible collects these results to decide
// whether a new layout and a repaint are needed.
BOOL CTaskObject::SetVisible(BOOL v)
{
    // Any non-zero value is brought to TRUE first, so that the comparison with the stored flag
    // does not report a change between, say, 2 and TRUE.
    v = v ? TRUE : FALSE;
    if (visible == v)
        return FALSE;
    visible = v;
    return TRUE;
}

void CTaskObject::Draw(CDC*, int, int, int, int) {}
void CTaskObject::Hide() {}
void CTaskObject::OnClick() {}

// Tests against rect, which the Draw methods fill in. It is in content coordinates, not client
// ones, so the caller adds the scroll position first. PtInRect leaves out the right and bottom
// edges.
BOOL CTaskObject::HitTest(int x, int y)
{
    const POINT p{x, y};
    return enabled && visible && PtInRect(&rect, p);
}

void CTaskObject::CalcRect(RECT* out) { *out = RECT{0, 0, 0, 0}; }

CTaskButton::~CTaskButton()
{
    if (icon)
        DeleteObject(icon);
}

void CTaskButton::OnClick()
{
    // The command is posted, not sent, so the mouse or key handler finishes before the parent acts
    // on it. The parent may therefore remove this very button in response without pulling it away
    // from under the running handler.
    if (CWnd* parent = owner->GetParent())
        parent->PostMessage(WM_COMMAND, commandId, 0);
}

// The width comes from measuring the text, but the height does not: it is 9/8 of the system menu
// height, rounded. A menu height of 16 gives rows of 18, and 20 gives 23.
void CTaskButton::CalcRect(RECT* out)
{
    RECT r{0, 0, 0, 0};
    if (owner->m_hWnd)
        owner->GetClientRect(&r);
    // Before the window is created the handle is null and GetDC returns the screen's context, so
    // the text can still be measured.
    HDC dc = GetDC(owner->m_hWnd);
    HGDIOBJ old = SelectObject(dc, GuiFont());
    DrawTextW(dc, text, text.GetLength(), &r, kTextFlags | DT_CALCRECT);
    SelectObject(dc, old);
    ReleaseDC(owner->m_hWnd, dc);
    *out = RECT{0, 0, r.right - r.left, MulDiv(GetSystemMetrics(SM_CYMENU), kButtonHeightNum, kButtonHeightDen)};
}

void CTaskButton::Draw(CDC* dc, int left, int top, int right, int bottom)
{
    HDC h = dc->GetSafeHdc();
    RECT textRect{left + CTaskWnd::kSpacing, top, right - CTaskWnd::kSpacing, bottom};
    if (indent)
        textRect.left += CTaskWnd::kIconIndent;
    const bool hot = (state & kTaskStateHot) != 0;
    // Disabled wins over hot: an item switched off while the pointer is on it keeps its hot bit
    // but is drawn grey.
    const COLORREF color = !enabled ? colors->buttonDisabledText : hot ? colors->buttonHotText : colors->buttonText;
    const COLORREF oldColor = SetTextColor(h, color);
    const int oldMode = SetBkMode(h, TRANSPARENT);
    HGDIOBJ oldFont = SelectObject(h, GuiFont());
    RECT drawn = textRect;
    DrawTextW(h, text, text.GetLength(), &drawn, kTextFlags);
    RECT extent = textRect;
    DrawTextW(h, text, text.GetLength(), &extent, kTextFlags | DT_CALCRECT);
    // The text is centred in its row: the extent is taken where it was drawn,
    // so that the hot underline runs under the text and not through it.
    OffsetRect(&extent, 0, ((bottom - top) - (extent.bottom - extent.top)) / 2);
    // The clickable area is the drawn text, not the whole row. It is set here, so a button can be
    // hit only after it has been painted once, and it follows the layout of the last paint.
    rect = extent;
    if (hot)
    {
        HPEN pen = CreatePen(PS_SOLID, 1, colors->buttonHotText);
        HGDIOBJ oldPen = SelectObject(h, pen);
        MoveToEx(h, rect.left, rect.bottom, nullptr);
        LineTo(h, rect.right, rect.bottom);
        SelectObject(h, oldPen);
        DeleteObject(pen);
    }
    if (state & kTaskStateFocused)
        CTaskWnd::DrawFocusDots(h, rect);
    if (icon)
    {
        // The area is widened over the icon only after the underline and the focus dots are drawn,
        // so both stay under and around the text while a click on the icon still counts.
        rect.left -= CTaskWnd::kIconIndent;
        const int look = !enabled ? kAlphaLookGrey : hot ? kAlphaLookDark : kAlphaLookAsIs;
        DrawAlphaBitmap(h, 0, 0, CTaskWnd::kGlyphSize, CTaskWnd::kGlyphSize, left + CTaskWnd::kSpacing,
                        top + kIconTop, icon, look, false, 255);
    }
    SelectObject(h, oldFont);
    SetBkMode(h, oldMode);
    SetTextColor(h, oldColor);
}

// Gives the extra height needed above the caption when the bitmap is larger than the bar, judged
// by its width. A 32 pixel bitmap on a 22 pixel caption gives 11; one of 22 or less, or no bitmap,
// gives 0. CalcRect and Draw both use it and must agree.
int CTaskGroup::BitmapShift() const
{
    BITMAP info{};
    if (!bitmap || !GetObjectW(bitmap, sizeof info, &info))
        return 0;
    return info.bmWidth > owner->m_captionHeight ? info.bmWidth - owner->m_captionHeight + 1 : 0;
}

// The height is the caption, the visible children if expanded, one pixel for the frame and the
// bitmap shift. A 22 pixel caption with two 18 pixel buttons gives 22 + 36 + 1 = 59, and 70 with a
// 32 pixel bitmap. Draw stacks the children by the same CalcRect results, so a change here must be
// matched there.
void CTaskGroup::CalcRect(RECT* out)
{
    RECT client{0, 0, 0, 0};
    if (owner->m_hWnd)
        owner->GetClientRect(&client);
    int height = owner->m_captionHeight;
    if (expanded && tree)
    {
        if (const auto* node = tree->GetNode(nodeId))
        {
            for (int i = 0; i < node->children.GetCount(); ++i)
            {
                CTaskObject* child = node->children.GetAt(i)->item;
                if (child && child->visible)
                {
                    RECT r;
                    child->CalcRect(&r);
                    height += r.bottom - r.top;
                }
            }
        }
        // This pixel is the bottom line of the body frame: the last child ends at bottom - 1, just
        // above where Rectangle draws its lower edge.
        height += 1;
    }
    height += BitmapShift();
    *out = RECT{0, 0, client.right - client.left, height};
}

// Toggling goes through the owner because the children's visibility, the hosted windows and the
// scroll bar all change with the group.
void CTaskGroup::OnClick()
{
    if (collapsible)
        owner->SetGroupExpanded(nodeId, !expanded);
}

// A group has nothing of its own to hide. The call is passed on for the sake of hosted windows,
// which would otherwise stay on screen after their group is gone from the layout.
void CTaskGroup::Hide()
{
    if (!tree)
        return;
    if (const auto* node = tree->GetNode(nodeId))
        for (int i = 0; i < node->children.GetCount(); ++i)
            if (CTaskObject* child = node->children.GetAt(i)->item)
                child->Hide();
}

void CTaskGroup::Draw(CDC* dc, int left, int top, int right, int bottom)
{
    HDC h = dc->GetSafeHdc();
    const int captionHeight = owner->m_captionHeight;
    const int radius = CTaskWnd::kCornerRadius;
    const int shift = BitmapShift();
    RECT bar{left, top + shift, right, top + shift + captionHeight};
    RECT text{bar.left + radius, bar.top, bar.right - radius, bar.bottom};
    // Only the caption, less the corner radius at either side, reacts to the mouse as the group.
    // The children are tested separately by CTaskWnd::HitTest.
    rect = text;

    bool anyVisible = false;
    const auto* node = tree ? tree->GetNode(nodeId) : nullptr;
    if (node)
        for (int i = 0; i < node->children.GetCount(); ++i)
            if (node->children.GetAt(i)->item && node->children.GetAt(i)->item->visible)
                anyVisible = true;
    // Without a visible child there would be only an empty frame below the caption, so none is
    // drawn.
    if (expanded && anyVisible && !borderless)
    {
        HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
        HBRUSH brush = CreateSolidBrush(colors->bodyColor);
        HGDIOBJ oldPen = SelectObject(h, pen), oldBrush = SelectObject(h, brush);
        // The frame starts one pixel inside the caption, which is painted later and covers its top
        // line. Only the sides and the bottom remain visible.
        Rectangle(h, left, text.bottom - 1, right, bottom);
        SelectObject(h, oldPen);
        SelectObject(h, oldBrush);
        DeleteObject(pen);
        DeleteObject(brush);
    }

    // Only the top corners are curved.
    HRGN clip = CreateRoundRectRgn(bar.left, bar.top, bar.right + 1, bar.bottom, radius, radius);
    // The rounded region is joined with a plain rectangle that starts one radius down, which makes
    // the lower corners square again.
    HRGN square = CreateRectRgn(bar.left, bar.top + radius, bar.right, bar.bottom);
    CombineRgn(clip, clip, square, RGN_OR);
    const int saved = SaveDC(h);
    // The shape is combined with the clip already on the context. SaveDC and RestoreDC bracket it
    // so that the text and the children below are not cut by the caption's outline. GDI copies the
    // region, so it can be deleted afterwards.
    ExtSelectClipRgn(h, clip, RGN_AND);
    if (colors->splitCaption)
    {
        // The left half is plain and only the right half fades. A bar from 10 to 210 is solid up
        // to 110 and blends into captionColor2 from there.
        const int middle = (bar.left + bar.right) / 2;
        Solid(h, RECT{bar.left, bar.top, middle, bar.bottom}, colors->captionColor1);
        Gradient(h, RECT{middle, bar.top, bar.right, bar.bottom}, colors->captionColor1,
                 colors->captionColor2, false);
    }
    else
        Gradient(h, bar, colors->captionColor1, colors->captionColor2, false);
    RestoreDC(h, saved);
    DeleteObject(clip);
    DeleteObject(square);

    // A group that cannot collapse does nothing on a click, so it gets no hot look even while the
    // pointer is on it.
    const bool hot = (state & kTaskStateHot) && collapsible;
    const COLORREF oldText = SetTextColor(h, hot ? colors->captionHotText : colors->captionText);
    const COLORREF oldBack = SetBkColor(h, colors->bodyColor);
    if (collapsible)
    {
        HICON glyph = expanded ? colors->expandedGlyph : colors->collapsedGlyph;
        if (glyph)
            DrawIconEx(h, bar.left, bar.top + captionHeight / 2 - CTaskWnd::kGlyphSize / 2, glyph,
                       CTaskWnd::kGlyphSize, CTaskWnd::kGlyphSize, 0, nullptr, DI_NORMAL);
    }
    RECT textAt = text;
    // The text moves right for the things drawn to its left: two radii in any case, then 24 for a
    // bitmap and 5 for the glyph. With both, that is 2 * radius + 29.
    textAt.left += 2 * radius + (bitmap ? kCaptionBitmapIndent : 0) + (collapsible ? kCaptionGlyphIndent : 0);
    const int oldMode = SetBkMode(h, TRANSPARENT);
    HGDIOBJ oldFont = SelectObject(h, owner->m_captionFont ? owner->m_captionFont : GuiFont());
    DrawTextW(h, caption, caption.GetLength(), &textAt, kTextFlags);
    SelectObject(h, oldFont);
    SetBkMode(h, oldMode);
    SetTextColor(h, oldText);
    SetBkColor(h, oldBack);
    if (collapsible && (state & kTaskStateFocused))
        CTaskWnd::DrawFocusDots(h, RECT{rect.left - 2, rect.top + 2, rect.right + 2, rect.bottom - 2});
    if (bitmap)
    {
        BITMAP info{};
        GetObjectW(bitmap, sizeof info, &info);
        // An oversized bitmap stands on the bottom edge of the bar and rises above it; others are
        // centred. With top 8, caption 22 and bitmap 32 the bar runs from 19 to 41 and y is 9, one
        // pixel below the group's top.
        const int y = shift ? bar.bottom - info.bmWidth : bar.top + captionHeight / 2 - info.bmWidth / 2;
        DrawAlphaBitmap(h, 0, 0, info.bmWidth, info.bmHeight, bar.left, y, bitmap,
                        hot ? kAlphaLookDark : kAlphaLookAsIs, false, 255);
    }
    // The caption is complete at this point; a group that has no node in the tree has no children
    // to place.
    if (!node)
        return;
    int offset = captionHeight;
    for (int i = 0; i < node->children.GetCount(); ++i)
    {
        CTaskObject* child = node->children.GetAt(i)->item;
        if (!child || !child->visible)
            continue;
        RECT r;
        child->CalcRect(&r);
        const int childTop = top + shift + offset;
        offset += r.bottom - r.top;
        // Children are inset by one pixel at each side so that they leave the frame's side lines
        // visible.
        if (expanded)
            child->Draw(dc, left + 1, childTop, right - 1, childTop + (r.bottom - r.top));
        else
            child->Hide();
    }
}

// Only the height counts for the layout, as Draw gets the full row width from the group. Without a
// drawer the row takes no space.
void CTaskOwnerDraw::CalcRect(RECT* out) { *out = RECT{0, 0, 1, drawer ? drawer->GetItemHeight() : 0}; }

void CTaskOwnerDraw::Draw(CDC* dc, int left, int top, int right, int bottom)
{
    rect = RECT{left, top, right, bottom};
    if (drawer)
        drawer->DrawItem(dc, left, top, right, bottom);
}

BOOL CTaskWindow::SetVisible(BOOL v)
{
    v = v ? TRUE : FALSE;
    // The window must be shown or hidden before the base call, since that overwrites the old flag
    // this test compares with.
    if (v != visible && window && window->m_hWnd)
        window->ShowWindow(v ? SW_SHOW : SW_HIDE);
    return CTaskObject::SetVisible(v);
}

void CTaskWindow::CalcRect(RECT* out)
{
    *out = RECT{0, 0, 0, 0};
    // The row is as high as the hosted window's client area, so resizing that window changes the
    // layout at the next calculation. Without a live window the row is empty.
    if (window && window->m_hWnd)
        window->GetClientRect(out);
}

void CTaskWindow::Draw(CDC*, int left, int top, int right, int bottom)
{
    rect = RECT{left, top, right, bottom};
    if (!window || !window->m_hWnd)
        return;
    // Rows are in content coordinates but a child window is placed in client ones, so the scroll
    // position is taken off: a row at 300 with the view scrolled by 120 lands at 180. Painting
    // thus also moves, sizes and shows the hosted windows.
    window->SetWindowPos(nullptr, left, top - owner->GetScrollPosition(), right - left, bottom - top,
                         SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void CTaskWindow::Hide()
{
    if (window && window->m_hWnd)
        window->ShowWindow(SW_HIDE);
}

// ---- the window -----------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CTaskWnd, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_SETCURSOR()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_MOUSEHOVER()
ON_WM_MOUSELEAVE()
ON_WM_MOUSEWHEEL()
ON_WM_KEYDOWN()
ON_WM_KILLFOCUS()
ON_WM_SIZE()
ON_WM_VSCROLL()
ON_WM_DESTROY()
ON_WM_GETDLGCODE()
END_MESSAGE_MAP()

CTaskWnd::CTaskWnd() : m_hand(LoadCursorW(nullptr, IDC_HAND)), m_captionHeight(GetSystemMetrics(SM_CYCAPTION))
{
    // The tree owns the items from here on, which is why the Add methods keep no pointers and
    // RemoveItem deletes nothing itself.
    m_tree.SetOwnsItems(TRUE);
    // The root node carries no item. Groups are inserted directly below it, and the layout loops
    // start from its children.
    m_tree.Insert(nullptr, 0, 0);
    const COLORREF background = GetSysColor(COLOR_BACKGROUND);
    m_style = TaskWndStyle{TRUE, BlendTowardsWhite(background, 0.5), BlendTowardsWhite(background, 0.25), FALSE};
    const COLORREF buttonText = Mix(GetSysColor(COLOR_WINDOWTEXT), GetSysColor(COLOR_HIGHLIGHT), 0.7);
    const COLORREF inactive = BlendTowardsWhite(GetSysColor(COLOR_GRADIENTINACTIVECAPTION), 0.25);
    m_setA = TaskColorSet{TRUE,
                          RGB(255, 255, 255),
                          BlendTowardsWhite(GetSysColor(COLOR_GRADIENTACTIVECAPTION), 0.25),
                          BlendTowardsWhite(background, 0.75),
                          buttonText,
                          GetSysColor(COLOR_HIGHLIGHT),
                          GetSysColor(COLOR_GRAYTEXT),
                          buttonText,
                          GetSysColor(COLOR_HIGHLIGHT),
                          0,
                          nullptr,
                          nullptr};
    // The copy is made while the glyph handles are still null. Each set then loads its own pair
    // below; copying loaded handles would have both sets destroy the same icons.
    m_setB = m_setA;
    m_setB.splitCaption = FALSE;
    m_setB.captionColor1 = Mix(inactive, background, 0.5);
    m_setB.captionColor2 = Mix(inactive, background, 0.75);
    m_setB.bodyColor = BlendTowardsWhite(background, 0.9);
    m_setB.captionText = RGB(255, 255, 255);
    LoadGlyphs(m_setA);
    LoadGlyphs(m_setB);
    LOGFONTW font{};
    GetObjectW(GuiFont(), sizeof font, &font);
    font.lfWeight = kCaptionWeight;
    m_captionFont = CreateFontIndirectW(&font);
}

CTaskWnd::~CTaskWnd()
{
    DestroyGlyphs(m_setA);
    DestroyGlyphs(m_setB);
    if (m_captionFont)
        DeleteObject(m_captionFont);
    m_tree.RemoveAll();
}

void CTaskWnd::LoadGlyphs(TaskColorSet& set)
{
    // The old icons are released first, so this can be called again whenever glyphFamily changes.
    // It also means the set must hold its own handles, or null, on entry.
    DestroyGlyphs(set);
    const GlyphIds ids = kGlyphs[CDpiHelper::GetDpiX() >= kHighDpi ? 1 : 0][set.glyphFamily ? 1 : 0];
    HINSTANCE module = AfxGetResourceHandle();
    set.expandedGlyph = LoadSizedIcon(module, ids.expanded, kGlyphSize, kGlyphSize);
    set.collapsedGlyph = LoadSizedIcon(module, ids.collapsed, kGlyphSize, kGlyphSize);
}

void CTaskWnd::DestroyGlyphs(TaskColorSet& set)
{
    if (set.expandedGlyph)
        DestroyIcon(set.expandedGlyph);
    if (set.collapsedGlyph)
        DestroyIcon(set.collapsedGlyph);
    // Cleared so that a second call does not destroy the same icons again.
    set.expandedGlyph = set.collapsedGlyph = nullptr;
}

BOOL CTaskWnd::Create(CWnd* parent)
{
    // The window starts with no size and the parent has to place it. WS_CLIPCHILDREN keeps the
    // background from being painted over the hosted windows.
    return CWnd::Create(nullptr, u"!", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_CLIPCHILDREN, CRect(0, 0, 0, 0), parent,
                        kControlId);
}

// Takes over the item in every case: the tree keeps it on success, and it is deleted here when the
// tree returns 0. Callers must not touch the pointer until they have seen a non-zero id.
int CTaskWnd::Insert(CTaskObject* item, int parentId, int afterId)
{
    const int id = m_tree.Insert(item, parentId, afterId);
    if (!id)
    {
        delete item;
        return 0;
    }
    UpdateScrollBar();
    return id;
}

int CTaskWnd::AddGroup(const CString& caption, BOOL alternateColors, HBITMAP bitmap, int afterId)
{
    auto* group = new CTaskGroup(this);
    group->enabled = TRUE;
    group->caption = caption;
    group->bitmap = bitmap;
    group->tree = &m_tree;
    if (alternateColors)
        group->colors = &m_setB;
    const int id = Insert(group, m_tree.GetRootId(), afterId);
    // The id exists only after the insertion. The group needs it to find its own node when it
    // measures, draws, hides or toggles its children.
    if (id)
        group->nodeId = id;
    return id;
}

int CTaskWnd::AddGroup(HINSTANCE module, UINT stringId, BOOL alternateColors, HBITMAP bitmap, int afterId)
{
    // LoadStringW cuts the text to fit, at most 1023 characters and the terminator. If the string
    // is not found, the zeroed buffer yields an empty caption.
    WCHAR text[1024] = {};
    LoadStringW(module ? module : AfxGetResourceHandle(), stringId, text, 1024);
    return AddGroup(CString(text), alternateColors, bitmap, afterId);
}

int CTaskWnd::AddButton(int parentId, UINT commandId, const CString& text, BOOL indent, HINSTANCE iconModule,
                        int iconId)
{
    auto* button = new CTaskButton(this);
    button->commandId = commandId;
    button->text = text;
    button->indent = indent;
    // An iconId of -1 means no icon. With an icon the indent is forced on, whatever the caller
    // passed, because the text would otherwise run over it.
    if (iconId != -1)
    {
        button->icon = LoadIconResourceBitmap(iconModule ? iconModule : AfxGetResourceHandle(),
                                              static_cast<UINT>(iconId), kGlyphSize, kGlyphSize, false);
        button->indent = TRUE;
    }
    return Insert(button, parentId, 0);
}

int CTaskWnd::AddButton(int parentId, UINT commandId, UINT stringId, BOOL indent, HINSTANCE iconModule, int iconId)
{
    WCHAR text[1024] = {};
    // The text is loaded from the icon's module, so a caller that names a module must have both
    // the string and the icon in it.
    LoadStringW(iconModule ? iconModule : AfxGetResourceHandle(), stringId, text, 1024);
    return AddButton(parentId, commandId, CString(text), indent, iconModule, iconId);
}

int CTaskWnd::AddOwnerDraw(int parentId, ITaskItemDrawer* drawer)
{
    auto* item = new CTaskOwnerDraw(this);
    item->drawer = drawer;
    return Insert(item, parentId, 0);
}

int CTaskWnd::AddWindow(int parentId, CWnd* wnd)
{
    // The parent is checked before anything is created or moved, so that an unknown id does not
    // leave the caller's window already reparented into this one.
    if (!m_tree.GetNode(parentId))
        return 0;
    auto* item = new CTaskWindow(this);
    item->window = wnd;
    if (wnd && wnd->m_hWnd && m_hWnd)
        ::SetParent(wnd->m_hWnd, m_hWnd);
    return Insert(item, parentId, 0);
}

BOOL CTaskWnd::RemoveItem(int id)
{
    // The root is refused because the groups hang below it and each layout loop needs it.
    if (id == m_tree.GetRootId() || !m_tree.Remove(id))
        return FALSE;
    // Removing a group takes its children along, so the focused, hovered or pressed item may be
    // gone even if it was not the one named. Ids that no longer exist are dropped here.
    for (int* held : {&m_focusId, &m_hoverId, &m_pressedId})
        if (*held != kNoItem && !m_tree.GetNode(*held))
            *held = kNoItem;
    UpdateScrollBar();
    Refresh();
    return TRUE;
}

void CTaskWnd::SetGroupExpanded(int id, BOOL expanded)
{
    auto* group = ItemOf<CTaskGroup>(id, CTaskObject::kGroup);
    if (!group)
        return;
    group->expanded = expanded ? TRUE : FALSE;
    // The children's visible flags follow the group. Expanding sets them from m_defaultVisible,
    // whatever SetItemVisible gave them earlier, and collapsing clears them all, which also hides
    // hosted windows at once.
    if (const auto* node = m_tree.GetNode(id))
        for (int i = 0; i < node->children.GetCount(); ++i)
            if (CTaskObject* child = node->children.GetAt(i)->item)
                child->SetVisible(group->expanded && m_defaultVisible);
    // Hosted windows of every group repaint with the new layout.
    if (const auto* root = m_tree.GetNode(m_tree.GetRootId()))
        for (int g = 0; g < root->children.GetCount(); ++g)
        {
            const auto* groupNode = root->children.GetAt(g);
            for (int i = 0; i < groupNode->children.GetCount(); ++i)
            {
                CTaskObject* child = groupNode->children.GetAt(i)->item;
                if (child && child->GetType() == CTaskObject::kWindow)
                {
                    CWnd* w = static_cast<CTaskWindow*>(child)->window;
                    if (w && w->m_hWnd && w->IsWindowVisible())
                        w->Invalidate();
                }
            }
        }
    UpdateScrollBar();
    if (m_hWnd && m_redrawLock == 0)
        Invalidate();
}

BOOL CTaskWnd::IsGroupExpanded(int id) const
{
    auto* group = ItemOf<CTaskGroup>(id, CTaskObject::kGroup);
    return group ? group->expanded : FALSE;
}

// Returns TRUE if at least one flag changed. withChildren has an effect only on groups, and only
// their direct children are reached.
BOOL CTaskWnd::SetItemVisible(int id, BOOL visible, BOOL withChildren)
{
    CTaskObject* item = m_tree.GetItem(id);
    if (!item)
        return FALSE;
    BOOL changed = FALSE;
    if (withChildren && item->GetType() == CTaskObject::kGroup)
        if (const auto* node = m_tree.GetNode(id))
            for (int i = 0; i < node->children.GetCount(); ++i)
                if (CTaskObject* child = node->children.GetAt(i)->item)
                    changed |= child->SetVisible(visible);
    changed |= item->SetVisible(visible);
    if (changed)
    {
        UpdateScrollBar();
        Refresh();
    }
    return changed;
}

BOOL CTaskWnd::IsItemVisible(int id) const
{
    CTaskObject* item = m_tree.GetItem(id);
    return item ? item->visible : FALSE;
}

BOOL CTaskWnd::SetItemEnabled(int id, BOOL enabled)
{
    CTaskObject* item = m_tree.GetItem(id);
    enabled = enabled ? TRUE : FALSE;
    // Setting the state an item already has returns FALSE and repaints nothing, the same answer as
    // for an unknown id.
    if (!item || item->enabled == enabled)
        return FALSE;
    item->enabled = enabled;
    Refresh();
    return TRUE;
}

BOOL CTaskWnd::IsItemEnabled(int id) const
{
    CTaskObject* item = m_tree.GetItem(id);
    return item ? item->enabled : FALSE;
}

void CTaskWnd::SetGroupCaption(int id, const CString& caption)
{
    if (auto* group = ItemOf<CTaskGroup>(id, CTaskObject::kGroup))
    {
        group->caption = caption;
        Refresh();
    }
}

void CTaskWnd::SetGroupCaption(int id, UINT stringId)
{
    WCHAR text[1024] = {};
    LoadStringW(AfxGetResourceHandle(), stringId, text, 1024);
    SetGroupCaption(id, CString(text));
}

CString CTaskWnd::GetGroupCaption(int id) const
{
    auto* group = ItemOf<CTaskGroup>(id, CTaskObject::kGroup);
    return group ? group->caption : CString();
}

void CTaskWnd::SetGroupCollapsible(int id, BOOL collapsible)
{
    if (auto* group = ItemOf<CTaskGroup>(id, CTaskObject::kGroup))
    {
        group->collapsible = collapsible ? TRUE : FALSE;
        Refresh();
    }
}

BOOL CTaskWnd::IsGroupCollapsible(int id) const
{
    auto* group = ItemOf<CTaskGroup>(id, CTaskObject::kGroup);
    return group ? group->collapsible : FALSE;
}

UINT CTaskWnd::GetItemCommand(int id) const
{
    CTaskObject* item = m_tree.GetItem(id);
    return item ? item->commandId : 0;
}

CWnd* CTaskWnd::GetItemWindow(int id) const
{
    auto* item = ItemOf<CTaskWindow>(id, CTaskObject::kWindow);
    return item ? item->window : nullptr;
}

// The old window is only hidden, neither destroyed nor given back to its former parent; that is
// left to the caller. The new one is shown at once only if its group is expanded.
BOOL CTaskWnd::ReplaceItemWindow(int id, CWnd* wnd)
{
    auto* item = ItemOf<CTaskWindow>(id, CTaskObject::kWindow);
    if (!item)
        return FALSE;
    if (item->window && item->window->m_hWnd)
        item->window->ShowWindow(SW_HIDE);
    item->window = wnd;
    if (wnd && wnd->m_hWnd && m_hWnd)
    {
        ::SetParent(wnd->m_hWnd, m_hWnd);
        wnd->ShowWindow(IsGroupExpanded(m_tree.GetParent(id)) ? SW_SHOW : SW_HIDE);
    }
    UpdateScrollBar();
    Refresh();
    return TRUE;
}

// An unknown or disabled item is refused before anything is touched, so the earlier focus stays.
// This sets only the item's mark: the window's keyboard focus and the repaint are up to the
// caller.
BOOL CTaskWnd::SetFocusItem(int id)
{
    CTaskObject* item = m_tree.GetItem(id);
    if (!item || !item->enabled)
        return FALSE;
    // The old mark is cleared before the new one is set. In the other order, focusing the same
    // item twice would remove its mark.
    if (CTaskObject* old = m_tree.GetItem(m_focusId))
        old->state &= ~kTaskStateFocused;
    m_focusId = id;
    item->state |= kTaskStateFocused;
    return TRUE;
}

int CTaskWnd::GetFirstItem() const { return m_tree.GetFirstChild(m_tree.GetRootId()); }
int CTaskWnd::GetNextItem(int id) const { return m_tree.GetNextSibling(id); }
int CTaskWnd::GetFirstChild(int id) const { return m_tree.GetFirstChild(id); }

void CTaskWnd::GetStyle(TaskWndStyle* style) const
{
    if (style)
        *style = m_style;
}

void CTaskWnd::GetColorSet(int which, TaskColorSet* set) const
{
    // The copy includes the glyph handles, which still belong to the window and must not be
    // destroyed by the caller.
    if (set)
        *set = which ? m_setB : m_setA;
}

void CTaskWnd::SetStyle(const TaskWndStyle& style, const TaskColorSet& a, const TaskColorSet& b)
{
    // The glyphs are the window's: the values passed carry copies of the old handles.
    HICON keep[4] = {m_setA.expandedGlyph, m_setA.collapsedGlyph, m_setB.expandedGlyph, m_setB.collapsedGlyph};
    m_style = style;
    // The sets are overwritten in place. Every item's colors points at one of these two members,
    // so all of them take the new look without being visited.
    m_setA = a;
    m_setB = b;
    m_setA.expandedGlyph = keep[0];
    m_setA.collapsedGlyph = keep[1];
    m_setB.expandedGlyph = keep[2];
    m_setB.collapsedGlyph = keep[3];
    // The kept handles are destroyed and loaded afresh here, as the new sets may ask for the other
    // glyph family.
    LoadGlyphs(m_setA);
    LoadGlyphs(m_setB);
    Refresh();
}

// ---- layout, scrolling, painting ------------------------------------------------------------------------

int CTaskWnd::GetTotalHeight()
{
    // One gap comes before the first item and one after each: two groups of 59 and 22 give 81 + 3
    // * kSpacing. OnPaint places its rows by the same sums, so the two must change together.
    int total = kSpacing;
    if (const auto* root = m_tree.GetNode(m_tree.GetRootId()))
        for (int i = 0; i < root->children.GetCount(); ++i)
        {
            CTaskObject* item = root->children.GetAt(i)->item;
            if (!item || !item->visible)
                continue;
            RECT r;
            item->CalcRect(&r);
            total += r.bottom - r.top + kSpacing;
        }
    return total;
}

void CTaskWnd::Refresh()
{
    // Nothing happens while redrawing is locked or before the window exists. Changes made in that
    // time show only after a later repaint, so whoever ends the lock has to ask for one.
    if (m_redrawLock == 0 && m_hWnd)
    {
        Invalidate(TRUE);
        UpdateScrollBar();
    }
}

void CTaskWnd::UpdateScrollBar()
{
    if (!m_hWnd)
        return;
    CRect client;
    GetClientRect(&client);
    const int total = GetTotalHeight();
    // The upper end of a scroll range is inclusive. With 500 pixels of content in a 200 pixel view
    // the range is 0 to 499 with a page of 200, so the bar stops at 300, the same limit ScrollBy
    // works out.
    const int last = total - 1;
    m_scrollPos = std::clamp(m_scrollPos, 0, std::max(0, last));
    // Content that fits completely always starts at the top, for instance after a group was
    // collapsed while the view was scrolled.
    if (last < client.Height())
        m_scrollPos = 0;
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, last,
                    static_cast<UINT>(client.Height()), m_scrollPos, 0};
    ::SetScrollInfo(m_hWnd, SB_VERT, &info, TRUE);
}

void CTaskWnd::ScrollBy(int move)
{
    CRect client;
    GetClientRect(&client);
    const int limit = GetTotalHeight() - client.Height();
    if (limit <= 0)
        return;
    // The move is cut to the range and then recomputed, so the pixels shift by exactly what the
    // position changes. At 280 with a limit of 300, a move of 40 becomes 20.
    const int target = std::clamp(m_scrollPos + move, 0, limit);
    move = target - m_scrollPos;
    if (move == 0)
        return;
    ::SetScrollPos(m_hWnd, SB_VERT, target, TRUE);
    ScrollWindow(m_hWnd, 0, -move, nullptr, nullptr);
    m_scrollPos = target;
    // The hosted windows follow their rows.
    Invalidate(FALSE);
}

// Reports the background as erased, because OnPaint fills the whole area itself. Erasing first
// would make the window flicker.
BOOL CTaskWnd::OnEraseBkgnd(CDC*) { return TRUE; }

void CTaskWnd::OnPaint()
{
    CPaintDC paint(this);
    // This test comes after CPaintDC has been built, and must: its constructor and destructor mark
    // the area as painted. Returning earlier would leave the area invalid and Windows would send
    // WM_PAINT over and over.
    if (m_redrawLock > 0)
        return;
    CRect area;
    GetClientRect(&area);
    const int total = GetTotalHeight();
    // The area grows to the full content height, so the gradient runs over all the content and
    // scrolls with it instead of starting afresh in each view.
    if (total > area.Height())
        area.bottom = area.top + total;
    // Shifts the origin so that everything below draws in content coordinates. The items store
    // their rect in these, and HitTest adds the scroll position to the mouse point to match.
    SetWindowOrgEx(paint.GetSafeHdc(), 0, m_scrollPos, nullptr);
    CMemDC dc(&paint, &area);
    if (m_style.gradient)
        Gradient(dc.GetSafeHdc(), area, m_style.background1, m_style.background2, true);
    else
        Solid(dc.GetSafeHdc(), area, m_style.background1);
    const int left = area.left + kSpacing, right = area.right - kSpacing;
    int y = 0;
    if (const auto* root = m_tree.GetNode(m_tree.GetRootId()))
        for (int i = 0; i < root->children.GetCount(); ++i)
        {
            CTaskObject* item = root->children.GetAt(i)->item;
            if (!item)
                continue;
            if (!item->visible)
            {
                // Items out of the layout are still told so, since a hosted window has to be
                // hidden actively.
                item->Hide();
                continue;
            }
            RECT r;
            item->CalcRect(&r);
            const int top = kSpacing + y;
            item->Draw(&dc, left, top, right, top + (r.bottom - r.top));
            y += r.bottom - r.top + kSpacing;
        }
}

// Takes a client point and returns the id of the item there, or kNoItem. For a group the caption
// is tried first, then its children.
int CTaskWnd::HitTest(CPoint point)
{
    point.y += m_scrollPos;
    const auto* root = m_tree.GetNode(m_tree.GetRootId());
    if (!root)
        return kNoItem;
    for (int i = 0; i < root->children.GetCount(); ++i)
    {
        const auto* node = root->children.GetAt(i);
        CTaskObject* item = node->item;
        if (!item || !item->visible)
            continue;
        if (item->HitTest(point.x, point.y))
            return node->id;
        // The children of a collapsed group keep the rect of their last painting, so they must not
        // be tested; they would catch clicks meant for whatever is drawn there now.
        if (item->GetType() == CTaskObject::kGroup && static_cast<CTaskGroup*>(item)->expanded)
            for (int k = 0; k < node->children.GetCount(); ++k)
                if (node->children.GetAt(k)->item && node->children.GetAt(k)->item->HitTest(point.x, point.y))
                    return node->children.GetAt(k)->id;
    }
    return kNoItem;
}

void CTaskWnd::DrawFocusDots(HDC dc, const RECT& r)
{
    const COLORREF c = GetSysColor(COLOR_WINDOWTEXT);
    // Every second pixel is set by the parity of x + y, so the dots run evenly round the corners.
    // On a top edge at y = 5 they fall at x = 11, 13, 15. The right and bottom coordinates are
    // drawn too.
    for (int x = r.left; x <= r.right; ++x)
        for (int y : {static_cast<int>(r.top), static_cast<int>(r.bottom)})
            if ((x + y) % 2 == 0)
                SetPixel(dc, x, y, c);
    for (int y = r.top; y <= r.bottom; ++y)
        for (int x : {static_cast<int>(r.left), static_cast<int>(r.right)})
            if ((x + y) % 2 == 0)
                SetPixel(dc, x, y, c);
}

void CTaskWnd::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    UpdateScrollBar();
}

void CTaskWnd::OnVScroll(UINT code, UINT, CScrollBar*)
{
    CRect client;
    GetClientRect(&client);
    switch (code)
    {
    case SB_LINEUP: ScrollBy(-kLineScroll); break;
    case SB_LINEDOWN: ScrollBy(kLineScroll); break;
    case SB_PAGEUP: ScrollBy(-client.Height()); break;
    case SB_PAGEDOWN: ScrollBy(client.Height()); break;
    case SB_THUMBTRACK:
    {
        // The position is read through GetScrollInfo because the one in the message has only 16
        // bits, which tall content can exceed.
        SCROLLINFO info{sizeof(SCROLLINFO), SIF_TRACKPOS, 0, 0, 0, 0, 0};
        ::GetScrollInfo(m_hWnd, SB_VERT, &info);
        // The thumb position is turned into a distance so that ScrollBy does the limiting: a thumb
        // at 180 with the view at 120 is a move of 60.
        ScrollBy(info.nTrackPos - m_scrollPos);
        break;
    }
    default: break;
    }
}

BOOL CTaskWnd::OnMouseWheel(UINT, short delta, CPoint)
{
    // Only the sign of the delta is used, so each wheel message scrolls by one line step however
    // large its delta is.
    OnVScroll(delta < 0 ? SB_LINEDOWN : SB_LINEUP, 0, nullptr);
    return TRUE;
}

// ---- mouse and keyboard ---------------------------------------------------------------------------------

UINT CTaskWnd::OnGetDlgCode() { return DLGC_WANTARROWS | DLGC_WANTTAB; }

BOOL CTaskWnd::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message)
{
    CPoint p;
    GetCursorPos(&p);
    ScreenToClient(&p);
    // The hand appears only where a click does something: on buttons and on groups that can
    // collapse. Over other items and empty space the default handling chooses the cursor.
    if (CTaskObject* item = m_tree.GetItem(HitTest(p)))
        if (item->GetType() == CTaskObject::kButton ||
            (item->GetType() == CTaskObject::kGroup && static_cast<CTaskGroup*>(item)->collapsible))
        {
            SetCursor(m_hand);
            return TRUE;
        }
    return CWnd::OnSetCursor(wnd, hitTest, message);
}

void CTaskWnd::OnMouseMove(UINT, CPoint point)
{
    // Windows reports leaving only on request and once per request. The flag avoids asking on
    // every move, and OnMouseLeave clears it so that the next entry asks again.
    if (!m_tracking)
    {
        TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE | TME_HOVER, m_hWnd, HOVER_DEFAULT};
        TrackMouseEvent(&track);
        m_tracking = TRUE;
    }
    const int hit = HitTest(point);
    // Moves within one item end here, so the window is repainted only when the hot item changes.
    if (hit == m_hoverId)
        return;
    if (CTaskObject* old = m_tree.GetItem(m_hoverId))
        old->state &= ~kTaskStateHot;
    m_hoverId = hit;
    if (CTaskObject* item = m_tree.GetItem(hit))
        item->state |= kTaskStateHot;
    Refresh();
}

void CTaskWnd::OnMouseHover(UINT, CPoint)
{
    // A hover message ends the hover tracking, so it is requested again at once.
    TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE | TME_HOVER, m_hWnd, HOVER_DEFAULT};
    TrackMouseEvent(&track);
    m_tracking = TRUE;
}

void CTaskWnd::OnMouseLeave()
{
    LoseFocus();
    m_tracking = FALSE;
}

void CTaskWnd::OnKillFocus(CWnd* newWnd)
{
    CWnd::OnKillFocus(newWnd);
    LoseFocus();
}

// Drops the hot item as well as the focused one, and is used both when the pointer leaves and when
// the keyboard focus goes. Until another item is focused, OnKeyDown then hands keys to the base
// class.
void CTaskWnd::LoseFocus()
{
    if (CTaskObject* hover = m_tree.GetItem(m_hoverId))
        hover->state &= ~kTaskStateHot;
    if (CTaskObject* focus = m_tree.GetItem(m_focusId))
        focus->state &= ~kTaskStateFocused;
    m_hoverId = m_focusId = kNoItem;
    Refresh();
}

void CTaskWnd::OnLButtonDown(UINT, CPoint point)
{
    // Stored before the check, so that a press on empty space replaces the id of an earlier press
    // and cannot complete an old click.
    m_pressedId = HitTest(point);
    CTaskObject* item = m_tree.GetItem(m_pressedId);
    if (!item || !item->enabled)
        return;
    SetFocusItem(m_hoverId);
    SetFocus();
    Refresh();
}

void CTaskWnd::OnLButtonUp(UINT, CPoint)
{
    // A click counts only if the button is released over the item it was pressed on, so a press
    // can be cancelled by dragging off. m_hoverId is kept current by OnMouseMove.
    if (m_hoverId == m_pressedId)
        if (CTaskObject* item = m_tree.GetItem(m_pressedId); item && item->enabled)
        {
            item->OnClick();
            UpdateScrollBar();
        }
    Refresh();
}

bool CTaskWnd::Focusable(int id) const
{
    CTaskObject* item = m_tree.GetItem(id);
    return item && item->visible && item->enabled && item->IsTabStop();
}

// Finds the nearest focusable neighbour of the group; for a child it starts from the child's
// parent. Returns 0 at either end and does not wrap round.
int CTaskWnd::NextGroup(int id, bool forward) const
{
    CTaskObject* item = m_tree.GetItem(id);
    if (item && item->GetType() != CTaskObject::kGroup)
        id = m_tree.GetParent(id);
    for (int g = forward ? m_tree.GetNextSibling(id) : m_tree.GetPrevSibling(id); g;
         g = forward ? m_tree.GetNextSibling(g) : m_tree.GetPrevSibling(g))
        if (Focusable(g))
            return g;
    return 0;
}

// Returns 0 when the group is collapsed, hidden or disabled or has no focusable child. The key
// handler takes that as a cue to go on to a neighbouring group.
int CTaskWnd::FirstChild(int group) const
{
    auto* g = ItemOf<CTaskGroup>(group, CTaskObject::kGroup);
    if (!g || !g->expanded || !g->visible || !g->enabled)
        return 0;
    for (int c = m_tree.GetFirstChild(group); c; c = m_tree.GetNextSibling(c))
        if (Focusable(c))
            return c;
    return 0;
}

int CTaskWnd::LastChild(int group) const
{
    auto* g = ItemOf<CTaskGroup>(group, CTaskObject::kGroup);
    if (!g || !g->expanded || !g->visible || !g->enabled)
        return 0;
    for (int c = m_tree.GetLastChild(group); c; c = m_tree.GetPrevSibling(c))
        if (Focusable(c))
            return c;
    return 0;
}

// Moves the focus through the visible items. Take group A with buttons 1 and 2, then a collapsed
// group B: Down goes A, 1, 2, B and Up goes back the same way. A target left at 0 keeps the focus
// where it is.
void CTaskWnd::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    CTaskObject* item = m_tree.GetItem(m_focusId);
    if (!item)
    {
        CWnd::OnKeyDown(key, repeat, flags);
        return;
    }
    const bool group = item->GetType() == CTaskObject::kGroup;
    const int id = m_focusId;
    int target = 0;
    // Going back from a caption lands on the last item of the group above, or on that group's
    // caption if it is collapsed or has no focusable child.
    auto previousGroupThenLast = [&] {
        const int g = NextGroup(id, false);
        if (!g)
            return 0;
        const int last = LastChild(g);
        return last ? last : g;
    };
    switch (key)
    {
    case VK_TAB:
        // Tab moves faster than the arrows: forward from a button it skips the remaining buttons
        // and goes to the next group, and Shift+Tab from a button goes straight to its caption.
        if (GetKeyState(VK_SHIFT) < 0)
            target = group ? previousGroupThenLast() : m_tree.GetParent(id);
        else
        {
            target = group ? FirstChild(id) : 0;
            if (!target)
                target = NextGroup(id, true);
            // Only the forward Tab wraps round, from the last group to the first item. The arrows
            // and Shift+Tab stop at the ends.
            if (!target)
                target = GetFirstItem();
        }
        break;
    case VK_UP:
        if (group)
            target = previousGroupThenLast();
        else
        {
            for (int s = m_tree.GetPrevSibling(id); s && !target; s = m_tree.GetPrevSibling(s))
                if (Focusable(s))
                    target = s;
            // Above the first focusable button comes the caption of its own group. SetFocusItem
            // refuses it if the group is disabled, and the focus then stays.
            if (!target)
                target = m_tree.GetParent(id);
        }
        break;
    case VK_DOWN:
        if (group)
            target = FirstChild(id);
        else
            for (int s = m_tree.GetNextSibling(id); s && !target; s = m_tree.GetNextSibling(s))
                if (Focusable(s))
                    target = s;
        // Reached from the last button, and also from a caption whose group offers no child to
        // step into.
        if (!target)
            target = NextGroup(id, true);
        break;
    case VK_RETURN:
        // Return does the same as a mouse click, so it toggles a group or posts a button's
        // command. The focus does not move.
        item->OnClick();
        UpdateScrollBar();
        Refresh();
        return;
    default: CWnd::OnKeyDown(key, repeat, flags); return;
    }
    if (target)
        SetFocusItem(target);
    Refresh();
}

void CTaskWnd::OnDestroy()
{
    // The items are taken out while the window handle still exists. Removing a top-level item
    // removes its children too, so the loop ends when the root has no child left.
    while (const int first = GetFirstItem())
        RemoveItem(first);
    CWnd::OnDestroy();
}
