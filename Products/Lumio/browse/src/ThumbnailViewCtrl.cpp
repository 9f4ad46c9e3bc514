/*
 * Shows directory entries as thumbnails in an icon-mode list view and paints the cells itself.
 * AddEntry decodes the picture at once and hangs a heap object with entry and picture on the
 * item's lParam; the item owns it until RemoveSelected or DeleteAllObjects frees it. Painting
 * arrives as NM_CUSTOMDRAW in OnChildNotify and runs through OnCustomDrawItem and DrawItem to
 * frame, picture, label and focus. Cell positions come from the control's icon rectangles, which
 * RebuildSpacing shapes with an image list that holds no pictures. Clicks and selections are
 * posted to the parent.
 */
#include "Products/Lumio/browse/ThumbnailViewCtrl.h"

#include "Common/imaging/Draw.h"
#include "Common/imaging/Image.h"
#include "Common/imaging/ImageLoader.h"
#include "Common/items/DirEntry.h"
#include "Common/ui/DpiHelper.h"
#include "Platform/windows/ImageList.h"
#include "Platform/windows/SystemMetrics.h"

#include <algorithm>
#include <cmath>

#include "PaintSupport.h"

namespace
{
constexpr int kTextLimit = 260;
constexpr UINT kEdgeFlags = BF_RECT | BF_SOFT | BF_ADJUST;
// Custom draw from the list's own header (never a cell of ours).
constexpr UINT_PTR kHeaderId = 0xE800;
// LVN_ITEMCHANGED: an item that became selected and focused, and nothing else.
constexpr UINT kSelectedAndFocused = LVIS_SELECTED | LVIS_FOCUSED;

using browse_paint::Fill;
using browse_paint::Height;
using browse_paint::Width;

// The comparisons are strict, so rectangles that merely touch do not intersect: an item whose top
// is 100 is outside a client area whose bottom is 100.
bool Intersects(const RECT& a, const RECT& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Decodes on the calling thread and returns an empty pointer for a null entry, a missing path, a
// folder or a failed load. Such an item is still added; its cell is then drawn by
// DrawCellWithoutPicture.
CDIBPtr DecodeThumbnail(const DirEntryRefCountPtr& entry)
{
    if (entry.IsNull())
        return {};
    const CWideString path = entry->GetPath(/*followShortcut=*/TRUE);
    if (!path.GetText() || entry->IsFolder(TRUE, TRUE, FALSE))
        return {};
    Image image(path.GetText(), u"ThumbnailView");
    ImageLoadOptions options;
    options.maxWidth = CThumbnailViewCtrl::kPictureBoxWidth;
    options.maxHeight = CThumbnailViewCtrl::kPictureBoxHeight;
    options.bitsPerPixel = 24;
    if (!image.Load(options) || !image.IsPageDecoded(0))
        return {};
    return image.GetPageDIB(0);
}

std::u16string DisplayName(const ThumbnailViewListObject* data)
{
    if (!data || data->entry.IsNull())
        return {};
    const CWideString name = data->entry->GetDisplayName();
    return name.GetText() ? name.GetText() : u"";
}
} // namespace

CThumbnailViewCtrl::CThumbnailViewCtrl() { SetDefaultColors(); }

CThumbnailViewCtrl::~CThumbnailViewCtrl() = default;

IThumbnailView* CThumbnailViewCtrl::CreateThumbnailView(HWND parent)
{
    auto* view = new CThumbnailViewCtrl();
    RECT client{};
    ::GetClientRect(parent, &client);
    // An auto-arranged icon view that keeps showing its selection.
    DWORD style = WS_CHILD | WS_VISIBLE | LVS_LIST;
    // LVS_LIST fills the type bits (3), and clearing them leaves 0, which is LVS_ICON. The spacing
    // and icon rectangles used below depend on that mode.
    style = (style & ~static_cast<DWORD>(LVS_TYPEMASK)) | LVS_AUTOARRANGE | LVS_SHOWSELALWAYS;
    if (!view->Create(style, client, CWnd::FromHandle(parent), kControlId))
    {
        view->Release();
        return nullptr;
    }
    return view;
}

void CThumbnailViewCtrl::DeleteThis()
{
    // The window has to go while the object is still whole: WM_DESTROY then reaches this class's
    // WindowProc, which frees the objects behind the items.
    if (m_hWnd)
        DestroyWindow();
    delete this;
}

void CThumbnailViewCtrl::SetDefaultColors()
{
    textBack = GetSysColor(COLOR_BTNFACE);
    selectedText = GetSysColor(COLOR_HIGHLIGHTTEXT);
    selectedBack = GetSysColor(COLOR_HIGHLIGHT);
    labelText = GetSysColor(COLOR_WINDOWTEXT);
    labelBack = GetSysColor(COLOR_WINDOW);
    frame = GetSysColor(COLOR_BTNFACE);
    selectedFrame = GetSysColor(COLOR_HIGHLIGHT);
}

// The image list stays empty of images; its size alone matters, because it makes the control
// report icon rectangles of the thumbnail's size. Call it after a change to thumbWidth,
// thumbHeight or labelHeight.
void CThumbnailViewCtrl::RebuildSpacing()
{
    if (!m_hWnd)
        return;
    // The control lets go of the list before its handle is destroyed, so it never holds a dead
    // one.
    SetImageList(nullptr, LVSIL_NORMAL);
    spacing.DeleteImageList();
    spacing.Create(thumbWidth, thumbHeight, ILC_COLOR32 | ILC_MASK, /*nInitial=*/0, /*nGrow=*/1);
    SetImageList(&spacing, LVSIL_NORMAL);
    // With a 120 by 100 thumbnail, offsets of 2 and a scaled label height of 16, the items stand
    // 122 apart across and 118 down.
    SendMessage(LVM_SETICONSPACING, 0,
                MAKELPARAM(thumbWidth + offsetX, CDpiHelper::ScaleY(labelHeight) + offsetY + thumbHeight));
    Invalidate();
}

void CThumbnailViewCtrl::ResetView()
{
    RebuildSpacing();
    SetTextBkColor(textBack);
    SetBkColor(labelBack);
    // This removes items without freeing the objects behind them. WM_CREATE gets here with an
    // empty list; to empty a filled one, use DeleteAllObjects.
    CListCtrl::DeleteAllItems();
}

void CThumbnailViewCtrl::DeleteAllObjects()
{
    SetImageList(nullptr, LVSIL_NORMAL);
    spacing.DeleteImageList();
    for (int i = GetItemCount() - 1; i >= 0; --i)
    {
        delete GetObjectAt(i);
        DeleteItem(i);
    }
}

ThumbnailViewListObject* CThumbnailViewCtrl::GetObjectAt(int item)
{
    return reinterpret_cast<ThumbnailViewListObject*>(GetItemData(item));
}

// Inserts at index 0, so the newest entry comes first and the indexes of the others move up by
// one. The object passes to the item on success and is deleted here when the insertion fails.
void CThumbnailViewCtrl::AddEntry(DirEntryRefCountPtr entry)
{
    auto* data = new ThumbnailViewListObject();
    data->entry = entry;
    data->picture = DecodeThumbnail(entry);
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
    item.iItem = 0;
    // The text and image are the callbacks' (never answered: custom draw paints every cell).
    item.pszText = nullptr;
    item.cchTextMax = kTextLimit;
    item.iImage = -1;
    item.lParam = reinterpret_cast<LPARAM>(data);
    if (InsertItem(&item) < 0)
        delete data;
}

void CThumbnailViewCtrl::RemoveEntry(DirEntryRefCountPtr entry)
{
    // The handle given is released with the argument; the items stay.
    (void)entry;
}

void CThumbnailViewCtrl::RemoveSelected()
{
    // Going backwards keeps the indexes still to be visited valid: with items 1 and 3 selected, 3
    // goes first and 1 is still item 1.
    for (int i = GetItemCount() - 1; i >= 0; --i)
        if (GetItemState(i, LVIS_SELECTED) & LVIS_SELECTED)
        {
            delete GetObjectAt(i);
            DeleteItem(i);
        }
    RebuildSpacing();
}

// Hands out the first selected item only, even when several are selected, and returns how many
// were written: 0 or 1. A null out also gives 0.
int CThumbnailViewCtrl::GetSelection(DirEntryRefCountPtr* out)
{
    const int first = GetNextItem(-1, LVNI_SELECTED);
    ThumbnailViewListObject* data = first >= 0 ? GetObjectAt(first) : nullptr;
    if (!data || !out)
        return 0;
    *out = data->entry;
    return 1;
}

// Pictures already decoded are kept as they are. FitPicture shrinks them to a smaller cell but
// does not enlarge them for a bigger one.
void CThumbnailViewCtrl::SetThumbnailSize(int width, int height)
{
    thumbWidth = width;
    thumbHeight = height;
    RebuildSpacing();
}

// ---- geometry -------------------------------------------------------------------------------------

RECT CThumbnailViewCtrl::GetCellRect(int item)
{
    RECT icon{LVIR_ICON, 0, 0, 0};
    GetItemRect(item, &icon, LVIR_ICON);
    // The size is taken from the thumbnail, not from the icon rectangle: an icon corner at 10, 10
    // with offsets of 2 and a 120 by 100 thumbnail gives 12, 12, 132, 112.
    return RECT{icon.left + offsetX, icon.top + offsetY, icon.left + offsetX + thumbWidth,
                icon.top + offsetY + thumbHeight};
}

RECT CThumbnailViewCtrl::GetLabelRect(int item)
{
    const RECT cell = GetCellRect(item);
    RECT label{LVIR_LABEL, 0, 0, 0};
    GetItemRect(item, &label, LVIR_LABEL);
    // The label starts at least one pixel below the cell and is at least labelHeight high. With
    // the cell's bottom at 112, a reported label top of 110 and height of 14, and labelHeight 16,
    // it runs from 113 to 129.
    const int top = std::max(static_cast<int>(label.top), static_cast<int>(cell.bottom) + 1);
    return RECT{cell.left, top, cell.right, top + std::max(Height(label), labelHeight)};
}

RECT CThumbnailViewCtrl::CentreRect(const RECT& cell, int width, int height)
{
    const int cx = (cell.left + cell.right) / 2, cy = (cell.top + cell.bottom) / 2;
    // Right and bottom are built from left and top, so integer halving cannot change the size. A
    // width of 75 in a cell from 0 to 120 gives 23 to 98, still 75.
    return RECT{cx - width / 2, cy - height / 2, cx - width / 2 + width, cy - height / 2 + height};
}

// Keeps the proportions and caps the scale at 1. In a 120 by 120 cell a 240 by 100 picture is
// halved to 120 by 50, while a 60 by 40 one keeps its size. A size of zero or less gives an empty
// rectangle and avoids the division.
RECT CThumbnailViewCtrl::FitPicture(const RECT& cell, int pictureWidth, int pictureHeight)
{
    if (pictureWidth <= 0 || pictureHeight <= 0)
        return RECT{};
    const double scale = std::min({static_cast<double>(Width(cell)) / pictureWidth,
                                   static_cast<double>(Height(cell)) / pictureHeight, 1.0});
    return CentreRect(cell, static_cast<int>(std::lround(pictureWidth * scale)),
                      static_cast<int>(std::lround(pictureHeight * scale)));
}

// ---- drawing --------------------------------------------------------------------------------------

BOOL CThumbnailViewCtrl::DrawNormalFrame(HDC dc, const RECT& cell)
{
    // A frame width of zero turns off the background fill as well as the edge. The answer is still
    // TRUE, since the callers take FALSE for a failed drawing.
    if (frameWidth > 0)
    {
        Fill(dc, cell, frame);
        // BF_ADJUST makes DrawEdge shrink the rectangle it is given, so it gets a copy.
        RECT edge = cell;
        DrawEdge(dc, &edge, BDR_RAISEDOUTER, kEdgeFlags);
    }
    return TRUE;
}

BOOL CThumbnailViewCtrl::DrawSelectedFrame(HDC dc, const RECT& cell)
{
    if (frameWidth > 0)
    {
        Fill(dc, cell, selectedFrame);
        RECT edge = cell;
        DrawEdge(dc, &edge, BDR_RAISEDOUTER, kEdgeFlags);
    }
    return TRUE;
}

void CThumbnailViewCtrl::DrawPictureEdge(HDC dc, const RECT& picture)
{
    if (frameWidth <= 0)
        return;
    // The edge lies one pixel outside the picture, so the picture drawn after it does not cover
    // it.
    RECT edge{picture.left - 1, picture.top - 1, picture.right + 1, picture.bottom + 1};
    DrawEdge(dc, &edge, BDR_SUNKENOUTER, BF_RECT);
}

void CThumbnailViewCtrl::DrawLabelEdge(HDC dc, const RECT& label)
{
    if (frameWidth <= 0)
        return;
    RECT edge = label;
    DrawEdge(dc, &edge, BDR_SUNKENOUTER, BF_RECT);
}

// FALSE means that there is no picture or that the stretch failed; the body methods then paint the
// frame over whatever was drawn.
BOOL CThumbnailViewCtrl::DrawPicture(int item, HDC dc, const RECT& cell)
{
    ThumbnailViewListObject* data = GetObjectAt(item);
    if (!data || data->picture.IsNull())
        return FALSE;
    const RECT placed = FitPicture(cell, data->picture->GetWidth(), data->picture->GetHeight());
    DrawPictureEdge(dc, placed);
    return IP_StretchDrawDIB(data->picture, dc, placed, COLORONCOLOR) ? TRUE : FALSE;
}

BOOL CThumbnailViewCtrl::DrawSelectedPicture(int item, HDC dc, const RECT& cell) { return DrawPicture(item, dc, cell); }
BOOL CThumbnailViewCtrl::DrawNormalPicture(int item, HDC dc, const RECT& cell) { return DrawPicture(item, dc, cell); }

BOOL CThumbnailViewCtrl::DrawLabel(int item, HDC dc, const RECT& cell, bool selected)
{
    const std::u16string name = DisplayName(GetObjectAt(item));
    if (name.empty())
        return FALSE;
    RECT label = GetLabelRect(item);
    label.left = cell.left;
    label.right = cell.right;
    Fill(dc, label, selected ? selectedBack : labelBack);
    SetBkMode(dc, OPAQUE);
    ::SetBkColor(dc, selected ? selectedBack : labelBack);
    ::SetTextColor(dc, selected ? selectedText : labelText);
    RECT text = label;
    // DT_NOPREFIX keeps an ampersand in a name visible instead of turning it into an underline.
    // DT_VCENTER takes effect only together with DT_SINGLELINE.
    DrawTextW(dc, name.c_str(), static_cast<int>(name.size()), &text,
              DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
    DrawLabelEdge(dc, label);
    return TRUE;
}

BOOL CThumbnailViewCtrl::DrawSelectedLabel(int item, HDC dc, const RECT& cell) { return DrawLabel(item, dc, cell, true); }
BOOL CThumbnailViewCtrl::DrawNormalLabel(int item, HDC dc, const RECT& cell) { return DrawLabel(item, dc, cell, false); }

// With neither picture nor name the cell gets the normal frame, even when selected. Otherwise the
// result is DrawLabel's.
BOOL CThumbnailViewCtrl::DrawCellWithoutPicture(int item, HDC dc, const RECT& cell, bool selected)
{
    if (DisplayName(GetObjectAt(item)).empty())
        return DrawNormalFrame(dc, cell);
    if (selected)
        DrawSelectedFrame(dc, cell);
    else
        DrawNormalFrame(dc, cell);
    return DrawLabel(item, dc, cell, selected);
}

BOOL CThumbnailViewCtrl::DrawNormalBody(int item, HDC dc, const RECT& cell)
{
    ThumbnailViewListObject* data = GetObjectAt(item);
    if (!data)
        return DrawNormalFrame(dc, cell);
    if (data->picture.IsNull())
        return DrawCellWithoutPicture(item, dc, cell, false);
    // The frame fills the cell, so it has to come before the picture. If the picture fails, the
    // frame is painted again and the label is left out.
    if (!DrawNormalFrame(dc, cell) || !DrawNormalPicture(item, dc, cell))
        return DrawNormalFrame(dc, cell);
    DrawNormalLabel(item, dc, cell);
    return TRUE;
}

BOOL CThumbnailViewCtrl::DrawSelectedBody(int item, HDC dc, const RECT& cell)
{
    ThumbnailViewListObject* data = GetObjectAt(item);
    if (!data)
        return DrawNormalFrame(dc, cell);
    if (data->picture.IsNull())
        return DrawCellWithoutPicture(item, dc, cell, true);
    if (!DrawSelectedFrame(dc, cell) || !DrawSelectedPicture(item, dc, cell))
        return DrawNormalFrame(dc, cell);
    DrawSelectedLabel(item, dc, cell);
    return TRUE;
}

BOOL CThumbnailViewCtrl::DrawSelectedItem(int item, HDC dc)
{
    if (!selectionDrawing)
        return DrawNormalItem(item, dc);
    return DrawSelectedBody(item, dc, GetCellRect(item));
}

BOOL CThumbnailViewCtrl::DrawNormalItem(int item, HDC dc) { return DrawNormalBody(item, dc, GetCellRect(item)); }

void CThumbnailViewCtrl::DrawFocus(int item, HDC dc)
{
    if (!focusDrawing || item < 0)
        return;
    const RECT cell = GetCellRect(item), label = GetLabelRect(item);
    const RECT focus{cell.left, label.top, cell.right, label.bottom};
    // DrawFocusRect works by XOR, so a second call with the same rectangle would erase it.
    // DrawItem calls this once, after the label has been painted.
    DrawFocusRect(dc, &focus);
}

// Returns 0 only when the drawing failed. An item outside the client area and a negative index
// both give 1, which OnCustomDrawItem turns into CDRF_SKIPDEFAULT. The state argument counts only
// when kind contains kKindByState; otherwise kind itself carries the flags.
int CThumbnailViewCtrl::DrawItem(int item, int kind, int state, HDC dc)
{
    if (item != -1)
    {
        RECT bounds{LVIR_BOUNDS, 0, 0, 0}, client;
        GetItemRect(item, &bounds, LVIR_BOUNDS);
        GetClientRect(&client);
        if (!Intersects(bounds, client))
            return 1;
    }
    bool selected, focused;
    if (kind & kKindByState)
    {
        selected = (state & kStateSelected) != 0;
        focused = (state & kStateFocused) != 0;
    }
    else
    {
        selected = (kind & kKindSelected) != 0;
        focused = (kind & kKindFocused) != 0;
    }
    if (item < 0)
        return 1;
    const BOOL drawn = selected ? DrawSelectedItem(item, dc) : DrawNormalItem(item, dc);
    if (!drawn)
        return 0;
    if (focused)
        DrawFocus(item, dc);
    return 1;
}

LRESULT CThumbnailViewCtrl::OnCustomDrawItem(int item, ThumbnailViewListObject* data, HDC dc, UINT itemState)
{
    if (!data)
        return CDRF_DODEFAULT;
    // The state is asked from the control, because the custom draw state can report items as
    // selected wrongly under LVS_SHOWSELALWAYS. A drop target is painted like a selected item.
    const UINT state = GetItemState(item, LVIS_SELECTED | LVIS_DROPHILITED | LVIS_FOCUSED);
    (void)itemState;
    const int flags = ((state & (LVIS_SELECTED | LVIS_DROPHILITED)) ? kStateSelected : 0) |
                      ((state & LVIS_FOCUSED) ? kStateFocused : 0);
    return DrawItem(item, kKindByState, flags, dc) ? CDRF_SKIPDEFAULT : CDRF_DODEFAULT;
}

bool CThumbnailViewCtrl::HitTestMessagePos(int* item, POINT* position)
{
    const DWORD packed = GetMessagePos();
    // The halves are signed: on a monitor left of the primary one, 0xFF9C has to be read as -100
    // and not as 65436.
    const POINT screen{static_cast<short>(LOWORD(packed)), static_cast<short>(HIWORD(packed))};
    RECT window;
    GetWindowRect(&window);
    const int hit = HitTest(CPoint(screen.x - window.left, screen.y - window.top));
    if (item)
        *item = hit;
    if (position)
        *position = screen;
    return hit >= 0;
}

// The parent gets the item in wParam and the screen position in lParam, or -1 in both when no item
// was hit. Posting lets the notification finish before the parent acts on it.
void CThumbnailViewCtrl::PostClick(UINT message)
{
    int item = -1;
    POINT position{};
    CWnd* parent = GetParent();
    if (!parent)
        return;
    if (HitTestMessagePos(&item, &position))
        parent->PostMessage(message, static_cast<WPARAM>(item), MAKELPARAM(position.x, position.y));
    else
        parent->PostMessage(message, static_cast<WPARAM>(-1), static_cast<LPARAM>(-1));
}

// The parent's WM_NOTIFY is reflected here first. TRUE marks it as handled, with the answer in
// pResult; codes not listed go on to the base class.
BOOL CThumbnailViewCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (message != WM_NOTIFY || !header || header->hwndFrom != m_hWnd)
        return CListCtrl::OnChildNotify(message, wParam, lParam, pResult);
    LRESULT answer = 0;
    switch (header->code)
    {
    case NM_CUSTOMDRAW:
    {
        auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(header);
        // Without this answer the control would not send the item stage, and no cell would be
        // painted by this class.
        if (cd->nmcd.dwDrawStage == CDDS_PREPAINT)
            answer = CDRF_NOTIFYITEMDRAW;
        else if (cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT && header->idFrom != kHeaderId && cd->nmcd.lItemlParam)
            answer = OnCustomDrawItem(static_cast<int>(cd->nmcd.dwItemSpec),
                                      reinterpret_cast<ThumbnailViewListObject*>(cd->nmcd.lItemlParam),
                                      cd->nmcd.hdc, cd->nmcd.uItemState);
        break;
    }
    case NM_CLICK: PostClick(kClickMessage); break;
    case NM_DBLCLK: PostClick(kDoubleClickMessage); break;
    case NM_RCLICK: PostClick(kRightClickMessage); break;
    case LVN_ITEMCHANGED:
    {
        const auto* change = reinterpret_cast<NMLISTVIEW*>(header);
        if (change->uNewState == kSelectedAndFocused)
            if (CWnd* parent = GetParent())
                parent->PostMessage(kSelectedMessage, static_cast<WPARAM>(change->iItem), static_cast<LPARAM>(-1));
        break;
    }
    default: return CListCtrl::OnChildNotify(message, wParam, lParam, pResult);
    }
    if (pResult)
        *pResult = answer;
    return TRUE;
}

LRESULT CThumbnailViewCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_CREATE:
    {
        // The base class comes first, because the list has to be set up before it can take the
        // image list, spacing and colors. A result of -1 cancels the creation and is passed on
        // untouched.
        const LRESULT result = CListCtrl::WindowProc(message, wParam, lParam);
        if (result == -1)
            return -1;
        thumbWidth = CDpiHelper::ScaleX(kPictureBoxWidth);
        thumbHeight = kPictureBoxHeight;
        offsetX = offsetY = 2;
        frameWidth = kDefaultFrameWidth;
        extra1 = 10;
        extra2 = 4;
        HDC dc = ::GetDC(m_hWnd);
        TEXTMETRICW tm{};
        if (GetTextMetricsW(dc, &tm) && tm.tmHeight > 0)
            labelHeight = tm.tmHeight;
        ::ReleaseDC(m_hWnd, dc);
        // The colors have to be set before ResetView, which hands textBack and labelBack to the
        // control.
        SetDefaultColors();
        EnableDrawing();
        ResetView();
        return result;
    }
    // The objects are freed before the base class sees the message, while GetObjectAt can still
    // read them from the items.
    case WM_DESTROY: DeleteAllObjects(); break;
    default: break;
    }
    return CListCtrl::WindowProc(message, wParam, lParam);
}
